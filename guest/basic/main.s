; Trinket Enhanced BASIC: start-up, the Ready loop, program editing,
; the statement loop, errors and interrupts.

.include "zp.inc"

.export err_overflow, err_divzero, err_illegal_qty

; ---------------------------------------------------------------- entry
.segment "STARTUP"
        jmp cold                ; $5000: cold start

; $5003: the one key routine. C set: wait for a key; C clear: look once
; (A = 0 when no key). Returns the key's low 7 bits in A.
key_get:
@poll:  lda KEYRDY
        bmi @got
        bcs @poll
        lda #0
        rts
@got:   lda KEYIN
        and #$7F
        rts

; $5013: entries for USR and CALL routines; they stay at these addresses.
        .assert * = $5013, error, "the entry table has moved"
        jmp fp_to_u16           ; $5013: A/Y (low/high) := FAC as a word
        jmp fp_from_u16         ; $5016: FAC := the word A/Y, 0-65535
        jmp fp_from_s16         ; $5019: FAC := the signed word A/Y
        jmp outfac              ; $501C: print FAC as PRINT does

.code

; The text reader copied to chrget in the zero page. chrget steps on,
; chrgot reads again; both skip spaces. Out: A = the character, Z set at
; the end of a statement (0 or ':'), C clear for a digit.
chrget_src:
        inc txtptr
        bne @got
        inc txtptr+1
@got:   lda $FFFF               ; operand = txtptr
        cmp #':'
        bcs @done
        cmp #' '
        beq chrget_src          ; (relative: lands on chrget)
        sec
        sbc #'0'
        sec
        sbc #$D0
@done:  rts
CHRGET_LEN = * - chrget_src

; ---------------------------------------------------------------- cold start
cold:   cld
        sei
        ldx #$FF
        txs
        jsr setup
@ask:   lday16 msg_coldwarm
        jsr outstr_ay
        jsr inline
        lda inbuf
        and #$DF                ; upper case
        cmp #'C'
        beq @cold
        cmp #'W'
        bne @ask
        ; warm start: only when the signature of a cold start is there
        lda signature
        cmp #'T'
        bne @ask
        lda signature+1
        cmp #'B'
        bne @ask
        lda signature+2
        cmp memsiz
        bne @ask
        lda signature+3
        cmp memsiz+1
        bne @ask
        lda txttab
        cmp #<$0401
        bne @ask
        lda txttab+1
        cmp #>$0401
        bne @ask
        jsr relink
        jsr clearvars
        jmp ready_new

@cold:  lday16 msg_memsize
        jsr outstr_ay
        jsr inline
        jsr parse_memsize       ; A/Y = size, C set when not a number
        bcs @bad
        cpy #>$0800             ; at least 1 KiB of program space
        bcc @small
        cpy #>$5000
        bcc @ok
        bne @large
        cmp #0
        beq @ok
@large: lday16 msg_large
        bne @say
@small: lday16 msg_small
        bne @say
@bad:   lday16 msg_notnum
@say:   jsr outstr_ay
        jmp @cold
@ok:    sta memsiz
        sty memsiz+1
        lda #<$0401
        sta txttab
        lda #>$0401
        sta txttab+1
        lda #0
        sta $0400
        sta $0401
        sta $0402
        lda #<$0403
        sta vartab
        lda #>$0403
        sta vartab+1
        jsr clearvars
        lda #'T'
        sta signature
        lda #'B'
        sta signature+1
        lda memsiz
        sta signature+2
        lda memsiz+1
        sta signature+3
        ; N Bytes free
        lda memsiz
        sec
        sbc #<$0401
        pha
        lda memsiz+1
        sbc #>$0401
        tax
        pla
        jsr outint
        lday16 msg_banner
        jsr outstr_ay
        jmp ready_new

