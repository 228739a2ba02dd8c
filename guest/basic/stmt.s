; Trinket Enhanced BASIC: the statements and their dispatch table.
;
; A statement is entered with chrgot on the character after its token
; and returns (RTS) to the statement loop with the text pointer on the
; end of the statement. Statements that push or pop stack frames drop
; their return address and jump to newstt.

.include "zp.inc"

.rodata
; Handler addresses - 1, in token order (for RTS dispatch).
st_table:
        .word st_end-1, st_for-1, st_next-1, st_data-1, st_input-1
        .word st_dim-1, st_read-1, st_let-1, st_goto-1, st_run-1
        .word st_if-1, st_restore-1, st_gosub-1, st_return-1, st_rem-1
        .word st_stop-1, st_on-1, st_wait-1, st_load-1, st_save-1
        .word st_def-1, st_poke-1, st_doke-1, st_print-1, st_cont-1
        .word st_list-1, st_clear-1, st_new-1, st_get-1, st_call-1
        .word st_do-1, st_loop-1, st_swap-1, st_inc-1, st_dec-1
        .word st_bitset-1, st_bitclr-1, st_dir-1, st_retirq-1, st_retnmi-1
        .word st_width-1        ; tk_width
.global st_def, st_let, getbyte_fac, bitmask, linget, findfrom, need_mem
.global oldptr

.code

; ---------------------------------------------------------------- END, STOP
st_end: jmp stop_prog
st_stop:
        pla
        pla
        jmp do_break

; ---------------------------------------------------------------- skipping
; REM: the rest of the line.
st_rem:
skip_line:
        ldy #0
@l:     lda (txtptr),y
        beq @e
        iny
        bne @l
@e:     jmp add_txtptr

; DATA (and the rest of a statement): up to ':' outside quotes or the end.
st_data:
skip_stmt:
        ldy #0
        ldx #0                  ; inside quotes
@l:     lda (txtptr),y
        beq @e
        cmp #'"'
        bne @c
        txa
        eor #1
        tax
        jmp @n
@c:     cmp #':'
        bne @n
        cpx #0
        beq @e
@n:     iny
        bne @l
@e:
; txtptr := txtptr + Y
add_txtptr:
        tya
        clc
        adc txtptr
        sta txtptr
        bcc @r
        inc txtptr+1
@r:     rts

; ---------------------------------------------------------------- GOTO, GOSUB
st_goto:
        jsr get_linnum
goto_linnum:
        ; a later line: search on from the current one
        ldx curlin+1
        inx
        beq @start
        lda curlin
        cmp linnum
        lda curlin+1
        sbc linnum+1
        bcs @start
        lda linptr
        ldx linptr+1
        jsr findfrom
        jmp @chk
@start: jsr findline
@chk:   bcs goto_lowtr
        ldx #ER_UNDEFST
        jmp error
; Continue at the line at lowtr.
goto_lowtr:
        lda lowtr               ; the text pointer on the 0 before the line
        sec
        sbc #1
        sta txtptr
        lda lowtr+1
        sbc #0
        sta txtptr+1
        lda #0
        sta curlin+1            ; not direct mode any more
        rts

; A line number argument (digits) into linnum.
get_linnum:
        jsr chrgot
        bcs @syn
        jmp linget
@syn:   jmp err_syntax

st_gosub:
        jsr get_linnum
        pla
        pla
        lda #tk_gosub
        jsr push_gosub
        jsr goto_linnum
        jmp newstt

; Push a return frame of type A: type, line, line address, text pointer.
push_gosub:
        sta oprtmp
        lda #GOSIZE
        jsr chk_stack
        pla                     ; our return address
        tax
        pla
        tay
        lda txtptr+1
        pha
        lda txtptr
        pha
        lda linptr+1
        pha
        lda linptr
        pha
        lda curlin+1
        pha
        lda curlin
        pha
        lda oprtmp
        pha
        tya
        pha
        txa
        pha
        rts

; RETURN: back from the innermost GOSUB (or ON IRQ / ON NMI handler);
; FOR and DO frames above it are dropped.
st_return:
        lda #0
        .byte $2C
