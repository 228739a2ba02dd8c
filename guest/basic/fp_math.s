; Floating-point package: SQR, EXP, LOG, SIN, COS, TAN, ATN, power and RND.
; Polynomial coefficients are fitted by our own script (Chebyshev fits).
;
; Sequences of loads, stores and operations are written as byte code run by
; fp_run: JSR fp_run is followed by the bytes, ended by BC_END.

.include "float.inc"

.import err_overflow, err_divzero, err_illegal_qty
.import fp_round, fp_set_zero, fp_normalize, fp_finish_exp, fp_fac_int32
.import fp_add_x, fp_mul_x

; byte code: operation + operand
LF     = $00                    ; FAC := object
LA     = $20                    ; ARG := object
ST     = $40                    ; object := FAC
CL     = $60                    ; call routine
BC_END = $FF

; objects: the temporaries, then the constants
T1 = 0
T2 = 1
T3 = 2
T4 = 3
T5 = 4
K_HALF     = 5
K_ONE      = 6
K_INV_LN2  = 7
K_LN2      = 8
K_LN2_HI   = 9
K_LN2_LO   = 10
K_TWO_PI   = 11
K_PI2_1    = 12
K_PI2_2    = 13
K_PI2_3    = 14
K_PI_2     = 15
K_PI_6     = 16
K_SQRT3    = 17
K_TAN15    = 18

; routines
C_ADD  = CL + 0
C_SUB  = CL + 1
C_MUL  = CL + 2
C_DIV  = CL + 3
C_INT  = CL + 4
C_TOARG = CL + 5
C_PSIN = CL + 6
C_PCOS = CL + 7
C_PLOG = CL + 8
C_PATN = CL + 9
C_PEXP = CL + 10

.segment "CODE"

; ---------------------------------------------------------------- byte code

fp_run:
        pla
        sta FP_PC
        pla
        sta FP_PC+1
@next:  inc FP_PC
        bne :+
        inc FP_PC+1
:       ldy #0
        lda (FP_PC),y
        cmp #BC_END
        beq @end
        cmp #CL
        bcs @call
        tax
        and #$1F
        cmp #5
        bcc @tmp
        sbc #5
        sta FP_T0
        asl a
        asl a
        adc FP_T0
        adc #<fp_consts
        pha
        lda #0
        adc #>fp_consts
        bne @addr
@tmp:   sta FP_T0
        asl a
        asl a
        adc FP_T0
        adc #<FP_TMP1
        pha
        lda #0
        adc #>FP_TMP1
@addr:  tay
        pla
        cpx #LA
        bcs :+
        jsr fp_load_fac
        jmp @next
:       cpx #ST
        bcs :+
        jsr fp_load_arg
        jmp @next
:       tax
        jsr fp_store_fac
        jmp @next
@call:  and #$1F
        asl a
        tax
        lda FP_PC+1
        pha
        lda FP_PC
        pha
        jsr @go
        pla
        sta FP_PC
        pla
        sta FP_PC+1
        jmp @next
@go:    lda run_calls+1,x
        pha
        lda run_calls,x
        pha
        rts
@end:   lda FP_PC+1
        pha
        lda FP_PC
        pha
        rts

; ---------------------------------------------------------------- polynomials

; FAC := P(FAC); A/Y: count of coefficients, then the coefficients from the
; highest power down
fp_poly:
        sta FP_T1
        sty FP_T2
        ldx #<FP_TMP4
        ldy #>FP_TMP4
        jsr fp_store_fac
        ldy #0
        lda (FP_T1),y
        sta FP_K
        inc FP_T1
        bne :+
        inc FP_T2
:       lda FP_T1
        ldy FP_T2
        jsr fp_load_fac
        dec FP_K
@term:  lda #<FP_TMP4
        ldy #>FP_TMP4
        jsr fp_load_arg
        jsr fp_mul
        lda FP_T1
        clc
        adc #5
        sta FP_T1
        bcc :+
        inc FP_T2
:       ldy FP_T2
        jsr fp_load_arg
        jsr fp_add
        dec FP_K
        bne @term
        rts

