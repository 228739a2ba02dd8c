; Floating-point package: decimal text to number and number to text.

.include "float.inc"

.import err_overflow
.import fp_round, fp_set_zero, fp_normalize, fp_swap, fp_mul_x, fp_div_x
.import fp_load_arg_tab, fp_pow10_tab
.export fp_fac_int32

.segment "CODE"

; ---------------------------------------------------------------- parsing

; flags while parsing
PF_POINT = $80
PF_DIGIT = $40
PF_FULL  = $01

; FAC := the number at A/Y; Y := characters read (0: no number, FAC = 0)
fp_parse:
        sta FP_PTR
        sty FP_PTR+1
        lda #0
        sta FAC_M1
        sta FAC_M2
        sta FAC_M3
        sta FAC_M4
        sta FAC_SIGN
        sta FAC_EXT
        sta FP_DEXP
        sta FP_FLAGS
        sta FP_T1               ; first digit dropped
        tay
@next:  lda (FP_PTR),y
        eor #'0'
        cmp #10
        bcs @nodig
        sta FP_T0
        lda FP_FLAGS
        ora #PF_DIGIT
        sta FP_FLAGS
        lsr a
        bcc :+
        jmp @drop
:       lda FAC_M1
        ora FAC_M2
        ora FAC_M3
        bne @wide
        lda FAC_M4
        bne @mid
        lda FAC_EXT
        cmp #25
        bcs @mid
        asl a                   ; below 25: 8-bit arithmetic
        asl a
        adc FAC_EXT
        asl a
        adc FP_T0
        sta FAC_EXT
        jmp @took
@mid:   lda FAC_M4              ; below $1900: 16-bit arithmetic
        cmp #$19
        bcs @wide
        asl FAC_EXT
        rol FAC_M4
        lda FAC_M4
        sta FP_W4
        lda FAC_EXT
        asl FAC_EXT
        rol FAC_M4
        asl FAC_EXT
        rol FAC_M4
        adc FAC_EXT
        sta FAC_EXT
        lda FAC_M4
        adc FP_W4
        sta FAC_M4
        lda FAC_EXT
        adc FP_T0
        sta FAC_EXT
        bcc @took
        inc FAC_M4
@took:  bit FP_FLAGS
        bpl @adv
        lda FP_DEXP             ; a fraction digit
        cmp #$88
        beq @adv
        dec FP_DEXP
@adv:   iny
        jmp @next
@nodig: cmp #'.' ^ '0'
        bne @tomant
        lda FP_FLAGS            ; the point
        bmi @tomant
        ora #PF_POINT
        sta FP_FLAGS
        iny
        jmp @next
@tomant:
        jmp @mant
@wide:  lda FAC_M1              ; room for one more digit below $1999999999?
        cmp #$19
        bcc @mul10
        bne @full
        lda FAC_M2
        cmp #$99
        bcc @mul10
        bne @full
        lda FAC_M3
        cmp #$99
        bcc @mul10
        bne @full
        lda FAC_M4
        cmp #$99
        bcc @mul10
        bne @full
        lda FAC_EXT
        cmp #$99
        bcc @mul10
@full:  lda FP_FLAGS
        ora #PF_FULL
        sta FP_FLAGS
        lda FP_T0
        sta FP_T1
@drop:  bit FP_FLAGS
        bmi @adv
        lda FP_DEXP             ; a dropped whole digit
        cmp #120
        beq @adv
        inc FP_DEXP
        jmp @adv
@mul10: asl FAC_EXT              ; I := I * 10 + digit
        rol FAC_M4
        rol FAC_M3
        rol FAC_M2
        rol FAC_M1
        lda FAC_EXT
        sta FP_W5
        lda FAC_M4
        sta FP_W4
        lda FAC_M3
        sta FP_W3
        lda FAC_M2
        sta FP_W2
        lda FAC_M1
        sta FP_W1
        ldx #2