st_retirq:
        lda #tk_irq
        .byte $2C
st_retnmi:
        lda #tk_nmi
        sta hibyte
        pla
        pla
        tsx
@scan:  cpx #$FF
        beq @none
        lda $0101,x
        cmp #tk_for
        beq @skipfor
        cmp #tk_do
        beq @skipgo
        ldy hibyte
        beq @any
        cmp hibyte
        beq @found
        bne @none
@any:   cmp #tk_gosub
        beq @found
        cmp #tk_irq
        beq @found
        cmp #tk_nmi
        beq @found
@none:  ldx #ER_RETURN
        jmp error
@skipfor:
        txa
        clc
        adc #FORSIZE
        tax
        bcc @scan
        bcs @none
@skipgo:
        txa
        clc
        adc #GOSIZE
        tax
        bcc @scan
        bcs @none
@found: txs
        pla
        cmp #tk_irq
        bne @n1
        lda inhand
        and #$7F
        sta inhand
@n1:    cmp #tk_nmi
        bne @n2
        lda inhand
        and #$BF
        sta inhand
@n2:    pla
        sta curlin
        pla
        sta curlin+1
        pla
        sta linptr
        pla
        sta linptr+1
        pla
        sta txtptr
        pla
        sta txtptr+1
        jmp newstt

; ---------------------------------------------------------------- FOR, NEXT
; Frame (from the top): tk_for, variable (2), step (5), limit (5),
; line (2), line address (2), text pointer (2).

st_for: pla
        pla
        lda #$C0                ; a simple real variable only
        sta fnflg
        jsr chrgot
        jsr ptrget
        lda #0
        sta fnflg
        lda inttyp
        beq @real
        jmp err_type
@real:  lda varpnt
        sta forpnt
        lda varpnt+1
        sta forpnt+1
        lda forpnt
        pha
        lda forpnt+1
        pha
        lda #'='
        jsr chkchr
        jsr frmnum
        pla
        sta forpnt+1
        pla
        sta forpnt
        ldx forpnt
        ldy forpnt+1
        jsr fp_store_fac
        ; drop an open loop of the same variable (and what is above it)
        tsx
@scan:  cpx #$FF
        beq @new
        lda $0101,x
        cmp #tk_for
        bne @new
        lda $0102,x
        cmp forpnt
        bne @nx
        lda $0103,x
        cmp forpnt+1
        bne @nx
        txa
        clc
        adc #FORSIZE
        tax
        txs
        jmp @new
@nx:    txa
        clc
        adc #FORSIZE
        tax
        bcc @scan
@new:   lda #FORSIZE
        jsr chk_stack
        lda #tk_to
        jsr chkchr
        lda forpnt
        pha
        lda forpnt+1
        pha
        jsr frmnum
        ldx #numtmp2            ; the limit
        ldy #0
        jsr fp_store_fac
        lda #1                  ; the step: 1 unless given
        jsr fp_from_u8
        jsr chrgot
        cmp #tk_step
        bne @nostep
        ldx #4                  ; keep the limit while STEP is read
@sv:    lda numtmp2,x
        pha
        dex
        bpl @sv
        jsr chrget
        jsr frmnum
        ldx #0
@rs:    pla
        sta numtmp2,x
        inx
        cpx #5
        bne @rs
@nostep:
        ldx #numtmp
        ldy #0
        jsr fp_store_fac
        pla
        sta forpnt+1
        pla
        sta forpnt
        ; build the frame
        lda txtptr+1
        pha
        lda txtptr
        pha
        lda linptr+1
        pha
        lda linptr
        pha
        lda curlin+1
        pha
        lda curlin
        pha
        ldx #4
@lim:   lda numtmp2,x
        pha
        dex
        bpl @lim
        ldx #4
@stp:   lda numtmp,x
        pha
        dex
        bpl @stp
        lda forpnt+1
        pha
        lda forpnt
        pha
        lda #tk_for
        pha
        jmp newstt