; FAC := FAC * P(FAC^2), table at A/Y
fp_poly_odd:
        pha
        tya
        pha
        ldx #<FP_TMP3
        ldy #>FP_TMP3
        jsr fp_store_fac
        jsr fp_fac_to_arg
        jsr fp_mul
        pla
        tay
        pla
        jsr fp_poly
        lda #<FP_TMP3
        ldy #>FP_TMP3
        jsr fp_load_arg
        jmp fp_mul

poly_sin:
        lda #<t_sin
        ldy #>t_sin
        jmp fp_poly_odd
poly_log:
        lda #<t_log
        ldy #>t_log
        jmp fp_poly_odd
poly_atn:
        lda #<t_atn
        ldy #>t_atn
        jmp fp_poly_odd
poly_exp:
        lda #<t_exp
        ldy #>t_exp
        jmp fp_poly
poly_cos:                       ; cos r = C(r^2)
        jsr fp_fac_to_arg
        jsr fp_mul
        lda #<t_cos
        ldy #>t_cos
        jmp fp_poly

; ---------------------------------------------------------------- SQR

; digit-by-digit square root of the mantissa, rounded to nearest
; remainder R: ARG_EXP (top), ARG_M1-ARG_M4; S = 4 * root so far: W1 (top)-W5
fp_sqr:
        lda FAC_EXP
        bne :+
        rts
:       lda FAC_SIGN
        bpl :+
        jmp err_illegal_qty
:       jsr fp_round
        lda #0
        ldx #4
:       sta ARG_EXP,x
        sta FP_W1,x
        dex
        bpl :-
        lda FAC_EXP
        lsr a                   ; carry: the exponent is odd
        php
        lda FAC_EXP
        clc
        adc #1
        ror a
        clc
        adc #64
        sta FP_EXPL
        ldx #17
        plp
        bcc @loop1
        asl FAC_M4              ; odd: the first pair is 0, 1: root 1, rest 0
        rol FAC_M3
        rol FAC_M2
        rol FAC_M1
        lda #4
        sta FP_W5
        dex
@loop1: stx FP_K
        ldx #16
@p1:    ldy #2
:       asl FAC_M4
        rol FAC_M3
        rol FAC_M2
        rol FAC_M1
        rol ARG_M4
        rol ARG_M3
        rol ARG_M2
        rol ARG_M1
        rol ARG_EXP
        dey
        bne :-
        jsr sqr_step
        dex
        bne @p1
        ldx FP_K
@p2:    ldy #2
:       asl ARG_M4
        rol ARG_M3
        rol ARG_M2
        rol ARG_M1
        rol ARG_EXP
        dey
        bne :-
        jsr sqr_step
        dex
        bne @p2
        ldx #3                  ; root (33 bits) = S / 4: mantissa S / 8
:       lsr FP_W1
        ror FP_W2
        ror FP_W3
        ror FP_W4
        ror FP_W5
        dex
        bne :-
        lda #0
        ror a
        sta FAC_EXT
        ldx #3
:       lda FP_W2,x
        sta FAC_M1,x
        dex
        bpl :-
        lda FP_EXPL
        sta FAC_EXP
        jmp fp_round

; one root bit: if R >= S + 1 then R -= S + 1, S = 2S + 4 else S = 2S
sqr_step:
        clc
        lda ARG_M4
        sbc FP_W5
        sta FP_T0
        lda ARG_M3
        sbc FP_W4
        sta FP_T1
        lda ARG_M2
        sbc FP_W3
        sta FP_T2
        lda ARG_M1
        sbc FP_W2
        tay
        lda ARG_EXP
        sbc FP_W1
        php
        bcc :+
        sta ARG_EXP
        sty ARG_M1
        lda FP_T2
        sta ARG_M2
        lda FP_T1
        sta ARG_M3
        lda FP_T0
        sta ARG_M4
:       asl FP_W5
        rol FP_W4
        rol FP_W3
        rol FP_W2
        rol FP_W1
        plp
        bcc :+
        lda FP_W5
        ora #4
        sta FP_W5
:       rts

; ---------------------------------------------------------------- EXP, LOG

; e^x = 2^n * e^r, n = round(x / ln 2), r = x - n * ln 2
fp_exp:
        lda FAC_EXP
        bne :+
        jsr fp_run
        .byte LF+K_ONE, BC_END
        rts
:       cmp #136
        bcc @ok                 ; |x| < 128
        lda FAC_SIGN
        bpl :+
        jmp fp_set_zero