; Machine set-up shared by both starts: upper-case input, vectors, the
; text reader, the USR vector, the output width, flags.
setup:  lda #1
        sta UPCASE
        lda #<irq_entry
        sta IRQVEC
        lda #>irq_entry
        sta IRQVEC+1
        lda #<nmi_entry
        sta NMIVEC
        lda #>nmi_entry
        sta NMIVEC+1
        ldx #CHRGET_LEN-1
@cp:    lda chrget_src,x
        sta chrget,x
        dex
        bpl @cp
        lda #$4C                ; JMP err_illegal_qty until set by the user
        sta usrvec
        lda #<err_illegal_qty
        sta usrvec+1
        lda #>err_illegal_qty
        sta usrvec+2
        lda #$FF                ; no line width, 10-column zones
        sta lastcol
        lda #10
        sta zonwid
        lda #0
        sta column
        sta irqflg
        sta inhand
        sta irqlin
        sta irqlin+1
        sta nmilin
        sta nmilin+1
        sta contok
        sta temppt
        sta noadd
        sta fnflg
        sta dimflg
        cli
        rts

; The memory size answer: empty = $5000, $hex or decimal. Out: A/Y, C set
; when it is not a number (or too big for 16 bits).
parse_memsize:
        ldx #0
        lda #0
        sta hexval
        sta hexval+1
        lda inbuf
        bne @some
        lda #<$5000
        ldy #>$5000
        clc
        rts
@some:  cmp #'$'
        beq @hex
@dec:   lda inbuf,x
        beq @end
        sec
        sbc #'0'
        cmp #10
        bcs @fail
        pha
        jsr mul10
        pla
        bcs @huge
        adc hexval
        sta hexval
        bcc @dn
        inc hexval+1
        beq @huge
@dn:    inx
        bne @dec
@hex:   inx
        lda inbuf,x
        beq @fail
@hl:    lda inbuf,x
        beq @end
        jsr hexdigit
        bcs @fail
        ldy #4
@sh:    asl hexval
        rol hexval+1
        bcs @huge
        dey
        bne @sh
        ora hexval
        sta hexval
        inx
        bne @hl
@end:   cpx #0
        beq @fail
        lda hexval
        ldy hexval+1
        clc
        rts
@fail:  sec
        rts
@huge:  lda #$FF                ; too big for 16 bits
        tay
        clc
        rts

; hexval := hexval * 10, C set on overflow. Keeps X.
.export mul10
mul10:  lda hexval
        ldy hexval+1
        asl hexval
        rol hexval+1
        bcs @ov
        asl hexval
        rol hexval+1
        bcs @ov
        clc
        adc hexval
        sta hexval
        tya
        adc hexval+1
        sta hexval+1
        bcs @ov
        asl hexval
        rol hexval+1
@ov:    rts

; A = ASCII hex digit -> value 0-15, C set when not a hex digit.
.export hexdigit
hexdigit:
        cmp #'a'
        bcc @up
        and #$DF
@up:    sec
        sbc #'0'
        cmp #10
        bcc @ok
        sbc #'A'-'0'-10
        cmp #10
        bcc @no
        cmp #16
        bcs @no
@ok:    clc
        rts
@no:    sec
        rts

; ---------------------------------------------------------------- Ready loop
; Ready after a program or a direct command; frames of a stopped program
; stay on the stack for CONT.
ready_new:
        ldx #$FF
        txs
        lda #0
        sta contok
ready:  lda contok
        beq @fresh
        ldx oldstk
        txs
        jmp @prompt
@fresh: ldx #$FF
        txs
@prompt:
        lda #$FF
        sta curlin+1
        lda #1
        sta UPCASE
        jsr outcrlf_col
        lday16 msg_ready
        jsr outstr_ay
main:   lda #$FF
        sta curlin+1
        lda #0
        sta temppt
        jsr inline
        lda #0
        sta irqflg
        lda #<(inbuf-1)
        sta txtptr
        lda #>(inbuf-1)
        sta txtptr+1
        jsr chrget
        beq main                ; empty line
        bcc edit_line
        ; a direct command: tokenise and run it
        lda txtptr
        sec
        sbc #<inbuf
        tax
        jsr tokenise
        lda #<(inbuf-1)
        sta txtptr
        lda #>(inbuf-1)
        sta txtptr+1
        jsr chrget
        beq @end
        jsr exec_stmt