st_next:
        pla
        pla
        lda #0
        sta forpnt+1
        jsr chrgot
        beq @find
@var:   jsr getname
        lda #1
        sta forpnt+1            ; a name was given
@find:  tsx
@scan:  cpx #$FF
        beq @none
        lda $0101,x
        cmp #tk_for
        bne @none
        lda forpnt+1
        beq @got                ; NEXT alone: the innermost
        ; the name sits two bytes before the value
        lda $0102,x
        sec
        sbc #2
        sta index1
        lda $0103,x
        sbc #0
        sta index1+1
        ldy #0
        lda (index1),y
        cmp varnam
        bne @nx
        iny
        lda (index1),y
        cmp varnam+1
        beq @got
@nx:    txa
        clc
        adc #FORSIZE
        tax
        bcc @scan
@none:  ldx #ER_NEXT
        jmp error
@got:   txs                     ; drop inner loops
        stx savx
        lda $0102,x
        sta forpnt
        lda $0103,x
        sta forpnt+1
        ; variable += step
        lda forpnt
        ldy forpnt+1
        jsr fp_load_fac
        lda savx
        clc
        adc #$04                ; step at $0104+x
        ldy #$01
        jsr fp_load_arg
        jsr fp_add
        ldx forpnt
        ldy forpnt+1
        jsr fp_store_fac
        ; compare with the limit
        lda savx
        clc
        adc #$09
        ldy #$01
        jsr fp_load_arg
        jsr fp_cmp              ; limit ? variable: $01 >, $00 =, $FF <
        ldx savx                ; done when the variable is past the limit
        ldy $0104,x             ; in the direction of the step; STEP 0
        beq @zero               ; (exponent 0): when it equals the limit
        ldy $0105,x             ; step sign: bit 7 of its first mantissa byte
        bpl @up
        cmp #$01
        beq @done               ; limit > variable
        bne @loop
@zero:  cmp #$00
        beq @done               ; limit = variable
        bne @loop
@up:    cmp #$FF
        beq @done               ; limit < variable
@loop:  lda $010E,x
        sta curlin
        lda $010F,x
        sta curlin+1
        lda $0110,x
        sta linptr
        lda $0111,x
        sta linptr+1
        lda $0112,x
        sta txtptr
        lda $0113,x
        sta txtptr+1
        jmp newstt
@done:  txa
        clc
        adc #FORSIZE
        tax
        txs
        jsr chrgot
        cmp #','
        bne @end
        jsr chrget
        jmp @var
@end:   jmp newstt

; ---------------------------------------------------------------- IF
st_if:  jsr frmevl
        bit valtyp
        bpl @num
        jsr str_pop
        lda dsclen
        jmp @test
@num:   jsr fp_is_zero
        beq @false
        lda #1
@test:  beq @false
        jsr chrgot
        cmp #tk_goto
        beq @goto
        cmp #tk_then
        bne @syn
        jsr chrget
        bcs @stmt
        jsr linget
        jmp goto_linnum
@goto:  jsr chrget
        jmp st_goto
@stmt:  beq @r                  ; THEN followed by nothing
        jmp exec_stmt
@false: jmp skip_line
@syn:   jmp err_syntax
@r:     rts

; ---------------------------------------------------------------- RUN, CONT, NEW, CLEAR
st_run: pla
        pla
        jsr runclr
        jsr chrgot
        bne @line
        ldx #$FF
        txs
        lda txttab
        sec
        sbc #1
        sta txtptr
        lda txttab+1
        sbc #0
        sta txtptr+1
        lda #0
        sta curlin+1
        jmp newstt
@line:  ldx #$FF
        txs
        jsr get_linnum
        jsr findline
        bcs @f
        ldx #ER_UNDEFST
        jmp error
@f:     jsr goto_lowtr
        jmp newstt

st_cont:
        lda contok
        bne @ok
        ldx #ER_CONT
        jmp error
@ok:    ldx oldstk
        txs
        lda #0
        sta contok
        lda oldtxt
        sta txtptr
        lda oldtxt+1
        sta txtptr+1
        lda oldlin
        sta curlin
        lda oldlin+1
        sta curlin+1
        lda oldptr
        sta linptr
        lda oldptr+1
        sta linptr+1
        jmp newstt