:       asl FAC_EXT
        rol FAC_M4
        rol FAC_M3
        rol FAC_M2
        rol FAC_M1
        dex
        bne :-
        lda FAC_EXT
        adc FP_W5               ; carry is clear: no overflow above
        sta FAC_EXT
        lda FAC_M4
        adc FP_W4
        sta FAC_M4
        lda FAC_M3
        adc FP_W3
        sta FAC_M3
        lda FAC_M2
        adc FP_W2
        sta FAC_M2
        lda FAC_M1
        adc FP_W1
        sta FAC_M1
        lda FAC_EXT
        adc FP_T0
        sta FAC_EXT
        bcc :+
        inc FAC_M4
        bne :+
        inc FAC_M3
        bne :+
        inc FAC_M2
        bne :+
        inc FAC_M1
:       jmp @took

@mant:  bit FP_FLAGS            ; end of the mantissa at Y
        bvs :+
        ldy #0                  ; no digits: no number
        jmp fp_set_zero
:       sty FP_T2
        lda #0
        sta FP_K
        lda (FP_PTR),y
        cmp #'E'
        beq @exp
        cmp #'e'
        bne @value
@exp:   iny
        ldx #0
        lda (FP_PTR),y
        cmp #'+'
        beq @esgn
        cmp #'-'
        bne @edig
        ldx #$80
@esgn:  iny
        lda (FP_PTR),y
@edig:  eor #'0'
        cmp #10
        bcs @value              ; no exponent digits: the E is not ours
        stx FP_FLAGS
        sta FP_K
@elp:   iny
        lda (FP_PTR),y
        eor #'0'
        cmp #10
        bcs @edone
        sta FP_T0
        lda FP_K
        cmp #25
        bcs @esat
        asl a
        asl a
        adc FP_K
        asl a
        adc FP_T0
        sta FP_K
        bcc @elp
@esat:  lda #100
        sta FP_K
        bne @elp
@edone: sty FP_T2
        bit FP_FLAGS
        bpl @value
        lda #0
        sec
        sbc FP_K
        sta FP_K
@value: ; FP_K := DEXP + exponent, kept within -100..100
        lda FP_K
        clc
        adc FP_DEXP
        bvc @inr
        lda FP_DEXP
        bpl :+
        lda #$9C                ; -100
        bne @inr
:       lda #100
@inr:   tax
        bpl @pos
        cmp #$9C
        bcs @st
        lda #$9C
        bne @st
@pos:   cmp #101
        bcc @st
        lda #100
@st:    sta FP_K
        lda FP_T1               ; round on the first dropped digit
        cmp #5
        bcc :+
        inc FAC_EXT
        bne :+
        inc FAC_M4
        bne :+
        inc FAC_M3
        bne :+
        inc FAC_M2
        bne :+
        inc FAC_M1
:       lda #168
        sta FAC_EXP
        jsr fp_normalize
        lda FAC_EXP
        beq @done
        lda #1                  ; divisions: the rounding bit is enough
        sta FP_DIVX
        lda FP_K
        jsr fp_scale10
        jsr fp_round
@done:  ldy FP_T2
        rts

; FAC := FAC * 10^A (A = -100..100), extension byte not rounded; a single
; division leaves FP_DIVX (1 or 8) bits in the extension
fp_scale10:
        tax
        beq @ret
        bmi @neg
        stx FP_DEXP
@pos:   lda FP_DEXP
        cmp #14
        bcc @last
        sbc #13
        sta FP_DEXP
        lda #13
        jsr mul_p10x
        jmp @pos
@last:  jmp mul_p10x
@ret:   rts
@neg:   txa
        eor #$FF
        clc
        adc #1
        cmp #14
        bcc div_p10x            ; 10^-1 .. 10^-13: one division
        cmp #31
        bcs @far
        ldx #0                  ; x * 10^-16 * 10^(16-m) or x * 10^-30 * 10^(30-m)
        cmp #17
        bcc :+
        ldx #6
