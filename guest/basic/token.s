; Trinket Enhanced BASIC: keyword table, tokenising and LIST.

.include "zp.inc"

; One keyword: its letters, the last one with bit 7 set.
.macro  kw s
        .repeat .strlen(s)-1, i
        .byte .strat(s, i)
        .endrep
        .byte .strat(s, .strlen(s)-1) | $80
.endmacro

.rodata
; In token order from $80. A keyword that is the start of another comes
; after it (DOKE before DO).
kwtab:  kw "END"
        kw "FOR"
        kw "NEXT"
        kw "DATA"
        kw "INPUT"
        kw "DIM"
        kw "READ"
        kw "LET"
        kw "GOTO"
        kw "RUN"
        kw "IF"
        kw "RESTORE"
        kw "GOSUB"
        kw "RETURN"
        kw "REM"
        kw "STOP"
        kw "ON"
        kw "WAIT"
        kw "LOAD"
        kw "SAVE"
        kw "DEF"
        kw "POKE"
        kw "DOKE"
        kw "PRINT"
        kw "CONT"
        kw "LIST"
        kw "CLEAR"
        kw "NEW"
        kw "GET"
        kw "CALL"
        kw "DO"
        kw "LOOP"
        kw "SWAP"
        kw "INC"
        kw "DEC"
        kw "BITSET"
        kw "BITCLR"
        kw "DIR"
        kw "RETIRQ"
        kw "RETNMI"
        kw "TAB("
        kw "TO"
        kw "FN"
        kw "SPC("
        kw "THEN"
        kw "NOT"
        kw "STEP"
        kw "AND"
        kw "OR"
        kw "EOR"
        kw "WHILE"
        kw "UNTIL"
        kw "IRQ"
        kw "NMI"
        kw "SGN"
        kw "INT"
        kw "ABS"
        kw "USR"
        kw "FRE"
        kw "POS"
        kw "SQR"
        kw "RND"
        kw "LOG"
        kw "EXP"
        kw "COS"
        kw "SIN"
        kw "TAN"
        kw "ATN"
        kw "PEEK"
        kw "DEEK"
        kw "LEN"
        kw "STR$"
        kw "VAL"
        kw "ASC"
        kw "UCASE$"
        kw "LCASE$"
        kw "CHR$"
        kw "HEX$"
        kw "BIN$"
        kw "BITTST"
        kw "MAX"
        kw "MIN"
        kw "LEFT$"
        kw "RIGHT$"
        kw "MID$"
        kw "WIDTH"
        .byte 0

.code

; Upper-case A (letters only).
upper:  cmp #'a'
        bcc @r
        cmp #'z'+1
        bcs @r
        and #$DF
@r:     rts

; Tokenise the text at inbuf[X] into inbuf[0...], in place (the result is
; never longer). Keywords become tokens outside strings, REM text and
; DATA items; letters become capitals there. Out: Y = length with the 0.
tokenise:
        ldy #0
        sty count               ; write index
        sty cfdone              ; bit 7: inside DATA items
@loop:  lda inbuf,x
        bne @go
        jmp @end
@go:    cmp #'"'
        bne @nquote
        jmp @quote
@nquote:
        bit cfdone
        bpl @normal
        cmp #':'
        bne @raw
        lsr cfdone              ; DATA ends at ':'
@raw:   jsr @put
        inx
        bne @loop
@normal:
        cmp #' '
        beq @raw
        cmp #'?'
        bne @nq
        lda #tk_print
        bne @raw
@nq:    cmp #'$'
        beq @dollar
        jsr upper
        cmp #'A'
        bcc @raw
        cmp #'Z'+1
        bcs @raw
        ; a keyword here?
        jsr match_kw            ; C set: A = token, X past it
        bcc @letter
        jsr @put
        cmp #tk_rem
        beq @rest
        cmp #tk_data
        bne @loop
        lda #$80
        sta cfdone
        bne @loop
@letter:
        lda inbuf,x
        jsr upper
        ; a letter: copy it and the letters/digits of a name? No: keywords
        ; may follow directly (FORI=1TO9), so only this one letter.
        jmp @raw
@rest:  lda inbuf,x             ; REM: the rest as typed
        beq @end
        jsr @put
        inx
        bne @rest
@quote: jsr @put
        inx
@q:     lda inbuf,x
        beq @end
        jsr @put
        inx
        cmp #'"'
        bne @q
        jmp @loop