@end:   jmp newstt

; ---------------------------------------------------------------- editing
edit_line:
        jsr linget              ; linnum, txtptr past the number
        jsr chrgot              ; skip spaces after the number
        lda txtptr
        sec
        sbc #<inbuf
        tax
        jsr tokenise            ; Y = length with the final 0
        sty count
        jsr findline
        bcc @insert
        ; delete the old line: move (next line .. vartab) down to lowtr
        ldy #0
        lda (lowtr),y
        sta mvsrc
        iny
        lda (lowtr),y
        sta mvsrc+1
        lda lowtr
        sta mvdst
        lda lowtr+1
        sta mvdst+1
        lda vartab
        sec
        sbc mvsrc
        sta mvlen
        lda vartab+1
        sbc mvsrc+1
        sta mvlen+1
        lda lowtr               ; vartab := lowtr + what moves down
        clc
        adc mvlen
        sta vartab
        lda lowtr+1
        adc mvlen+1
        sta vartab+1
        jsr move_down
@insert:
        lda inbuf
        beq @done               ; the number alone deletes
        ; room: vartab + count + 4 must stay below memsiz
        lda count
        clc
        adc #4
        sta hibyte
        clc
        adc vartab
        sta index1
        lda vartab+1
        adc #0
        sta index1+1
        lda index1
        cmp memsiz
        lda index1+1
        sbc memsiz+1
        bcc @room
        jsr relink
        jsr clearvars
        jmp err_memory
@room:  lda lowtr
        sta mvsrc
        lda lowtr+1
        sta mvsrc+1
        lda lowtr
        clc
        adc hibyte
        sta mvdst
        lda lowtr+1
        adc #0
        sta mvdst+1
        lda vartab
        sec
        sbc lowtr
        sta mvlen
        lda vartab+1
        sbc lowtr+1
        sta mvlen+1
        jsr move_up
        lda index1
        sta vartab
        lda index1+1
        sta vartab+1
        ldy #0
        lda #1                  ; provisional link, fixed by relink
        sta (lowtr),y
        iny
        sta (lowtr),y
        iny
        lda linnum
        sta (lowtr),y
        iny
        lda linnum+1
        sta (lowtr),y
        lda lowtr
        clc
        adc #4
        sta index2
        lda lowtr+1
        adc #0
        sta index2+1
        ldy #0
@cp:    lda inbuf,y
        sta (index2),y
        iny
        cpy count
        bne @cp
@done:  jsr relink
        jsr clearvars
        lda #0
        sta contok
        jmp main

; Line number at the text pointer (chrgot on its first digit) into linnum;
; leaves the text pointer on the first character after it.
linget: lda #0
        sta linnum
        sta linnum+1
@loop:  jsr chrgot
        bcs @end
        sbc #'0'-1              ; C clear: subtract '0'
        pha
        lda linnum+1
        cmp #>6400              ; 6400 * 10 > 63999
        bcs @big
        lda linnum
        sta hexval
        lda linnum+1
        sta hexval+1
        jsr mul10
        pla
        clc
        adc hexval
        sta linnum
        lda hexval+1
        adc #0
        sta linnum+1
        cmp #>64000
        bcc @next
        bne @big2
        lda linnum
        cmp #<64000
        bcs @big2
@next:  jsr chrget_raw
        jmp @loop
@big:   pla
@big2:  jmp err_syntax
@end:   rts

; Step the text pointer by one without skipping spaces.
chrget_raw:
        inc txtptr
        bne @r
        inc txtptr+1
@r:     rts
.export linget, chrget_raw

; Fix every line's link word from txttab on; the program ends with a zero
; link (only its high byte is tested).
relink: lda txttab
        sta index1
        lda txttab+1
        sta index1+1
@line:  ldy #1
        lda (index1),y
        beq @end
        ldy #4