:       eor #$FF
        sec
        adc neg_exp,x
        sta FP_DEXP
        jsr mul_negpow
        lda FP_DEXP
        bne mul_p10x
        rts
@far:   sbc #30                 ; x * 10^-30, then divisions
        sta FP_DEXP
        lda #8
        sta FP_DIVX
        ldx #6
        jsr mul_negpow
@flp:   lda FP_DEXP
        cmp #14
        bcc div_p10x
        sbc #13
        sta FP_DEXP
        lda #13
        jsr div_p10x
        jmp @flp

; FAC := FAC * constant X of neg_pow (X = 0 or 6), not rounded
mul_negpow:
        stx FP_T1
        jsr fp_fac_to_arg
        ldx FP_T1
        ldy #0
:       lda neg_pow,x
        sta FAC_EXP,y
        inx
        iny
        cpy #5
        bne :-
        lda neg_pow,x
        sta FAC_EXT
        lda #0
        sta FAC_SIGN
        jmp fp_mul_x

; FAC := FAC / 10^A (A = 0-13), not rounded; uses FAC's extension byte;
; FP_DIVX quotient bits in the extension
div_p10x:
        tax
        lda FAC_EXT
        sta FP_AX
        lda #<fp_pow10_tab
        ldy #>fp_pow10_tab
        jsr fp_load_arg_tab
        jsr fp_swap
        jmp fp_div_x

; FAC := FAC * 10^A (A = 0-13), not rounded
mul_p10x:
        tax
        lda #<fp_pow10_tab
        ldy #>fp_pow10_tab
        jsr fp_load_arg_tab
        jmp fp_mul_x

; ---------------------------------------------------------------- formatting

; W1-W4 := whole part of FAC (exponent 129-160, sign ignored), W5 := the next
; 8 bits, FP_STK := nonzero when bits below those are set
fp_fac_int32:
        lda FAC_M1
        sta FP_W1
        lda FAC_M2
        sta FP_W2
        lda FAC_M3
        sta FP_W3
        lda FAC_M4
        sta FP_W4
        lda FAC_EXT
        sta FP_W5
        lda #0
        sta FP_STK
        lda #160
        sec
        sbc FAC_EXP
        tax
@bytes: cpx #8
        bcc @bits
        lda FP_W5
        ora FP_STK
        sta FP_STK
        lda FP_W4
        sta FP_W5
        lda FP_W3
        sta FP_W4
        lda FP_W2
        sta FP_W3
        lda FP_W1
        sta FP_W2
        lda #0
        sta FP_W1
        txa
        sbc #8
        tax
        bcs @bytes
@bits:  txa
        beq @ret
@bitlp: lsr FP_W1
        ror FP_W2
        ror FP_W3
        ror FP_W4
        ror FP_W5
        bcc :+
        lda #1
        sta FP_STK
:       dex
        bne @bitlp
@ret:   rts

; restore FAC from FP_SAVE, positive
fmt_restore:
        ldx #4
:       lda FP_SAVE,x
        sta FAC_EXP,x
        dex
        bpl :-
        inx
        stx FAC_SIGN
        stx FAC_EXT
        rts

; fp_text := FAC as text (FAC kept, ARG destroyed); A/Y := fp_text
fp_format:
        jsr fp_round
        ldx #5
:       lda FAC_EXP,x
        sta FP_SAVE,x
        dex
        bpl :-
        lda FAC_EXP
        bne @nz
        lda #' '
        sta fp_text
        lda #'0'
        sta fp_text+1
        lda #0
        sta fp_text+2
        beq @ret
@nz:    lda #' '
        ldx FAC_SIGN
        bpl :+
        lda #'-'