st_new: lda #0
        ldy #1
        sta (txttab),y
        dey
        sta (txttab),y
        lda txttab
        clc
        adc #2
        sta vartab
        lda txttab+1
        adc #0
        sta vartab+1
        jsr runclr
        jmp ready_new

st_clear:
        pla
        pla
        jsr clearvars
        lda #0
        sta contok
        ldx curlin+1
        inx
        beq @direct
        ldx #$FF                ; a running program loses its loops
        txs
@direct:
        jmp newstt

; ---------------------------------------------------------------- DATA, READ
st_restore:
        jsr chrgot
        bne @line
        jmp restore_data
@line:  jsr get_linnum
        jsr findline
        bcs @f
        ldx #ER_UNDEFST
        jmp error
@f:     lda lowtr
        sec
        sbc #1
        sta datptr
        lda lowtr+1
        sbc #0
        sta datptr+1
        rts

st_read:
@var:   jsr ptrget
        jsr read_item
        jsr chrgot
        cmp #','
        bne @r
        jsr chrget
        jmp @var
@r:     rts

; The next DATA item into the variable at varpnt.
read_item:
        ldy #0
        lda (datptr),y
        cmp #','
        beq @item
        ; find the next DATA statement
@scan:  ldy #0
        lda (datptr),y
        bne @byte
        ; end of a line: the next one
        ldy #2
        lda (datptr),y
        bne @hdr
        ldx #ER_DATA
        jmp error
@hdr:   iny
        lda (datptr),y
        sta datlin
        iny
        lda (datptr),y
        sta datlin+1
        lda datptr
        clc
        adc #5
        sta datptr
        bcc @scan
        inc datptr+1
        bne @scan
@byte:  cmp #tk_data
        beq @item
        cmp #tk_rem
        bne @adv
        ; skip the REM text
@rem:   iny
        lda (datptr),y
        bne @rem
        dey
@adv:   iny
        tya
        clc
        adc datptr
        sta datptr
        bcc @scan
        inc datptr+1
        bne @scan
@item:  jsr parse_item
        bcc @r
        lda datlin              ; a bad item: report the DATA line
        sta curlin
        lda datlin+1
        sta curlin+1
        jmp err_syntax
@r:     rts

; One item after the separator at datptr into the variable at varpnt
; (type inttyp): a number, a quoted string, or text up to the next
; separator (',' ':' or the end) without its outer spaces. An empty item
; is 0 or "". datptr ends on the separator after it. C set: bad item.
parse_item:
        ldy #1
@sp:    lda (datptr),y
        cmp #' '
        bne @nsp
        iny
        bne @sp
@nsp:   sty count
        bit inttyp
        bpl @num
        cmp #'"'
        beq @quoted
        sty count2
@s1:    lda (datptr),y
        jsr is_sep
        beq @s2
        iny
        bne @s1
@s2:    sty count
@tr:    cpy count2              ; drop trailing spaces
        beq @s3
        dey
        lda (datptr),y
        cmp #' '
        beq @tr
        iny
@s3:    jsr @desc
        ldy count
        jmp @store
@quoted:
        iny
        sty count2
@q1:    lda (datptr),y
        beq @q2
        cmp #'"'
        beq @q2
        iny
        bne @q1
@q2:    jsr @desc
        lda (datptr),y
        beq @q3
        iny
@q3:    lda (datptr),y
        cmp #' '
        bne @store
        iny
        bne @q3
@store: jsr @sep
        bcs @ret
        jsr str_push
        lda #$FF
        bne @assign
@num:   jsr is_sep
        bne @n0
        lda #0                  ; empty: 0
        jsr fp_from_u8
        ldy count
        jmp @nok
@n0:    tya
        clc
        adc datptr
        pha
        lda datptr+1
        adc #0
        tay
        pla
        jsr parse_num_text
        cpy #0
        beq @bad
        tya
        clc
        adc count
        tay