@dollar:
        ; $ after a letter, digit or ) names a string; otherwise a hex
        ; number follows: copy its digits as typed.
        jsr @put
        inx
        ldy count
        cpy #2
        bcc @hexnum
        lda inbuf-2,y
        cmp #'0'
        bcc @hexnum
        cmp #'9'+1
        bcc @toloop
        cmp #'A'
        bcc @hexnum
        cmp #'Z'+1
        bcc @toloop
@hexnum:
        lda inbuf,x
        jsr upper
        jsr hexdigit
        bcs @toloop
        lda inbuf,x
        jsr upper
        jsr @put
        inx
        bne @hexnum
@toloop:
        jmp @loop
@end:   ldy count
        lda #0
        sta inbuf,y
        iny
        rts
@put:   ldy count
        sta inbuf,y
        inc count
        rts
.global hexdigit

; Match a keyword at inbuf[X] (capitals or not). C set: A = token and X
; is past the keyword; C clear: X unchanged.
match_kw:
        stx savx
        lda #<kwtab
        sta index1
        lda #>kwtab
        sta index1+1
        lda #$80
        sta hibyte              ; token
@kw:    ldx savx
        ldy #0
        lda (index1),y
        beq @none
@cmp:   lda inbuf,x
        jsr upper
        eor (index1),y
        beq @more
        cmp #$80
        beq @found
        ; skip to the end of this keyword
@skip:  lda (index1),y
        bmi @next
        iny
        bne @skip
@next:  iny
        tya
        clc
        adc index1
        sta index1
        bcc @n
        inc index1+1
@n:     inc hibyte
        bne @kw
@more:  inx
        iny
        bne @cmp
@found: inx
        lda hibyte
        sec
        rts
@none:  ldx savx
        clc
        rts

; ---------------------------------------------------------------- LIST
; LIST [n][-[m]]
st_list:
        lda #0
        sta linnum
        sta linnum+1
        lda #$FF
        sta hexval2             ; the last line: $FFFF = to the end
        sta hexval2+1
        jsr chrgot
        beq @go
        bcs @nofirst
        jsr linget
        lda linnum
        sta hexval2
        lda linnum+1
        sta hexval2+1
        jsr chrgot
        beq @go                 ; LIST n: that line only
        cmp #'-'
        bne @syn
        lda #$FF
        sta hexval2
        sta hexval2+1
        jsr chrget
        beq @go                 ; LIST n-
@lastnum:
        bcs @syn
        lda linnum
        pha
        lda linnum+1
        pha
        jsr linget
        lda linnum
        sta hexval2
        lda linnum+1
        sta hexval2+1
        pla
        sta linnum+1
        pla
        sta linnum
        jmp @go
@nofirst:
        cmp #'-'
        bne @syn
        jsr chrget
        jmp @lastnum
@go:    jsr findline
@line:  ldy #1
        lda (lowtr),y
        beq @done
        lda irqflg              ; an IRQ stops a long listing
        bne @done
        ; past the last line?
        ldy #3
        lda (lowtr),y
        cmp hexval2+1
        bcc @show
        bne @done
        dey
        lda (lowtr),y
        cmp hexval2
        beq @show
        bcs @done
@show:  jsr list_line
        ldy #0
        lda (lowtr),y
        tax
        iny
        lda (lowtr),y
        stx lowtr
        sta lowtr+1
        jmp @line
@done:  rts
@syn:   jmp err_syntax
.global linget

; Print the line at lowtr: its number, a space, its text.
list_line:
        ldy #2
        lda (lowtr),y
        pha
        iny
        lda (lowtr),y
        tax
        pla
        jsr outint
        jsr outspc
        lda lowtr
        clc
        adc #4
        sta index2
        lda lowtr+1
        adc #0
        sta index2+1
@ch:    ldy #0
        lda (index2),y
        beq @eol
        bmi @tok
        jsr chrout
@adv:   inc index2
        bne @ch
        inc index2+1
        bne @ch
@eol:   jmp crlf
@tok:   jsr out_keyword
        jmp @adv

; Print the keyword of token A.
out_keyword:
        sec
        sbc #$80
        tax
        lda #<kwtab
        sta index1
        lda #>kwtab
        sta index1+1
        ldy #0
@find:  cpx #0
        beq @print
@skip:  lda (index1),y
        inc index1
        bne @s
        inc index1+1
@s:     tay
        bmi @endkw
        ldy #0
        beq @skip
@endkw: ldy #0
        dex
        jmp @find
@print: lda (index1),y
        pha
        and #$7F
        jsr chrout
        pla
        bmi @r
        iny
        bne @print
@r:     rts
