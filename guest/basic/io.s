; Trinket Enhanced BASIC: console output, line input, PRINT, INPUT, GET.

.include "zp.inc"

.code

; Print A, keeping the column; a printable character past the line width
; (WIDTH) goes to a new line first. Keeps A, X, Y.
chrout: cmp #' '
        bcc chrput
        pha
        lda lastcol
        cmp column
        bcs @fits
        lda #LF
        jsr chrput
@fits:  pla
; Print A as it is (no line width), keeping the column. Keeps A, X, Y.
chrput: sta CHROUT
        cmp #' '
        bcc @ctl
        inc column
        rts
@ctl:   cmp #LF
        bne @bs
        pha
        lda #0
        sta column
        pla
        rts
@bs:    cmp #BS
        bne @r
        dec column
        bpl @r
        inc column
@r:     rts

crlf:   lda #LF
        jmp chrout

; A new line unless the column is already 0.
outcrlf_col:
        lda column
        bne crlf
        rts

outspc: lda #' '
        jmp chrout

; Print the zero-terminated string at A/Y (at most 255 characters).
outstr_ay:
        sta index3
        sty index3+1
        ldy #0
@l:     lda (index3),y
        beq @e
        jsr chrout
        iny
        bne @l
@e:     rts

; Print dsclen characters from dscptr.
outdsc: ldy #0
@l:     cpy dsclen
        beq @e
        lda (dscptr),y
        jsr chrout
        iny
        bne @l
@e:     rts

; Print the unsigned 16-bit number A (low) X (high) in decimal.
outint: sta hexval
        stx hexval+1
        lda #0
        sta count2              ; set once a digit was printed
        ldx #8
@digit: ldy #'0'
@sub:   lda hexval
        sec
        sbc pow10,x
        pha
        lda hexval+1
        sbc pow10+1,x
        bcc @done
        sta hexval+1
        pla
        sta hexval
        iny
        bne @sub
@done:  pla
        tya
        cpx #0
        beq @out
        cmp #'0'
        bne @out
        bit count2
        bmi @out
        bpl @skip
@out:   jsr chrout
        lda #$80
        sta count2
@skip:  dex
        dex
        bpl @digit
        rts

; Print FAC as fp_format writes it.
outfac: jsr fp_format
        jmp outstr_ay

; ---------------------------------------------------------------- line input
; Read a line into inbuf, zero-terminated, echoing what is accepted.
; Out: X = its length.
inline: ldx #0
inline_x:
@key:   sec
        stx savx
        jsr key_get
        ldx savx
        cmp #LF
        beq @done
        cmp #$0D
        beq @done
        cmp #BS
        beq @bs
        cmp #$7F
        beq @bs
        cmp #' '
        bcs @put
        cmp #1                  ; a control character: kept only between
        bcc @key                ; quotes (NUL never)
        pha
        stx savx
        lda #0                  ; bit 0: inside quotes
        tay
@q:     cpy savx
        beq @qe
        ldx inbuf,y
        cpx #'"'
        bne @qn
        eor #1
@qn:    iny
        bne @q
@qe:    ldx savx
        lsr
        pla
        bcc @key
@put:   cpx #INBUFLEN
        bcs @key
        sta inbuf,x
        inx
        jsr chrput              ; the echo ignores the line width
        jmp @key
@bs:    cpx #0
        beq @key
        dex
        lda #BS
        jsr chrput
        lda #' '
        jsr chrput
        lda #BS
        jsr chrput
        jmp @key
@done:  lda #0
        sta inbuf,x
        jsr crlf
        rts

; ---------------------------------------------------------------- PRINT
st_print:
        beq @newline            ; PRINT alone
@item:  beq @ret                ; ends after ; or ,
        cmp #tk_tab
        beq @tab
        cmp #tk_spc
        beq @spc
        cmp #','
        beq @comma
        cmp #';'
        beq @semi
        jsr frmevl
        bit valtyp
        bmi @str
        jsr outfac
        jsr outspc
        jmp @after
@str:   jsr str_pop
        jsr outdsc
@after: jsr chrgot
        bne @item
@newline:
        jmp crlf
@ret:   rts
@semi:  jsr chrget
        jmp @item
@comma: lda column
@zone:  sec
        sbc zonwid
        bcs @zone
        ; A = column mod zone - zone (negative): -A spaces to the next zone,
        ; or a new line when that whole zone does not fit in the line width
        eor #$FF
        tax
        inx
        ldy lastcol
        iny
        beq @cs                 ; no line width
        txa
        clc
        adc column
        bcs @cnl
        adc zonwid
        bcs @cnl
        sbc #0                  ; (C clear) the zone's last column
        cmp lastcol
        beq @cs
        bcc @cs