@scan:  lda (index1),y
        beq @eol
        iny
        bne @scan
@eol:   iny                     ; Y = offset of the next line
        tya
        clc
        adc index1
        tax
        lda index1+1
        adc #0
        ldy #1
        sta (index1),y
        pha
        txa
        dey
        sta (index1),y
        pla
        stx index1
        sta index1+1
        jmp @line
@end:   ; vartab = end marker + 2
        lda index1
        clc
        adc #2
        sta vartab
        lda index1+1
        adc #0
        sta vartab+1
        rts

; Find line linnum from txttab. C set: found at lowtr; C clear: lowtr is
; the first line after it (or the end marker).
findline:
        lda txttab
        ldx txttab+1
findfrom:
        sta lowtr
        stx lowtr+1
@loop:  ldy #1
        lda (lowtr),y
        beq @no
        ldy #3
        lda (lowtr),y
        cmp linnum+1
        bcc @next
        bne @no
        dey
        lda (lowtr),y
        cmp linnum
        bcc @next
        bne @no
        rts                     ; C set: found
@next:  ldy #0
        lda (lowtr),y
        tax
        iny
        lda (lowtr),y
        stx lowtr
        sta lowtr+1
        jmp @loop
@no:    clc
        rts
.export findfrom

; Variables cleared: no simple variables, no arrays, empty string space.
clearvars:
        lda vartab
        sta arytab
        sta strend
        lda vartab+1
        sta arytab+1
        sta strend+1
        lda memsiz
        sta fretop
        sta frespc
        lda memsiz+1
        sta fretop+1
        sta frespc+1
        lda #0
        sta temppt
restore_data:
        lda txttab
        sec
        sbc #1
        sta datptr
        lda txttab+1
        sbc #0
        sta datptr+1
        rts

; RUN's clearing: variables, DATA, no CONT.
runclr: jsr clearvars
        lda #0
        sta contok
        sta irqlin
        sta irqlin+1
        sta nmilin
        sta nmilin+1
        sta inhand
        sta irqflg
        rts

; ---------------------------------------------------------------- block moves
; move_down: mvlen bytes from mvsrc to mvdst (mvdst below mvsrc), lowest first.
move_down:
        ldy #0
        ldx mvlen+1
        beq @part
@page:  lda (mvsrc),y
        sta (mvdst),y
        iny
        bne @page
        inc mvsrc+1
        inc mvdst+1
        dex
        bne @page
@part:  ldx mvlen
        beq @done
@b:     lda (mvsrc),y
        sta (mvdst),y
        iny
        dex
        bne @b
@done:  rts

; move_up: mvlen bytes from mvsrc to mvdst (mvdst above mvsrc), highest first.
move_up:
        lda mvsrc+1
        clc
        adc mvlen+1
        sta mvsrc+1
        lda mvdst+1
        clc
        adc mvlen+1
        sta mvdst+1
        ldy mvlen
        beq @pages
@part:  dey
        lda (mvsrc),y
        sta (mvdst),y
        tya
        bne @part
@pages: ldx mvlen+1
        beq @done
@page:  dec mvsrc+1
        dec mvdst+1
@b:     dey
        lda (mvsrc),y
        sta (mvdst),y
        tya
        bne @b
        dex
        bne @page
@done:  rts

; ---------------------------------------------------------------- statement loop
; Ctrl+C is taken (the key and its ready flag) and stops the program.
ctrl_c: lda #0
        sta KEYIN
        bit KEYRDY
        jmp do_break

; The text pointer is on the end of the last statement (0 or ':').
newstt: lda #0
        sta temppt
        lda KEYIN               ; Ctrl+C typed: break
        cmp #3
        beq ctrl_c
        lda irqflg
        bne interrupt
newstt_go:
        ldy #0
        lda (txtptr),y
        beq next_line
        cmp #':'
        bne stmt_junk
stmt_next:
        jsr chrget
        beq newstt
        jsr exec_stmt
        jmp newstt