:       jmp err_overflow
@ok:    jsr fp_run
        .byte ST+T1, LA+K_INV_LN2, C_MUL, LA+K_HALF, C_ADD, C_INT, ST+T2, BC_END
        jsr fp_to_s16
        sta FP_MISC
        sty FP_MISC+1
        jsr fp_run              ; n * LN2_HI is exact
        .byte LF+T2, LA+K_LN2_HI, C_MUL, LA+T1, C_SUB, ST+T3
        .byte LF+T2, LA+K_LN2_LO, C_MUL, LA+T3, C_SUB, C_PEXP, BC_END
add_exp:                        ; FAC := FAC * 2^(FP_MISC, FP_MISC+1)
        lda FAC_EXP
        clc
        adc FP_MISC
        sta FP_EXPL
        lda #0
        adc FP_MISC+1
        sta FP_EXPH
        jmp fp_finish_exp

; ln x = s * ln 2 + ln m
fp_log:
        jsr log_core
        jsr fp_run
        .byte ST+T2, BC_END
        jsr from_misc
        jsr fp_run              ; s * LN2_HI is exact
        .byte ST+T1, LA+K_LN2_LO, C_MUL, LA+T2, C_ADD, ST+T2
        .byte LF+T1, LA+K_LN2_HI, C_MUL, LA+T2, C_ADD, BC_END
        rts

; FAC := the signed byte FP_MISC
from_misc:
        lda FP_MISC
        ldy #0
        cmp #$80
        bcc :+
        dey
:       jmp fp_from_s16

; FAC := ln m, FP_MISC := s for FAC = m * 2^s, m in [sqrt(1/2), sqrt(2));
; ln m = 2 atanh (u), u = (m - 1) / (m + 1); error when FAC <= 0
log_core:
        lda FAC_EXP
        beq @bad
        lda FAC_SIGN
        bpl :+
@bad:   jmp err_illegal_qty
:       jsr fp_round
        lda FAC_EXP
        sec
        sbc #128
        sta FP_MISC
        lda #128
        sta FAC_EXP
        lda FAC_M1              ; below sqrt(1/2) = $B504F334?
        cmp #$B5
        bne :+
        lda FAC_M2
        cmp #$04
        bne :+
        lda FAC_M3
        cmp #$F3
        bne :+
        lda FAC_M4
        cmp #$34
:       bcs :+
        inc FAC_EXP
        dec FP_MISC
:       jsr fp_run              ; m - 1 is exact
        .byte ST+T1, LF+K_ONE, LA+T1, C_SUB, ST+T2, LF+K_ONE, LA+T1, C_ADD
        .byte LA+T2, C_DIV, C_PLOG, BC_END
        lda FAC_EXP
        beq :+
        inc FAC_EXP             ; times 2
:       rts

; ---------------------------------------------------------------- SIN, COS, TAN

; FAC := |FAC| - q * pi/2 with q = round(|FAC| * 2/pi); FP_MISC+2 := q mod 4
trig_reduce:
        lda #0
        sta FAC_SIGN
        sta FP_MISC+2
        lda FAC_EXP
        cmp #$80
        bcs :+
        rts                     ; below 1/2: q = 0
:       jsr fp_run
        .byte ST+T1, LA+K_TWO_PI, C_MUL, LA+K_HALF, C_ADD, C_INT, BC_END
        lda FAC_EXP
        bne :+
        jsr fp_run              ; q = 0
        .byte LF+T1, BC_END
        rts
:       cmp #161
        bcs :+                  ; q huge: a multiple of 4
        jsr fp_fac_int32
        lda FP_W4
        and #3
        sta FP_MISC+2
:       jsr fp_run              ; the differences keep 40 bits
        .byte ST+T2, LA+K_PI2_1, BC_END
        jsr fp_mul_x            ; q * PI2_1: exact below 2^20
        jsr fp_neg
        jsr fp_run
        .byte LA+T1, BC_END
        jsr fp_add_x
        jsr @keep
        jsr fp_run
        .byte LF+T2, LA+K_PI2_2, C_MUL, BC_END
        jsr @sub
        jsr @keep
        jsr fp_run
        .byte LF+T2, LA+K_PI2_3, C_MUL, BC_END
        jsr @sub
        jmp fp_round