@ns:    lda (datptr),y
        cmp #' '
        bne @nok
        iny
        bne @ns
@nok:   jsr @sep
        bcs @ret
        lda #0
@assign:
        sta valtyp
        jsr assign_var
        clc
@ret:   rts
@bad:   sec
        rts
; dsclen := Y - count2, dscptr := datptr + count2
@desc:  tya
        sec
        sbc count2
        sta dsclen
        lda count2
        clc
        adc datptr
        sta dscptr
        lda datptr+1
        adc #0
        sta dscptr+1
        rts
; On a separator: datptr := datptr + Y, C clear; else C set.
@sep:   lda (datptr),y
        jsr is_sep
        bne @bad
        tya
        clc
        adc datptr
        sta datptr
        bcc @s
        inc datptr+1
@s:     clc
        rts

; Z set when A is ',' ':' or 0.
is_sep: cmp #','
        beq @r
        cmp #':'
        beq @r
        cmp #0
@r:     rts

; ---------------------------------------------------------------- ON
; ON expr GOTO/GOSUB l1, l2, ...; ON IRQ line; ON NMI line (0 clears).
st_on:  cmp #tk_irq
        beq @irq
        cmp #tk_nmi
        beq @nmi
        jsr getbyte_ac
        stx count2
        jsr chrgot
        cmp #tk_goto
        beq @ok
        cmp #tk_gosub
        bne @syn
@ok:    sta oprtmp
        lda #0
        sta cfdone
@list:  jsr chrget
        jsr get_linnum
        dec count2
        bne @nsel
        lda linnum
        sta hexval2
        lda linnum+1
        sta hexval2+1
        inc cfdone
@nsel:  jsr chrgot
        cmp #','
        beq @list
        lda cfdone
        beq @r                  ; out of range: go on
        lda hexval2
        sta linnum
        lda hexval2+1
        sta linnum+1
        lda oprtmp
        cmp #tk_gosub
        beq @gosub
        jmp goto_linnum
@gosub: pla
        pla
        lda #tk_gosub
        jsr push_gosub
        jsr goto_linnum
        jmp newstt
@r:     rts
@syn:   jmp err_syntax
@irq:   jsr chrget
        jsr frmnum_line
        stx irqlin
        sty irqlin+1
        rts
@nmi:   jsr chrget
        jsr frmnum_line
        stx nmilin
        sty nmilin+1
        rts

; A line number for ON IRQ/NMI: X/Y, 0 = none.
frmnum_line:
        jsr get_linnum
        ldx linnum
        ldy linnum+1
        rts

; ---------------------------------------------------------------- memory
st_poke:
        jsr getadr
        lda hexval
        pha
        lda hexval+1
        pha
        jsr chkcom
        jsr getbyte_ac
        pla
        sta index1+1
        pla
        sta index1
        txa
        ldy #0
        sta (index1),y
        rts

st_doke:
        jsr getadr
        lda hexval
        pha
        lda hexval+1
        pha
        jsr chkcom
        jsr getadr
        pla
        sta index1+1
        pla
        sta index1
        ldy #0
        lda hexval
        sta (index1),y
        iny
        lda hexval+1
        sta (index1),y
        rts

; BITSET addr, bit and BITCLR addr, bit
st_bitset:
        lda #0
        .byte $2C
st_bitclr:
        lda #$80
        pha
        jsr getadr
        lda hexval
        pha
        lda hexval+1
        pha
        jsr chkcom
        jsr getbyte_ac
        pla
        sta index1+1
        pla
        sta index1
        jsr bitmask
        ldy #0
        sta hibyte
        pla
        bmi @clr
        lda hibyte
        ora (index1),y
        sta (index1),y
        rts
@clr:   lda hibyte
        eor #$FF
        and (index1),y
        sta (index1),y
        rts

; CALL addr: a machine-code routine ending with RTS.
st_call:
        jsr getadr
        jsr @go
        rts
@go:    jmp (hexval)