stmt_junk:
        jmp err_syntax
; The end of a line: in a program the next one begins, in direct mode Ready.
next_line:
        ldy curlin+1
        iny
        beq line_direct
        ldy #2
        lda (txtptr),y          ; link high byte: 0 at the end
        beq line_endprog
        iny
        lda (txtptr),y
        sta curlin
        iny
        lda (txtptr),y
        sta curlin+1
; curlin holds the line about to run and none of it has run yet: the
; debugger's breakpoints on BASIC lines stop here.
line_begins:
        lda txtptr
        clc
        adc #1
        sta linptr
        lda txtptr+1
        adc #0
        sta linptr+1
        lda txtptr
        clc
        adc #4
        sta txtptr
        bcc stmt_next
        inc txtptr+1
        bne stmt_next
line_direct:
        jmp ready
line_endprog:
        jmp end_run

; Execute the statement whose first character (or token) is in A.
exec_stmt:
        tsx                     ; where its expressions start
        stx stmbase
        cmp #$80
        bcc @let
        cmp #tk_tab
        bcs @late
@go:    asl
        tay
        lda st_table+1,y
        pha
        lda st_table,y
        pha
        jmp chrget
@let:   jsr chk_letter
        bcc @bad
        jmp st_let
@late:  cmp #tk_width           ; token after the functions, handler after RETNMI's
        bne @bad
        lda #tk_tab
        bne @go
@bad:   jmp err_syntax
.global st_let

; A pending IRQ or NMI at a statement boundary: run the BASIC handler or
; stop the program.
interrupt:
        lda curlin+1
        cmp #$FF
        beq @break              ; direct mode: just stop
        bit irqflg
        bvc @irq
        ; NMI
        lda nmilin
        ora nmilin+1
        beq @break
        bit inhand
        bvs @wait
        lda irqflg
        and #$BF
        sta irqflg
        lda inhand
        ora #$40
        sta inhand
        lda #tk_nmi
        ldx nmilin
        ldy nmilin+1
        jmp @enter
@irq:   lda irqlin
        ora irqlin+1
        beq @break
        bit inhand
        bmi @wait
        lda irqflg
        and #$7F
        sta irqflg
        lda inhand
        ora #$80
        sta inhand
        lda #tk_irq
        ldx irqlin
        ldy irqlin+1
@enter: stx linnum
        sty linnum+1
        jsr push_gosub          ; A = frame type
        jsr goto_linnum
        jmp newstt_go
@wait:  jmp newstt_go           ; handled after the current handler ends
@break: lda #0
        sta irqflg
        jmp do_break
.global push_gosub, goto_linnum, do_break

; ---------------------------------------------------------------- ending
; Program end (END or running off the last line): CONT may go on.
end_run:
        jsr save_cont
        jmp ready

; Remember where CONT goes on: the stack, the text pointer, the line.
save_cont:
        tsx
        inx
        inx
        stx oldstk
        lda txtptr
        sta oldtxt
        lda txtptr+1
        sta oldtxt+1
        lda curlin
        sta oldlin
        lda curlin+1
        sta oldlin+1
        lda linptr
        sta oldptr
        lda linptr+1
        sta oldptr+1
        lda curlin+1
        cmp #$FF
        beq @no
        lda #1
        sta contok
@no:    rts

; STOP, END and breaks come here with the statement's return address on
; the stack.
stop_prog:
        pla
        pla
end_prog:
        lda curlin+1
        cmp #$FF
        beq @direct
        jsr save_cont
@direct:
        jmp ready

; Break: print "Break in line N" and stop; CONT goes on.
do_break:
        jsr outcrlf_col
        lday16 msg_break
        jsr outstr_ay
        lda curlin+1
        cmp #$FF
        beq @direct
        jsr print_inline
        jsr save_cont
@direct:
        jsr crlf
        jmp ready

print_inline:
        lday16 msg_inline
        jsr outstr_ay
        lda curlin
        ldx curlin+1
        jmp outint