@cnl:   jsr crlf
        jmp @cnext
@cs:    jsr outspc
        dex
        bne @cs
@cnext: jsr chrget
        jmp @item
@tab:   jsr chrget
        jsr getbyte_ac          ; the column, then ')'
        jsr chkcls
        txa
        sec
        sbc column
        bcc @after
        beq @after
        tax
        jmp @sp
@spc:   jsr chrget
        jsr getbyte_ac
        jsr chkcls
        cpx #0
        beq @after
@sp:    jsr outspc
        dex
        bne @sp
        beq @after

; WIDTH w[, z]: the line width w (0-255, 0: no limit) and the width z of
; the comma zones (1-255, unchanged when not given).
st_width:
        jsr getbyte_ac
        dex
        txa
        pha
        ldx zonwid
        jsr chrgot
        cmp #','
        bne @set
        jsr chrget
        jsr getbyte_ac
        txa
        beq @bad
@set:   stx zonwid
        pla
        sta lastcol
        rts
@bad:   jmp err_illegal_qty

; Print a prompt string literal at the text pointer if there is one.
; Out: C set when one was printed.
prompt_lit:
        cmp #'"'
        bne @no
        jsr str_literal
        jsr str_pop
        jsr outdsc
        sec
        rts
@no:    clc
        rts

; ---------------------------------------------------------------- INPUT
st_input:
        ldx curlin+1
        inx
        bne @prog
        jmp err_direct
@prog:  lda txtptr
        sta savtxt
        lda txtptr+1
        sta savtxt+1
@again: lda savtxt
        sta txtptr
        lda savtxt+1
        sta txtptr+1
        jsr chrgot
        jsr prompt_lit
        bcc @ask
        jsr chrgot
        cmp #';'
        beq @sep
        cmp #','
        beq @sep
        jmp err_syntax
@sep:   jsr chrget
@ask:   jsr input_line
@var:   jsr chrgot
        jsr ptrget
@chk:   ldy #0
        lda (inpptr),y
        bne @have
        ; the line is used up: ask for more
        lda #'?'
        jsr chrout
        jsr input_line
        jmp @chk
@have:  jsr swap_inp
        jsr parse_item
        php
        jsr swap_inp
        plp
        bcs @redo
        jsr chrgot
        cmp #','
        bne @end
        jsr chrget
        jmp @var
@end:   ldy #0
        lda (inpptr),y
        beq @ok
        lday16 msg_extra
        jsr outstr_ay
@ok:    rts
@redo:  lday16 msg_redo
        jsr outstr_ay
        jmp @again

; "? " and a line for INPUT, letter case as typed, after a ',' at inbuf[0]
; (items follow a separator); inpptr = inbuf.
input_line:
        lda #'?'
        jsr chrout
        jsr outspc
        lda #0
        sta UPCASE
        lda #','
        sta inbuf
        lda #<inbuf
        sta inpptr
        lda #>inbuf
        sta inpptr+1
        ldx #1
        jsr inline_x
        lda #1
        sta UPCASE
        rts

; Exchange datptr and inpptr (parse_item reads at datptr).
swap_inp:
        ldx #1
@l:     lda datptr,x
        ldy inpptr,x
        sta inpptr,x
        sty datptr,x
        dex
        bpl @l
        rts

; ---------------------------------------------------------------- GET
; GET A$ gives "" and GET A gives 0 when no key waits; GET A gives the
; key's code.
st_get: jsr ptrget
        clc
        jsr key_get
        bit inttyp
        bmi @str
        ldy #0
        jsr fp_from_u16
        lda #0
        sta valtyp
        jmp assign_var
@str:   sta strbuf
        ldx #1
        cmp #0
        bne @one
        dex
@one:   stx dsclen
        lda #<strbuf
        sta dscptr
        lda #>strbuf
        sta dscptr+1
        txa
        beq @push
        lda #1
        jsr str_alloc           ; A/Y = new space (dscptr kept)
        sta index1
        sty index1+1
        lda strbuf
        ldy #0
        sta (index1),y
        lda index1
        sta dscptr
        lda index1+1
        sta dscptr+1
@push:  jsr str_push
        lda #$FF
        sta valtyp
        jmp assign_var

.rodata
pow10:  .word 1, 10, 100, 1000, 10000
msg_extra:      .byte "?Extra ignored", LF, 0
msg_redo:       .byte "?Redo from start", LF, 0