@keep:  ldx #6
:       lda FAC_EXP,x
        sta FP_DIGITS,x
        dex
        bpl :-
        rts
@sub:   jsr fp_neg              ; FAC := the kept 40-bit value - FAC
        jsr fp_fac_to_arg
        ldx #6
:       lda FP_DIGITS,x
        sta FAC_EXP,x
        dex
        bpl :-
        jmp fp_add_x

fp_cos:
        lda #0
        sta FP_MISC+3
        jsr trig_reduce
        inc FP_MISC+2
        jmp sin_quad

fp_sin:
        lda FAC_SIGN
        sta FP_MISC+3
        jsr trig_reduce
sin_quad:                       ; FAC = r, FP_MISC+2 = quadrant, FP_MISC+3 = sign
        lda FP_MISC+2
        and #2
        beq :+
        jsr flip_sign
:       lda FP_MISC+2
        lsr a
        bcs @cos
        jsr poly_sin
        jmp set_sign
@cos:   jsr poly_cos
set_sign:                       ; FAC := FAC with its sign flipped by FP_MISC+3
        lda FAC_EXP
        beq :+
        lda FAC_SIGN
        eor FP_MISC+3
        and #$80
        sta FAC_SIGN
:       rts
flip_sign:
        lda FP_MISC+3
        eor #$80
        sta FP_MISC+3
        rts

fp_tan:
        lda FAC_SIGN
        sta FP_MISC+3
        jsr trig_reduce
        jsr fp_run
        .byte ST+T1, C_PSIN, ST+T2, LF+T1, C_PCOS, BC_END
        lda FP_MISC+2
        lsr a
        bcs @odd
        jsr fp_run              ; sin r / cos r
        .byte LA+T2, C_DIV, BC_END
        jmp set_sign
@odd:   jsr fp_run              ; -cos r / sin r
        .byte ST+T3, LF+T2, LA+T3, C_DIV, BC_END
        jsr flip_sign
        jmp set_sign

; ---------------------------------------------------------------- ATN

; atn x = pi/2 - atn (1/x) above 1; atn t = pi/6 + atn ((t sqrt 3 - 1) / (t + sqrt 3))
fp_atn:
        lda FAC_EXP
        bne :+
        rts
:       lda FAC_SIGN
        sta FP_MISC+3
        lda #0
        sta FAC_SIGN
        sta FP_MISC+2
        lda FAC_EXP
        cmp #$81
        bcc @le1
        bne @inv
        lda FAC_M2              ; exactly 1?
        ora FAC_M3
        ora FAC_M4
        bne @inv
        lda FAC_M1
        cmp #$80
        beq @le1
@inv:   jsr fp_run
        .byte LA+K_ONE, C_DIV, BC_END
        inc FP_MISC+2
@le1:   jsr fp_run
        .byte LA+K_TAN15, BC_END
        jsr fp_cmp
        tax
        bpl @poly               ; t <= tan 15 degrees
        jsr fp_run
        .byte ST+T1, LA+K_SQRT3, C_MUL, C_TOARG, LF+K_ONE, C_SUB, ST+T2
        .byte LF+T1, LA+K_SQRT3, C_ADD, LA+T2, C_DIV, BC_END
        lda FP_MISC+2
        ora #2
        sta FP_MISC+2
@poly:  jsr poly_atn
        lda FP_MISC+2
        and #2
        beq :+
        jsr fp_run
        .byte LA+K_PI_6, C_ADD, BC_END
:       lda FP_MISC+2
        lsr a
        bcc :+
        jsr fp_run
        .byte LA+K_PI_2, C_SUB, BC_END
:       jmp set_sign

; ---------------------------------------------------------------- power

; FAC := ARG ^ FAC
fp_pow:
        jsr fp_round
        lda FAC_EXP
        bne :+
        jsr fp_run              ; x^0 = 1
        .byte LF+K_ONE, BC_END
        rts
:       cmp #$82                ; x^2: one product
        bne @notsq
        lda FAC_M1
        cmp #$80
        bne @notsq
        lda FAC_M2
        ora FAC_M3
        ora FAC_M4
        ora FAC_SIGN
        bne @notsq
        jsr fp_arg_to_fac
        jsr fp_fac_to_arg
        jmp fp_mul