; ---------------------------------------------------------------- errors
err_syntax:     ldx #ER_SYNTAX
                .byte $2C
err_overflow:   ldx #ER_OVERFLOW
                .byte $2C
err_divzero:    ldx #ER_DIVZERO
                .byte $2C
err_illegal_qty: ldx #ER_ILLQTY
                .byte $2C
err_type:       ldx #ER_TYPE
                .byte $2C
err_memory:     ldx #ER_MEMORY
                .byte $2C
err_complex:    ldx #ER_COMPLEX
                .byte $2C
err_direct:     ldx #ER_DIRECT
error:  cld
        stx errnum
        ldx #$FF
        txs
        lda #0
        sta contok
        sta temppt
        sta inhand
        sta noadd
        sta fnflg
        sta dimflg
        lda #1
        sta UPCASE
        jsr outcrlf_col
        lda #'?'
        jsr chrout
        lda #<errtab            ; the errnum-th text
        ldy #>errtab
        ldx errnum
        beq @say
@skip:  sta index3
        sty index3+1
        ldy #0
@end:   lda (index3),y
        iny
        cmp #0
        bne @end
        tya
        clc
        adc index3
        ldy index3+1
        bcc @nc
        iny
@nc:    dex
        bne @skip
@say:   jsr outstr_ay
        lday16 msg_error
        jsr outstr_ay
        lda curlin+1
        cmp #$FF
        beq @direct
        jsr print_inline
@direct:
        jsr crlf
        jmp ready

; ---------------------------------------------------------------- interrupts
irq_entry:
        pha
        txa
        pha
        tsx
        lda $0103,x
        and #$10
        bne @brk
        lda irqflg
        ora #$80
        sta irqflg
        pla
        tax
        pla
        rti
@brk:   cld                     ; a BRK instruction in user code
        ldx #ER_BREAK
        jmp error

nmi_entry:
        pha
        lda irqflg
        ora #$40
        sta irqflg
        pla
        rti

; ---------------------------------------------------------------- stack room
; chk_stack: A = bytes about to be pushed; Out of memory when fewer than
; that plus a reserve are left.
chk_stack:
        sta hibyte
        tsx
        txa
        sec
        sbc hibyte
        bcc @full
        cmp #STKRESERVE
        bcc @full
        rts
@full:  jmp err_memory

; ---------------------------------------------------------------- texts
.rodata
msg_coldwarm:   .byte "Cold or warm start (C/W)? ", 0
msg_memsize:    .byte "Memory size? ", 0
msg_small:      .byte "Too small", LF, 0
msg_large:      .byte "Too large", LF, 0
msg_notnum:     .byte "Not a number", LF, 0
msg_banner:     .byte " Bytes free", LF, LF
                .byte "Trinket Enhanced BASIC 1.0", LF
                .byte "(c) 2026 the Vantrel developers", LF, LF, 0
msg_ready:      .byte "Ready", LF, 0
msg_error:      .byte " Error", 0
msg_inline:     .byte " in line ", 0
msg_break:      .byte "Break", 0

errtab:
e0:     .byte "Syntax", 0
e1:     .byte "Overflow", 0
e2:     .byte "Division by zero", 0
e3:     .byte "Illegal quantity", 0
e4:     .byte "Type mismatch", 0
e5:     .byte "Out of memory", 0
e6:     .byte "Undefined statement", 0
e7:     .byte "NEXT without FOR", 0
e8:     .byte "RETURN without GOSUB", 0
e9:     .byte "Out of DATA", 0
e10:    .byte "Bad subscript", 0
e11:    .byte "Redim'd array", 0
e12:    .byte "String too long", 0
e13:    .byte "Formula too complex", 0
e14:    .byte "Can't continue", 0
e15:    .byte "Undefined function", 0
e16:    .byte "LOOP without DO", 0
e17:    .byte "No device", 0
e18:    .byte "File", 0
e19:    .byte "Illegal direct", 0
e20:    .byte "Break", 0