; WAIT addr, mask[, xor]: until (PEEK(addr) EOR xor) AND mask is not 0.
; An IRQ stops the wait (Break).
st_wait:
        jsr getadr
        lda hexval
        pha
        lda hexval+1
        pha
        jsr chkcom
        jsr getbyte_ac
        stx count2
        ldx #0
        jsr chrgot
        cmp #','
        bne @two
        jsr chrget
        jsr getbyte_ac
@two:   stx count
        pla
        sta index1+1
        pla
        sta index1
        ldy #0
@w:     lda irqflg
        bne @brk
        lda KEYIN               ; Ctrl+C ends the wait too
        cmp #3
        beq @brk
        lda (index1),y
        eor count
        and count2
        beq @w
        rts
@brk:   pla
        pla
        jmp newstt              ; the statement loop reports the break

; ---------------------------------------------------------------- DO, LOOP
; Frame: tk_do, line (2), line address (2), text pointer after DO (2).
st_do:  pla
        pla
        lda #DOSIZE
        jsr chk_stack
        lda txtptr+1
        pha
        lda txtptr
        pha
        lda linptr+1
        pha
        lda linptr
        pha
        lda curlin+1
        pha
        lda curlin
        pha
        lda #tk_do
        pha
do_cond:
        jsr chrgot
        cmp #tk_while
        beq @while
        cmp #tk_until
        beq @until
        jmp newstt
@while: jsr chrget
        jsr cond
        bne @in
        beq @exit
@until: jsr chrget
        jsr cond
        beq @in
@exit:  ; leave the loop: drop the frame, go past the matching LOOP
        pla
        pla
        pla
        pla
        pla
        pla
        pla
        jsr find_loop
        jsr skip_stmt
        jmp newstt
@in:    jmp newstt

; A condition: Z clear when true.
cond:   jsr frmevl
        bit valtyp
        bpl @num
        jsr str_pop
        lda dsclen
        rts
@num:   jsr fp_is_zero
        beq @f
        lda #1
@f:     rts

st_loop:
        pla
        pla
        tsx
@scan:  cpx #$FF
        beq @none
        lda $0101,x
        cmp #tk_do
        beq @got
        cmp #tk_for             ; loops opened inside are closed
        bne @none
        txa
        clc
        adc #FORSIZE
        tax
        bcc @scan
@none:  ldx #ER_LOOP
        jmp error
@got:   txs
        jsr chrgot
        cmp #tk_while
        beq @while
        cmp #tk_until
        beq @until
@again: ; back to the DO: its condition is tested again
        tsx
        lda $0102,x
        sta curlin
        lda $0103,x
        sta curlin+1
        lda $0104,x
        sta linptr
        lda $0105,x
        sta linptr+1
        lda $0106,x
        sta txtptr
        lda $0107,x
        sta txtptr+1
        jmp do_cond
@while: jsr chrget
        jsr cond
        bne @again
        beq @exit
@until: jsr chrget
        jsr cond
        bne @exit
        beq @again
@exit:  pla
        pla
        pla
        pla
        pla
        pla
        pla
        jmp newstt

; From after a DO, find its LOOP (nested DO/LOOP counted); the text
; pointer ends on the character after the LOOP token.
find_loop:
        lda #1
        sta count
@scan:  ldy #0
        lda (txtptr),y
        bne @tok
        ; next line
        ldy #2
        lda (txtptr),y
        beq @nodo
        iny
        lda (txtptr),y
        sta curlin
        iny
        lda (txtptr),y
        sta curlin+1
        lda txtptr
        clc
        adc #1
        sta linptr
        lda txtptr+1
        adc #0
        sta linptr+1
        lda txtptr
        clc
        adc #5
        sta txtptr
        bcc @scan
        inc txtptr+1
        bne @scan
@tok:   cmp #tk_do
        bne @l
        inc count
        bne @adv
@l:     cmp #tk_loop
        bne @rem
        dec count
        bne @adv
        jsr chrget_raw
        rts
@rem:
@adv:   jsr chrget_raw
        jmp @scan
@nodo:  ldx #ER_DOLOOP
        jmp error
ER_DOLOOP = ER_LOOP
.global chrget_raw