@notsq: jsr fp_run
        .byte ST+T5, BC_END     ; y
        lda #0
        sta FP_MISC+3
        lda ARG_EXP
        bne @xnz
        lda FAC_SIGN            ; 0^y
        bpl :+
        jmp err_divzero
:       jmp fp_set_zero
@xnz:   lda FAC_EXP             ; whole y below 127 in size: multiply
        cmp #129
        bcc @gen
        cmp #136
        bcs @gen
        jsr fp_fac_int32
        lda FP_W5
        ora FP_STK
        bne @gen
        lda FP_W4
        sta FP_MISC             ; n
        lda ARG_EXP             ; n * max (|e - 128|, 1) < 127: no overflow
        sec
        sbc #128
        bcs :+
        eor #$FF
        adc #1
:       bne :+
        lda #1
:       jsr @times
        cmp #127
        bcs @gen
        lda FP_MISC             ; up to x^4 the products are as good as it gets
        cmp #5
        bcc @int
        ldx #32                 ; exact when bits of x * n <= 32
        lda ARG_M4
        bne @tz
        ldx #24
        lda ARG_M3
        bne @tz
        ldx #16
        lda ARG_M2
        bne @tz
        ldx #8
        lda ARG_M1
@tz:    lsr a
        bcs :+
        dex
        bne @tz
:       txa
        jsr @times
        cmp #33
        bcs @gen
@int:   jmp pow_int
@gen:   lda ARG_SIGN
        bpl @pos
        lda FAC_EXP             ; negative x: whole y only
        cmp #129
        bcc @bad
        cmp #161
        bcs @even
        jsr fp_fac_int32
        lda FP_W5
        ora FP_STK
        bne @bad
        lda FP_W4
        lsr a
        bcc @even
        jsr flip_sign
@even:  lda #0
        sta ARG_SIGN
@pos:   jmp pow_gen
@bad:   jmp err_illegal_qty
; A := min (A * n, 255) for n = FP_MISC
@times: sta FP_T1
        lda #0
        ldx FP_MISC
:       clc
        adc FP_T1
        bcs :+
        dex
        bne :-
        rts
:       lda #255
        rts

; |x|^y = 2^(y s + y log2 m), x = m * 2^s; y s is exact with 40 bits
pow_gen:
        jsr fp_arg_to_fac
        jsr log_core
        jsr fp_run
        .byte LA+K_INV_LN2, C_MUL, LA+T5, C_MUL, ST+T1, BC_END ; P = y log2 m
        jsr from_misc
        jsr fp_run
        .byte LA+T5, BC_END
        jsr fp_mul_x            ; Q = y s
        lda #0
        sta FP_MISC
        sta FP_MISC+1
        lda FAC_EXP
        beq @q0
        cmp #142
        bcs @huge               ; |Q| >= 2^13: far out of range
        ldx #6
:       lda FAC_EXP,x
        sta FP_DIGITS,x
        dex
        bpl :-
        jsr round_int           ; k = round (Q)
        sta FP_MISC
        sty FP_MISC+1
        lda FAC_SIGN
        eor #$80
        sta FAC_SIGN
        jsr fp_fac_to_arg
        ldx #6
:       lda FP_DIGITS,x
        sta FAC_EXP,x
        dex
        bpl :-
        jsr fp_add_x            ; Q - k, exact
        jsr fp_round
@q0:    jsr fp_run
        .byte LA+T1, C_ADD, BC_END ; T = Q - k + P
        lda FAC_EXP
        cmp #142
        bcs @huge
        jsr fp_run
        .byte ST+T1, BC_END
        jsr round_int           ; k2 = round (T)
        clc
        adc FP_MISC
        sta FP_MISC
        tya
        adc FP_MISC+1
        sta FP_MISC+1
        jsr fp_run              ; 2^(T - k2)
        .byte LA+T1, C_SUB, LA+K_LN2, C_MUL, C_PEXP, BC_END
        jsr add_exp
        jmp set_sign
@huge:  lda FAC_SIGN
        bmi :+
        jmp err_overflow
:       jmp fp_set_zero

