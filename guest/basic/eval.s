; Trinket Enhanced BASIC: expressions and the numeric functions.
; Levels from low to high: OR EOR, AND, NOT, comparisons, + -, * /,
; unary minus, ^, primaries.

.include "zp.inc"

.code

; Save FAC (rounded, packed) on the stack / get it back into ARG.
.macro  PUSHFAC
        jsr pushfac
.endmacro

.macro  POPARG
        jsr poparg
.endmacro

; Push FAC (rounded, as ARG's six bytes) under the caller's return address.
pushfac:
        jsr fp_fac_to_arg
        pla
        sta retadr
        pla
        sta retadr+1
        ldx #5
@l:     lda argexp,x
        pha
        dex
        bpl @l
        bmi pushret

; Pop what pushfac pushed into ARG.
poparg: pla
        sta retadr
        pla
        sta retadr+1
        ldx #0
@l:     pla
        sta argexp,x
        inx
        cpx #6
        bne @l
pushret:
        lda retadr+1
        pha
        lda retadr
        pha
        rts

; ---------------------------------------------------------------- checks
chknum: lda valtyp
        bne tmism
        rts
chkstr: lda valtyp
        beq tmism
        rts
tmism:  jmp err_type

frmnum: jsr frmevl
        jmp chknum
frmstr: jsr frmevl
        jmp chkstr

chkcls: lda #')'
        .byte $2C
chkopn: lda #'('
        .byte $2C
chkcom: lda #','
chkchr: ldy #0
        cmp (txtptr),y
        bne @syn
        jmp chrget
@syn:   jmp err_syntax

; A numeric expression as a byte in X (0-255).
getbyte_ac:
        jsr frmnum
getbyte_fac:
        jsr fp_to_u16
        cpy #0
        bne @bad
        tax
        rts
@bad:   jmp err_illegal_qty
.export getbyte_fac

; A numeric expression as an address: A (low), Y (high), also in hexval.
getadr: jsr frmnum
        jsr fp_to_u16
        sta hexval
        sty hexval+1
        rts

; A numeric expression as a signed 16-bit number: A (low), Y (high).
getint16:
        jsr frmnum
        jmp fp_to_s16

; FAC := -1 when A is nonzero, else 0.
fac_from_bool:
        cmp #0
        beq @z
        lda #$FF
@z:     tay
        jmp fp_from_s16

; ---------------------------------------------------------------- levels
; Every level returns with A = the current character (as chrgot gives).
; Formula too complex when the expression itself has taken more than
; EXPRMAX bytes of stack since its statement began; Out of memory when the
; stack is used up by whatever is on it.
frmevl: tsx
        txa
        clc
        adc #EXPRMAX
        bcs @fits
        cmp stmbase
        bcs @fits
        jmp err_complex
@fits:  cpx #STKFLOOR
        bcs @ok
        jmp err_memory
@ok:    jsr chrgot
        jsr e_and
@loop:  cmp #tk_or
        beq @or
        cmp #tk_eor
        beq @or
        rts
@or:    pha
        jsr chknum
        jsr fp_to_s16
        pha
        tya
        pha
        jsr chrget
        jsr e_and
        jsr chknum
        jsr fp_to_s16
        sta hexval
        sty hexval+1
        pla
        sta hexval2+1
        pla
        sta hexval2
        pla
        cmp #tk_or
        beq @ior
        lda hexval
        eor hexval2
        tax
        lda hexval+1
        eor hexval2+1
        jmp @res
@ior:   lda hexval
        ora hexval2
        tax
        lda hexval+1
        ora hexval2+1
@res:   tay
        txa
        jsr fp_from_s16
        jsr chrgot
        jmp @loop

e_and:  jsr e_not
@loop:  cmp #tk_and
        beq @and
        rts
@and:   jsr chknum
        jsr fp_to_s16
        pha
        tya
        pha
        jsr chrget
        jsr e_not
        jsr chknum
        jsr fp_to_s16
        sta hexval
        pla
        sta hexval2+1
        tya
        and hexval2+1
        tay
        pla
        and hexval
        jsr fp_from_s16
        jsr chrgot
        jmp @loop

e_not:  cmp #tk_not
        beq @not
        jmp e_rel
@not:   jsr chrget
        jsr e_not
        jsr do_not
        jmp chrgot
do_not: jsr chknum
        jsr fp_to_s16
        eor #$FF
        pha
        tya
        eor #$FF
        tay
        pla
        jmp fp_from_s16

e_rel:  jsr e_add
@loop:  cmp #'<'
        bcc @r
        cmp #'>'+1
        bcc @rel
@r:     rts
@rel:   jsr relbits
        lda relop
        pha
        lda valtyp
        bmi @str
        PUSHFAC
        jsr chrgot
        jsr e_add
        jsr chknum
        POPARG
        jsr fp_cmp              ; left (ARG) ? right (FAC)
        jmp @res
@str:   jsr chrgot
        jsr e_add
        jsr chkstr
        jsr str_cmp             ; A = $01 / $00 / $FF
@res:   tax
        lda #4                  ; greater
        cpx #1
        beq @m
        lda #2                  ; equal
        cpx #0
        beq @m
        lda #1                  ; less
@m:     sta relop
        pla
        and relop
        jsr fac_from_bool
        lda #0
        sta valtyp
        jsr chrgot
        jmp @loop

; The comparison operator starting with A: relop := its bits (1 <, 2 =,
; 4 >), the text pointer past it.
relbits:
        ldx #0
        stx relop
@ch:    cmp #'<'
        bcc @end
        cmp #'>'+1
        bcs @end
        tax
        lda relbit-'<',x
        tax
        and relop
        bne @syn                ; the same one twice
        txa
        ora relop
        sta relop
        jsr chrget
        jmp @ch
@end:   rts
@syn:   jmp err_syntax

e_add:  jsr e_mul
@loop:  cmp #'+'
        beq @plus
        cmp #'-'
        beq @minus
        rts
@plus:  bit valtyp
        bmi @cat
        PUSHFAC
        jsr chrget
        jsr e_mul
        jsr chknum
        POPARG
        jsr fp_add
        jsr chrgot
        jmp @loop
@minus: jsr chknum
        PUSHFAC
        jsr chrget
        jsr e_mul
        jsr chknum
        POPARG
        jsr fp_sub
        jsr chrgot
        jmp @loop
@cat:   jsr chrget
        jsr e_mul
        jsr chkstr
        jsr str_concat
        jsr chrgot
        jmp @loop

e_mul:  jsr e_unary
@loop:  cmp #'*'
        beq @op
        cmp #'/'
        beq @op
        rts
@op:    pha
        jsr chknum
        PUSHFAC
        jsr chrget
        jsr e_unary
        jsr chknum
        POPARG
        pla
        cmp #'*'
        bne @div
        jsr fp_mul
        jsr chrgot
        jmp @loop
@div:   jsr fp_div
        jsr chrgot
        jmp @loop

e_unary:
        cmp #'-'
        beq @neg
        cmp #'+'
        beq @plus
        jmp e_pow
@plus:  jsr chrget
        jmp e_unary
@neg:   jsr chrget
        jsr e_unary
        jsr chknum
        jsr fp_neg
        jmp chrgot

e_pow:  jsr eval_primary
@loop:  cmp #'^'
        beq @pow
        rts
@pow:   jsr chknum
        PUSHFAC
        jsr chrget
        cmp #'-'
        beq @neg
        cmp #'+'
        bne @prim
        jsr chrget
@prim:  jsr eval_primary
        jsr chknum
        jmp @do
@neg:   jsr chrget
        jsr eval_primary
        jsr chknum
        jsr fp_neg
@do:    POPARG
        jsr fp_pow
        jsr chrgot
        jmp @loop

; ---------------------------------------------------------------- primaries
eval_primary:
        ldx #0
        stx valtyp
        cmp #'0'
        bcc @n1
        cmp #'9'+1
        bcc number
@n1:    cmp #'.'
        beq number
        cmp #'"'
        bne @n2
        jmp str_literal
@n2:    cmp #'('
        beq @paren
        cmp #'$'
        bne @n4
        jmp hexlit
@n4:    cmp #'%'
        bne @n5
        jmp binlit
@n5:    cmp #tk_fn
        bne @n3
        jmp fn_call
@n3:    cmp #tk_not
        beq @not
        cmp #tk_sgn
        bcc @var
        cmp #tk_fnend
        bcs @syn
        jsr function
        jmp chrgot
@var:   jsr chk_letter
        bcc @syn
        ldx #$80
        stx noadd
        jsr ptrget
        ldx #0
        stx noadd
        jsr getvar_value
        jmp chrgot
@paren: jsr chrget
        jsr frmevl
        jmp chkcls
@not:   jsr chrget
        jsr e_rel
        jsr do_not
        jmp chrgot
@syn:   jmp err_syntax

; A number literal: whole numbers below 65536 directly, others through
; fp_parse.
number: ldy #0
        sty hexval+1
        lda (txtptr),y
        sec
        sbc #'0'
        cmp #10
        bcs @end
        sta hexval
        iny
@d:     lda (txtptr),y
        sec
        sbc #'0'
        cmp #10
        bcs @end
        sty numlen
        pha
        jsr mul10
        pla
        bcs @slow
        adc hexval
        sta hexval
        bcc @nc
        inc hexval+1
        beq @slow
@nc:    ldy numlen
        iny
        bne @d
@end:   cpy #0
        beq @slow
        lda (txtptr),y
        cmp #'.'
        beq @slow
        cmp #'E'
        beq @slow
        jsr add_txtptr
        lda hexval
        ldy hexval+1
        jsr fp_from_u16
        jmp chrgot
@slow:  lda txtptr
        ldy txtptr+1
        jsr fp_parse
        jsr add_txtptr
        jmp chrgot

; $hex and %binary literals (up to 16 bits).
hexlit: lda #0
        sta hexval
        sta hexval+1
        sta numlen
hex_d:  jsr chrget_raw
        ldy #0
        lda (txtptr),y
        jsr hexdigit
        bcs lit_end
        ldx #4
hex_sh: asl hexval
        rol hexval+1
        bcs lit_ov
        dex
        bne hex_sh
        ora hexval
        sta hexval
        inc numlen
        bne hex_d
lit_end:
        lda numlen
        beq lit_syn
        lda hexval
        ldy hexval+1
        jsr fp_from_u16
        jmp chrgot
lit_ov: jmp err_overflow
lit_syn:
        jmp err_syntax

binlit: lda #0
        sta hexval
        sta hexval+1
        sta numlen
bin_d:  jsr chrget_raw
        ldy #0
        lda (txtptr),y
        sec
        sbc #'0'
        cmp #2
        bcs lit_end
        lsr
        rol hexval
        rol hexval+1
        bcs lit_ov
        inc numlen
        bne bin_d

; Parse a number from text at A/Y: spaces, a sign, then fp_parse.
; Out: FAC and Y = characters used (0: no number).
parse_num_text:
        sta index3
        sty index3+1
        ldy #0
        sty sign
@sp:    lda (index3),y
        cmp #' '
        bne @s
        iny
        bne @sp
@s:     cmp #'+'
        beq @sg
        cmp #'-'
        bne @num
        dec sign
@sg:    iny
@num:   lda (index3),y
        cmp #'.'
        beq @ok
        cmp #'0'
        bcc @none
        cmp #'9'+1
        bcs @none
@ok:    sty numlen
        tya
        clc
        adc index3
        pha
        lda index3+1
        adc #0
        tay
        pla
        jsr fp_parse
        tya
        beq @none
        clc
        adc numlen
        pha
        lda sign
        beq @pos
        jsr fp_neg
@pos:   pla
        tay
        rts
@none:  ldy #0
        rts

; ---------------------------------------------------------------- functions
; A = the function token; each handler reads its own arguments.
function:
        sec
        sbc #tk_sgn
        asl
        tax
        lda fntab+1,x
        pha
        lda fntab,x
        pha
        jmp chrget

; (numeric expression)
parnum: jsr chkopn
        jsr frmnum
        jmp chkcls

; (anything)
parany: jsr chkopn
        jsr frmevl
        jmp chkcls

f_sgn:  jsr parnum
        jmp fp_sgn
f_int:  jsr parnum
        jmp fp_int
f_abs:  jsr parnum
        jmp fp_abs
f_usr:  jsr parnum
        jsr usrvec
        lda #0
        sta valtyp
        rts
f_fre:  jsr parany
        bit valtyp
        bpl @n
        jsr str_pop
@n:     jsr garbage_collect
        lda fretop
        sec
        sbc strend
        pha
        lda fretop+1
        sbc strend+1
        tay
        pla
        ldx #0
        stx valtyp
        jmp fp_from_u16
f_pos:  jsr parany
        bit valtyp
        bpl @n
        jsr str_pop
@n:     lda #0
        sta valtyp
        lda column
        jmp fp_from_u8
f_sqr:  jsr parnum
        jmp fp_sqr
f_rnd:  jsr parnum
        jmp fp_rnd
f_log:  jsr parnum
        jmp fp_log
f_exp:  jsr parnum
        jmp fp_exp
f_cos:  jsr parnum
        jmp fp_cos
f_sin:  jsr parnum
        jmp fp_sin
f_tan:  jsr parnum
        jmp fp_tan
f_atn:  jsr parnum
        jmp fp_atn
f_peek: jsr parnum
        jsr fp_to_u16
        sta index1
        sty index1+1
        ldy #0
        lda (index1),y
        jmp fp_from_u8
f_deek: jsr parnum
        jsr fp_to_u16
        sta index1
        sty index1+1
        ldy #0
        lda (index1),y
        pha
        iny
        lda (index1),y
        tay
        pla
        jmp fp_from_u16

; BITTST(addr, bit)
f_bittst:
        jsr chkopn
        jsr getadr
        lda hexval
        pha
        lda hexval+1
        pha
        jsr chkcom
        jsr getbyte_ac
        jsr chkcls
        pla
        sta index1+1
        pla
        sta index1
        jsr bitmask             ; A = 1 << X
        ldy #0
        and (index1),y
        jmp fac_from_bool

; A := 1 << X (X = 0-7, else Illegal quantity).
bitmask:
        cpx #8
        bcs @bad
        lda #1
@l:     dex
        bmi @r
        asl
        bne @l
@r:     rts
@bad:   jmp err_illegal_qty
.export bitmask

; MAX(a, b) and MIN(a, b)
f_max:  lda #1
        .byte $2C
f_min:  lda #$FF
        pha
        jsr chkopn
        jsr frmnum
@more:  PUSHFAC
        jsr chkcom
        jsr frmnum
        POPARG
        jsr fp_cmp              ; ARG (earlier) ? FAC (new)
        tsx
        cmp $0101,x
        bne @keep
        jsr fp_arg_to_fac       ; the earlier one wins
@keep:  jsr chrgot
        cmp #','
        beq @more
        pla
        jmp chkcls

; FN name(expression)
fn_call:
        jsr chrget
        jsr fn_lookup           ; index1 = the FN's value bytes
        lda index1
        pha
        lda index1+1
        pha
        jsr parnum
        pla
        sta index1+1
        pla
        sta index1
        ; index1: text (2), parameter variable (2)
        ldy #2
        lda (index1),y
        sta fnparm
        iny
        lda (index1),y
        sta fnparm+1
        ldy #0
        lda (index1),y
        sta index2
        iny
        lda (index1),y
        sta index2+1
        ; keep the parameter's value and the text pointer
        ldy #4
@sv:    lda (fnparm),y
        pha
        dey
        bpl @sv
        lda fnparm
        pha
        lda fnparm+1
        pha
        lda txtptr
        pha
        lda txtptr+1
        pha
        ldx fnparm
        ldy fnparm+1
        jsr fp_store_fac
        lda index2
        sta txtptr
        lda index2+1
        sta txtptr+1
        jsr chrgot
        jsr frmnum
        pla
        sta txtptr+1
        pla
        sta txtptr
        pla
        sta fnparm+1
        pla
        sta fnparm
        ldy #0
@rs:    pla
        sta (fnparm),y
        iny
        cpy #5
        bne @rs
        jmp chrgot

.rodata
relbit: .byte 1, 2, 4
fntab:  .word f_sgn-1, f_int-1, f_abs-1, f_usr-1, f_fre-1, f_pos-1
        .word f_sqr-1, f_rnd-1, f_log-1, f_exp-1, f_cos-1, f_sin-1
        .word f_tan-1, f_atn-1, f_peek-1, f_deek-1
        .word f_len-1, f_strs-1, f_val-1, f_asc-1, f_ucase-1, f_lcase-1
        .word f_chrs-1, f_hexs-1, f_bins-1
        .word f_bittst-1, f_max-1, f_min-1, f_lefts-1, f_rights-1, f_mids-1
.global f_len, f_strs, f_val, f_asc, f_ucase, f_lcase, f_chrs, f_hexs
.global f_bins, f_lefts, f_rights, f_mids, mul10, hexdigit, chrget_raw
.export eval_primary