:       sta fp_text
        lda #0
        sta FAC_SIGN
        sta FP_K
        lda FAC_EXP             ; whole numbers below 2^30 directly
        cmp #159
        bcs @gen
        cmp #129
        bcc @gen
        jsr fp_fac_int32
        lda FP_W5
        ora FP_STK
        bne @gen
        lda FP_W1               ; and below 10^9
        cmp #$3B
        bcc @digits
        bne @gen
        lda FP_W2
        cmp #$9A
        bcc @digits
        bne @gen
        lda FP_W3
        cmp #$CA
        bcc @digits
@gen:   jsr fmt_scaled
@digits:
        jsr fmt_digits
        jsr fmt_emit
        ldx #5
:       lda FP_SAVE,x
        sta FAC_EXP,x
        dex
        bpl :-
        inx
        stx FAC_EXT
@ret:   lda #<fp_text
        ldy #>fp_text
        rts

; W1-W4 := FAC * 10^FP_K rounded to a whole number 10^8 <= N < 10^9
fmt_scaled:
        ; estimate the decimal exponent: 77/256 * log2 (FAC)
        lda FAC_EXP
        sec
        sbc #129
        sta FP_T1               ; x, low byte
        lda #0
        sbc #0
        sta FP_T2               ; x, high byte
        lda FP_T1
        sta FP_W1
        lda FP_T2
        sta FP_W2               ; v = x
        ldx #2
        jsr @shadd              ; v += 4x
        ldx #1
        jsr @shadd              ; v += 8x
        ldx #3
        jsr @shadd              ; v += 64x
        lda FAC_M1              ; + 0.6 * fraction of the mantissa
        and #$7F
        lsr a
        sta FP_T0
        lsr a
        lsr a
        lsr a
        tax
        lsr a
        sta FP_W3
        txa
        adc FP_W3
        adc FP_T0
        clc
        adc FP_W1
        lda FP_W2
        adc #0                  ; A = floor(v / 256) = estimate
        eor #$FF
        sec
        adc #8
        sta FP_K                ; k = 8 - estimate
        lda #4
        sta FP_FLAGS            ; tries left
@try:   jsr fmt_restore
        lda #8
        sta FP_DIVX
        lda FP_K
        jsr fp_scale10
@conv:  dec FP_FLAGS
        beq @round              ; give up adjusting
        lda FAC_EXP
        cmp #155
        bcc @more               ; below 2^26: too small
        cmp #159
        bcs @less               ; 2^30 or more: too large
@round: jsr fp_fac_int32
        lda FP_W1               ; whole part below 10^8 = $05F5E100?
        cmp #$05
        bne :+
        lda FP_W2
        cmp #$F5
        bne :+
        lda FP_W3
        cmp #$E1
:       bcc @more
        lda FP_W5               ; round to nearest
        bpl :+
        inc FP_W4
        bne :+
        inc FP_W3
        bne :+
        inc FP_W2
        bne :+
        inc FP_W1
:       lda FP_W1               ; compare with 10^9 = $3B9ACA00
        cmp #$3B
        bne :+
        lda FP_W2
        cmp #$9A
        bne :+
        lda FP_W3
        cmp #$CA
        bne :+
        lda FP_W4
        cmp #$00
        bne @less               ; above 10^9
        lda #$05                ; exactly 10^9: 10^8 with one less
        sta FP_W1
        lda #$F5
        sta FP_W2
        lda #$E1
        sta FP_W3
        dec FP_K
        rts
:       bcs @less
        rts
@more:  inc FP_K
        jmp @try
@less:  dec FP_K
        jmp @try

; v (W1/W2) += (x (T1/T2) shifted left X times), keeping x shifted
@shadd: asl FP_T1
        rol FP_T2
        dex
        bne @shadd
        lda FP_W1
        clc
        adc FP_T1
        sta FP_W1
        lda FP_W2
        adc FP_T2
        sta FP_W2
        rts

; FP_DIGITS := the 9 decimal digits of W1-W4 (below 10^9)
fmt_digits:
        ldx #0