; FAC := round (FAC) (below 2^13 in size); A/Y := the same as an integer
round_int:
        lda FAC_SIGN
        pha
        lda #0
        sta FAC_SIGN
        jsr fp_run
        .byte LA+K_HALF, C_ADD, C_INT, BC_END
        pla
        sta FAC_SIGN
        jmp fp_to_s16

; x^n by squaring; n in FP_MISC (1-126), x in ARG, y in FP_TMP5
pow_int:
        jsr fp_arg_to_fac
        jsr fp_run
        .byte ST+T3, BC_END     ; base
        lda #0
        sta FP_MISC+1           ; no result yet
@bit:   lsr FP_MISC
        bcc @sq
        lda FP_MISC+1
        bne :+
        inc FP_MISC+1
        jsr fp_run              ; result := base
        .byte LF+T3, ST+T2, BC_END
        jmp @sq
:       jsr fp_run
        .byte LF+T3, LA+T2, C_MUL, ST+T2, BC_END
@sq:    lda FP_MISC
        beq @done
        jsr fp_run
        .byte LF+T3, C_TOARG, C_MUL, ST+T3, BC_END
        jmp @bit
@done:  jsr fp_run
        .byte LF+T2, BC_END
        lda FP_TMP5+1           ; negative power: reciprocal
        bpl :+
        jsr fp_run
        .byte LA+K_ONE, C_DIV, BC_END
:       rts

; ---------------------------------------------------------------- RND

; xorshift (13, 17, 5) on the 32-bit state FP_SEED (least significant byte first)
fp_rnd:
        lda FAC_EXP
        beq @out                ; RND(0): the last number again
        lda FAC_SIGN
        bpl @next
        lda FAC_M1              ; reseed from the argument
        eor FAC_EXP
        sta FP_SEED+3
        lda FAC_M2
        sta FP_SEED+2
        lda FAC_M3
        sta FP_SEED+1
        lda FAC_M4
        sta FP_SEED
        jsr xorshift
        clc                     ; mix with carries: nearby seeds part ways
        lda FP_SEED
        adc FAC_M1
        sta FP_SEED
        lda FP_SEED+1
        adc FAC_EXP
        sta FP_SEED+1
        lda FP_SEED+2
        adc FAC_M4
        sta FP_SEED+2
        lda FP_SEED+3
        adc FAC_M3
        sta FP_SEED+3
        jsr xorshift
@next:  jsr xorshift
@out:   ldx #3
        ldy #0
:       lda FP_SEED,x
        sta FAC_M1,y
        iny
        dex
        bpl :-
        lda #0
        sta FAC_SIGN
        sta FAC_EXT
        lda #128
        sta FAC_EXP
        jmp fp_normalize

xorshift:
        lda FP_SEED             ; a zero state never leaves 0
        ora FP_SEED+1
        ora FP_SEED+2
        ora FP_SEED+3
        bne :+
        lda #$5A
        sta FP_SEED
        lda #$C3
        sta FP_SEED+2
:       jsr @shl5               ; x ^= x << 13
        lda FP_W1
        eor FP_SEED+1
        sta FP_SEED+1
        lda FP_W2
        eor FP_SEED+2
        sta FP_SEED+2
        lda FP_W3
        eor FP_SEED+3
        sta FP_SEED+3
        lda FP_SEED+3           ; x ^= x >> 17
        lsr a
        sta FP_W2
        lda FP_SEED+2
        ror a
        eor FP_SEED
        sta FP_SEED
        lda FP_W2
        eor FP_SEED+1
        sta FP_SEED+1
        jsr @shl5               ; x ^= x << 5
        ldx #3
:       lda FP_W1,x
        eor FP_SEED,x
        sta FP_SEED,x
        dex
        bpl :-
        rts
@shl5:  ldx #3                  ; W1-W4 := state << 5 (least significant first)
:       lda FP_SEED,x
        sta FP_W1,x
        dex
        bpl :-
        ldx #5
:       asl FP_W1
        rol FP_W2
        rol FP_W3
        rol FP_W4
        dex
        bne :-
        rts

.segment "RODATA"

run_calls:
        .word fp_add-1, fp_sub-1, fp_mul-1, fp_div-1, fp_int-1, fp_fac_to_arg-1
        .word poly_sin-1, poly_cos-1, poly_log-1, poly_atn-1, poly_exp-1

fp_consts:
        .byte $80,$00,$00,$00,$00  ; K_HALF: 0.5
        .byte $81,$00,$00,$00,$00  ; K_ONE: 1
        .byte $81,$38,$AA,$3B,$29  ; K_INV_LN2: 1/ln(2)
        .byte $80,$31,$72,$17,$F8  ; K_LN2: ln(2)
        .byte $80,$31,$72,$18,$00  ; K_LN2_HI: ln(2), 24 bits
        .byte $64,$82,$E3,$08,$65  ; K_LN2_LO: ln(2) - LN2_HI
        .byte $80,$22,$F9,$83,$6E  ; K_TWO_PI: 2/pi
        .byte $81,$49,$0F,$E0,$00  ; K_PI2_1: pi/2, 20 bits
        .byte $6C,$AB,$BB,$D0,$00  ; K_PI2_2: the next 20 bits
        .byte $56,$B9,$EE,$59,$DA  ; K_PI2_3: the rest of pi/2
        .byte $81,$49,$0F,$DA,$A2  ; K_PI_2: pi/2
        .byte $80,$06,$0A,$91,$C1  ; K_PI_6: pi/6
        .byte $81,$5D,$B3,$D7,$43  ; K_SQRT3: sqrt(3)
        .byte $7F,$09,$30,$A2,$F5  ; K_TAN15: tan(pi/12)
t_exp:  ; exp(r), |r| <= ln(2)/2, 8 terms, fit error 4.2e-11
        .byte 8
        .byte $74,$50,$BE,$F9,$76  ; 0.000199075693108
        .byte $77,$36,$D3,$A9,$8C  ; 0.00139485783265
        .byte $7A,$08,$88,$53,$11  ; 0.00833328353871
        .byte $7C,$2A,$AA,$32,$50  ; 0.0416662183193
        .byte $7E,$2A,$AA,$AA,$BF  ; 0.166666667863
        .byte $80,$00,$00,$00,$2E  ; 0.500000010773
        .byte $81,$00,$00,$00,$00  ; 0.999999999996
        .byte $81,$00,$00,$00,$00  ; 0.99999999996
t_log:  ; atanh(u)/u in w = u^2, 5 terms, fit error 4.3e-12
        .byte 5
        .byte $7D,$71,$D4,$DE,$4F  ; 0.118081795496
        .byte $7E,$12,$19,$76,$4C  ; 0.142675255189
        .byte $7E,$4C,$CD,$4D,$E0  ; 0.200001923362
        .byte $7F,$2A,$AA,$AA,$6E  ; 0.333333326237
        .byte $81,$00,$00,$00,$00  ; 1.0
t_sin:  ; sin(r)/r in w = r^2, 5 terms, fit error 4.3e-12
        .byte 5
        .byte $6E,$36,$5B,$A4,$B5  ; 2.71734568411e-6
        .byte $74,$D0,$07,$73,$F3  ; -0.000198392022122
        .byte $7A,$08,$88,$83,$A6  ; 0.00833332878246
        .byte $7E,$AA,$AA,$AA,$A5  ; -0.166666666316
        .byte $81,$00,$00,$00,$00  ; 0.999999999996
t_cos:  ; cos(r) in w = r^2, 5 terms, fit error 4.7e-11
        .byte 5
        .byte $71,$4C,$83,$49,$F9  ; 2.43798312512e-5
        .byte $77,$B6,$03,$C2,$08  ; -0.00138866179996
        .byte $7C,$2A,$AA,$9D,$40  ; 0.0416666166925
        .byte $7F,$FF,$FF,$FF,$DF  ; -0.499999996149
        .byte $81,$00,$00,$00,$00  ; 0.999999999952
t_atn:  ; atan(t)/t in w = t^2, 6 terms, fit error 4.3e-12
        .byte 6
        .byte $7D,$9B,$DC,$0B,$7B  ; -0.0761032959831
        .byte $7D,$61,$32,$4F,$08  ; 0.109959237515
        .byte $7E,$92,$3E,$19,$0A  ; -0.142815009365
        .byte $7E,$4C,$CC,$9D,$A8  ; 0.199999297499
        .byte $7F,$AA,$AA,$AA,$86  ; -0.333333329029
        .byte $81,$00,$00,$00,$00  ; 0.999999999996