@dig:   ldy #0
@sub:   lda FP_W4
        sec
        sbc dec_b0,x
        sta FP_T0
        lda FP_W3
        sbc dec_b1,x
        sta FP_T1
        lda FP_W2
        sbc dec_b2,x
        sta FP_T2
        lda FP_W1
        sbc dec_b3,x
        bcc @put
        sta FP_W1
        lda FP_T2
        sta FP_W2
        lda FP_T1
        sta FP_W3
        lda FP_T0
        sta FP_W4
        iny
        bne @sub
@put:   tya
        sta FP_DIGITS,x
        inx
        cpx #8
        bne @dig
        lda FP_W4
        sta FP_DIGITS+8
        rts

; fp_text+1... := the digits with FP_K as scale
fmt_emit:
        ldx #0                  ; first significant digit
:       lda FP_DIGITS,x
        bne :+
        inx
        bne :-
:       stx FP_T1
        ldx #9                  ; one after the last significant digit
:       lda FP_DIGITS-1,x
        bne :+
        dex
        bne :-
:       stx FP_T2
        lda #8                  ; decimal exponent = 8 - k - first
        sec
        sbc FP_K
        sec
        sbc FP_T1
        sta FP_K
        ldy #1
        clc
        adc #2
        cmp #11
        bcs @sci
        lda FP_K
        bpl @whole
        lda #'.'                ; .01 to below 1
        sta fp_text,y
        iny
        lda FP_K
        cmp #$FE
        bne :+
        lda #'0'
        sta fp_text,y
        iny
:       ldx FP_T1
        jmp @frac
@whole: ldx FP_T1
:       lda FP_DIGITS,x
        ora #'0'
        sta fp_text,y
        iny
        inx
        dec FP_K
        bpl :-
        cpx FP_T2
        bcs @end
        lda #'.'
        sta fp_text,y
        iny
@frac:  lda FP_DIGITS,x
        ora #'0'
        sta fp_text,y
        iny
        inx
        cpx FP_T2
        bcc @frac
@end:   lda #0
        sta fp_text,y
        rts
@sci:   ldx FP_T1
        lda FP_DIGITS,x
        ora #'0'
        sta fp_text,y
        iny
        inx
        cpx FP_T2
        bcs :+
        lda #'.'
        sta fp_text,y
        iny
        jsr @frac1
:       lda #'E'
        sta fp_text,y
        iny
        lda FP_K
        bpl :+
        eor #$FF
        clc
        adc #1
        sta FP_K
        lda #'-'
        .byte $2C               ; skip the next load
:       lda #'+'
        sta fp_text,y
        iny
        ldx #'0'
        lda FP_K
:       cmp #10
        bcc :+
        sbc #10
        inx
        bne :-
:       pha
        txa
        sta fp_text,y
        iny
        pla
        ora #'0'
        sta fp_text,y
        iny
        bne @end
@frac1: lda FP_DIGITS,x
        ora #'0'
        sta fp_text,y
        iny
        inx
        cpx FP_T2
        bcc @frac1
        rts

.segment "RODATA"

neg_exp:                        ; powers of the constants below
        .byte 16,0,0,0,0,0,30
neg_pow:                        ; 10^-16 and 10^-30 with a 40-bit mantissa
        .byte $4B,$E6,$95,$94,$BE,$C4
        .byte $1D,$A2,$42,$5F,$F7,$5E

dec_b0: .byte <100000000, <10000000, <1000000, <100000, <10000, <1000, <100, <10
dec_b1: .byte >100000000, >10000000, >1000000, >100000, >10000, >1000, >100, >10
dec_b2: .byte ^100000000, ^10000000, ^1000000, ^100000, ^10000, ^1000, ^100, ^10
dec_b3: .byte <(100000000 >> 24), <(10000000 >> 24), <(1000000 >> 24), <(100000 >> 24)
        .byte <(10000 >> 24), <(1000 >> 24), <(100 >> 24), <(10 >> 24)
