; Floating-point package: moving numbers, arithmetic, comparison, conversions.
; Results of add, sub, mul and div are rounded to nearest (ties away from 0).

.include "float.inc"

.import err_overflow, err_divzero, err_illegal_qty
.export fp_round, fp_set_zero, fp_normalize, fp_swap
.export fp_add_x, fp_mul_x, fp_div_x, fp_finish_exp
.export fp_load_arg_tab

.segment "CODE"

; ---------------------------------------------------------------- moving

fp_load_fac:
        sta FP_PTR
        sty FP_PTR+1
        ldy #0
        sty FAC_EXT
        lda (FP_PTR),y
        sta FAC_EXP
        beq @zero
        iny
        lda (FP_PTR),y
        tax
        and #$80
        sta FAC_SIGN
        txa
        ora #$80
        sta FAC_M1
        iny
        lda (FP_PTR),y
        sta FAC_M2
        iny
        lda (FP_PTR),y
        sta FAC_M3
        iny
        lda (FP_PTR),y
        sta FAC_M4
        rts
@zero:  sta FAC_SIGN
        rts

; ARG := packed number at A (low) / Y (high)
fp_load_arg:
        sta FP_PTR
        sty FP_PTR+1
fp_load_arg_ptr:
        ldy #0
        lda (FP_PTR),y
        sta ARG_EXP
        beq @zero
        iny
        lda (FP_PTR),y
        tax
        and #$80
        sta ARG_SIGN
        txa
        ora #$80
        sta ARG_M1
        iny
        lda (FP_PTR),y
        sta ARG_M2
        iny
        lda (FP_PTR),y
        sta ARG_M3
        iny
        lda (FP_PTR),y
        sta ARG_M4
        rts
@zero:  sta ARG_SIGN
        rts

; ARG := entry X (0-based) of a table of packed numbers at A/Y
fp_load_arg_tab:
        sta FP_PTR
        sty FP_PTR+1
        txa
        asl a
        asl a
        sta FP_T0
        txa
        adc FP_T0               ; X*5 (X < 51)
        adc FP_PTR
        sta FP_PTR
        bcc fp_load_arg_ptr
        inc FP_PTR+1
        bcs fp_load_arg_ptr

; packed number at X (low) / Y (high) := FAC, rounded
fp_store_fac:
        stx FP_PTR
        sty FP_PTR+1
        jsr fp_round
        ldy #0
        lda FAC_EXP
        sta (FP_PTR),y
        beq @zero
        iny
        lda FAC_SIGN
        ora #$7F
        and FAC_M1
        sta (FP_PTR),y
        iny
        lda FAC_M2
        sta (FP_PTR),y
        iny
        lda FAC_M3
        sta (FP_PTR),y
        iny
        lda FAC_M4
        sta (FP_PTR),y
        rts
@zero:  iny
        sta (FP_PTR),y
        iny
        sta (FP_PTR),y
        iny
        sta (FP_PTR),y
        iny
        sta (FP_PTR),y
        rts

fp_fac_to_arg:
        jsr fp_round
        ldx #5
:       lda FAC_EXP,x
        sta ARG_EXP,x
        dex
        bpl :-
        rts

fp_arg_to_fac:
        ldx #5
:       lda ARG_EXP,x
        sta FAC_EXP,x
        dex
        bpl :-
        inx
        stx FAC_EXT
        rts

; exchange FAC and ARG (exponent, mantissa, sign)
fp_swap:
        ldx #5
:       lda FAC_EXP,x
        ldy ARG_EXP,x
        sta ARG_EXP,x
        sty FAC_EXP,x
        dex
        bpl :-
        rts

fp_is_zero:
        lda FAC_EXP
        rts

; ---------------------------------------------------------------- rounding

; round FAC's mantissa at the extension byte; clears the extension
fp_round:
        lda FAC_EXT
        bpl @clear
        inc FAC_M4
        bne @clear
        inc FAC_M3
        bne @clear
        inc FAC_M2
        bne @clear
        inc FAC_M1
        bne @clear
        lda #$80
        sta FAC_M1
        inc FAC_EXP
        bne @clear
        jmp err_overflow
@clear: lda #0
        sta FAC_EXT
        rts

fp_set_zero:
        lda #0
        sta FAC_EXP
        sta FAC_SIGN
        sta FAC_EXT
        rts

; shift FAC (mantissa and extension) left until normalized; 0 or underflow gives 0
fp_normalize:
        lda FAC_M1
        bmi @done
        ldx #5
@bytes: lda FAC_M1
        bne @bits
        dex
        beq fp_set_zero
        lda FAC_M2
        sta FAC_M1
        lda FAC_M3
        sta FAC_M2
        lda FAC_M4
        sta FAC_M3
        lda FAC_EXT
        sta FAC_M4
        lda #0
        sta FAC_EXT
        lda FAC_EXP
        sec
        sbc #8
        sta FAC_EXP
        beq fp_set_zero
        bcs @bytes
        bcc fp_set_zero
@bits:  bmi @done
        ldx FAC_EXP
@bitlp: dex
        beq fp_set_zero
        asl FAC_EXT
        rol FAC_M4
        rol FAC_M3
        rol FAC_M2
        rol FAC_M1
        bpl @bitlp
        stx FAC_EXP
@done:  rts

; FAC_EXP := the 16-bit exponent FP_EXPH/FP_EXPL; 0 when below 1, error above 255
fp_finish_exp:
        lda FP_EXPH
        bmi fp_set_zero
        bne @over
        lda FP_EXPL
        beq fp_set_zero
        sta FAC_EXP
        rts
@over:  jmp err_overflow

; ---------------------------------------------------------------- add, subtract

fp_sub:
        lda FAC_SIGN
        eor #$80
        sta FAC_SIGN
fp_add:
        jsr fp_add_x
        jmp fp_round

; FAC := ARG + FAC with the extension byte not yet rounded; FAC_EXT takes part
fp_add_x:
        ldx #0
        stx FP_AX
        stx FP_STK
        lda ARG_EXP
        bne :+
        rts
:       lda FAC_EXP
        bne :+
        jmp fp_arg_to_fac
:       sec
        sbc ARG_EXP
        bcs @argsm
        eor #$FF                ; FAC is the smaller one (X = 0)
        adc #1
        ldy ARG_EXP
        sty FAC_EXP
        cmp #40
        bcc @align
        jmp fp_arg_to_fac       ; FAC too small to matter
@argsm: ldx #ARG_EXP-FAC_EXP    ; ARG is the smaller one
        cmp #40
        bcc @align
        rts                     ; ARG too small to matter
@align: cmp #8                  ; shift the smaller one right by A bits
        bcc @bits
@bytes: ldy FAC_EXT,x
        beq :+
        sty FP_STK
:       ldy FAC_M4,x
        sty FAC_EXT,x
        ldy FAC_M3,x
        sty FAC_M4,x
        ldy FAC_M2,x
        sty FAC_M3,x
        ldy FAC_M1,x
        sty FAC_M2,x
        ldy #0
        sty FAC_M1,x
        sbc #8
        cmp #8
        bcs @bytes
@bits:  tay
        beq @sticky
        cpy #5
        bcs @left
@right: lsr FAC_M1,x
        ror FAC_M2,x
        ror FAC_M3,x
        ror FAC_M4,x
        ror FAC_EXT,x
        bcc :+
        lda #1
        sta FP_STK
:       dey
        bne @right
        beq @sticky
@left:  lda FAC_EXT,x           ; 5-7 bits: a byte right, then 8-n bits left
        beq :+
        sta FP_STK
:       lda FAC_M4,x
        sta FAC_EXT,x
        lda FAC_M3,x
        sta FAC_M4,x
        lda FAC_M2,x
        sta FAC_M3,x
        lda FAC_M1,x
        sta FAC_M2,x
        lda #0
:       asl FAC_EXT,x
        rol FAC_M4,x
        rol FAC_M3,x
        rol FAC_M2,x
        rol a
        iny
        cpy #8
        bne :-
        sta FAC_M1,x
@sticky:
        lda FP_STK
        beq @op
        lda FAC_EXT,x
        ora #1
        sta FAC_EXT,x
@op:    lda FAC_SIGN
        eor ARG_SIGN
        bmi @sub
        clc
        lda FAC_EXT
        adc FP_AX
        sta FAC_EXT
        lda FAC_M4
        adc ARG_M4
        sta FAC_M4
        lda FAC_M3
        adc ARG_M3
        sta FAC_M3
        lda FAC_M2
        adc ARG_M2
        sta FAC_M2
        lda FAC_M1
        adc ARG_M1
        sta FAC_M1
        bcc @ret
        ror FAC_M1
        ror FAC_M2
        ror FAC_M3
        ror FAC_M4
        ror FAC_EXT
        inc FAC_EXP
        beq @over
@ret:   rts
@over:  jmp err_overflow
@sub:   sec
        lda FAC_EXT
        sbc FP_AX
        sta FAC_EXT
        lda FAC_M4
        sbc ARG_M4
        sta FAC_M4
        lda FAC_M3
        sbc ARG_M3
        sta FAC_M3
        lda FAC_M2
        sbc ARG_M2
        sta FAC_M2
        lda FAC_M1
        sbc ARG_M1
        sta FAC_M1
        bcs @norm
        ; ARG was the larger: negate the difference
        lda FAC_SIGN
        eor #$80
        sta FAC_SIGN
        sec
        lda #0
        sbc FAC_EXT
        sta FAC_EXT
        lda #0
        sbc FAC_M4
        sta FAC_M4
        lda #0
        sbc FAC_M3
        sta FAC_M3
        lda #0
        sbc FAC_M2
        sta FAC_M2
        lda #0
        sbc FAC_M1
        sta FAC_M1
@norm:  jmp fp_normalize

; ---------------------------------------------------------------- multiply

fp_mul:
        jsr fp_mul_x
        jmp fp_round

; FAC := ARG * FAC, extension byte not yet rounded; FAC_EXT takes part
fp_mul_x:
        lda FAC_EXP
        beq @zero
        lda ARG_EXP
        bne :+
@zero:  jmp fp_set_zero
:       clc
        adc FAC_EXP
        tax
        lda #0
        rol a
        sta FP_EXPH
        txa
        sbc #127                ; carry is clear: subtracts 128
        sta FP_EXPL
        bcs :+
        dec FP_EXPH
:       lda FP_EXPH
        bmi @zero               ; below 2^-128 even before normalizing
        lda FAC_SIGN
        eor ARG_SIGN
        sta FAC_SIGN
        ; the multiplier (FAC) should be the operand with more zero low bytes
        lda FAC_EXT
        bne @go                 ; 40-bit multiplier: keep it
        lda FAC_M4
        bne @tryswap
        lda FAC_M3
        bne @chk1
        jmp @go                 ; FAC has >= 2 zero low bytes: good enough
@chk1:  lda ARG_M4
        ora ARG_M3
        bne @go
        beq @swap
@tryswap:
        lda ARG_M4
        bne @go
@swap:  ldx #3
:       lda FAC_M1,x
        ldy ARG_M1,x
        sta ARG_M1,x
        sty FAC_M1,x
        dex
        bpl :-
@go:    lda #0
        sta FP_W1
        sta FP_W2
        sta FP_W3
        sta FP_W4
        lda FAC_EXT             ; extension byte of the multiplier
        beq @m4
        sta FP_B
        jsr mul_byte
        lda FAC_M4
        bne @m4nz
        lda FP_W3
        sta FP_W4
        lda FP_W2
        sta FP_W3
        lda FP_W1
        sta FP_W2
        lda #0
        sta FP_W1
        beq @m3
@m4:    lda FAC_M4              ; window still 0: a zero byte changes nothing
        beq @m3
@m4nz:  sta FP_B
        jsr mul_byte
@m3:    lda FAC_M3
        beq @m3z
        sta FP_B
        jsr mul_byte
        jmp @m2
@m3z:   lda FP_W3
        sta FP_W4
        lda FP_W2
        sta FP_W3
        lda FP_W1
        sta FP_W2
        lda #0
        sta FP_W1
@m2:    lda FAC_M2
        beq @m2z
        sta FP_B
        jsr mul_byte
        lda FP_B
        sta FAC_M2              ; product bits 16-23
        jmp @m1
@m2z:   lda FP_W4
        sta FAC_M2
        lda FP_W3
        sta FP_W4
        lda FP_W2
        sta FP_W3
        lda FP_W1
        sta FP_W2
        lda #0
        sta FP_W1
@m1:    lda FAC_M1
        sta FP_B
        jsr mul_byte
        lda FP_W1
        bmi @norm
        asl FAC_M2
        rol FP_B
        rol FP_W4
        rol FP_W3
        rol FP_W2
        rol FP_W1
        lda FP_EXPL
        bne :+
        dec FP_EXPH
:       dec FP_EXPL
@norm:  lda FP_B
        sta FAC_EXT
        lda FP_W1
        sta FAC_M1
        lda FP_W2
        sta FAC_M2
        lda FP_W3
        sta FAC_M3
        lda FP_W4
        sta FAC_M4
        jmp fp_finish_exp

; W1-W4:B := W1-W4 + ARG mantissa * B (eight unrolled shift-add steps)
mul_byte:
        lsr FP_B
.repeat 8
        bcc :+
        clc
        lda FP_W4
        adc ARG_M4
        sta FP_W4
        lda FP_W3
        adc ARG_M3
        sta FP_W3
        lda FP_W2
        adc ARG_M2
        sta FP_W2
        lda FP_W1
        adc ARG_M1
        sta FP_W1
:       ror FP_W1
        ror FP_W2
        ror FP_W3
        ror FP_W4
        ror FP_B
.endrepeat
        rts

; ---------------------------------------------------------------- divide

fp_div:
        lda #1
        sta FP_DIVX
        lsr a
        sta FP_AX
        jsr fp_div_x
        jmp fp_round

; FAC := ARG / FAC; FP_DIVX (1 or 8) quotient bits go into the extension byte;
; FP_AX extends ARG's mantissa by 8 bits
fp_div_x:
        lda FAC_EXP
        bne :+
        jmp err_divzero
:       lda ARG_EXP
        bne :+
@zero:  jmp fp_set_zero
:       clc
        adc #129
        tax
        lda #0
        rol a
        sta FP_EXPH
        txa
        sec
        sbc FAC_EXP
        sta FP_EXPL
        bcs :+
        dec FP_EXPH
:       lda FP_EXPH
        bmi @zero
        lda FAC_SIGN
        eor ARG_SIGN
        sta FAC_SIGN
        ; remainder ARG_M, divisor FAC_M
        lda ARG_M1
        cmp FAC_M1
        bne :+
        lda ARG_M2
        cmp FAC_M2
        bne :+
        lda ARG_M3
        cmp FAC_M3
        bne :+
        lda ARG_M4
        cmp FAC_M4
:       bcs @ge
        asl FP_AX               ; quotient below 1: one more bit first
        rol ARG_M4
        rol ARG_M3
        rol ARG_M2
        rol ARG_M1              ; carry is set: remainder bit 32
        lda FP_EXPL
        bne :+
        dec FP_EXPH
:       dec FP_EXPL
        sec
        bcs @go
@ge:    clc
@go:    ldx #8
        lda FP_AX
        bne @ext
        jsr div_bits
        jmp @w1
@ext:   jsr div_bits_x
@w1:    sta FP_W1
        ldx #8
        jsr div_bits
        sta FP_W2
        ldx #8
        jsr div_bits
        sta FP_W3
        ldx #8
        jsr div_bits
        sta FP_W4
        ldx FP_DIVX
        jsr div_bits
        ldx FP_DIVX
        cpx #8
        beq :+
        lsr a
        lda #0
        ror a
:       sta FAC_EXT
        lda FP_W1
        sta FAC_M1
        lda FP_W2
        sta FAC_M2
        lda FP_W3
        sta FAC_M3
        lda FP_W4
        sta FAC_M4
        jmp fp_finish_exp

; X quotient bits of ARG_M / FAC_M into A; carry in and out = remainder bit 32
div_bits:
        lda #0
        sta FP_B
@step:  bcs @sub
        lda ARG_M1
        cmp FAC_M1
        bcc @nosub
        bne @sub
        lda ARG_M2
        cmp FAC_M2
        bcc @nosub
        bne @sub
        lda ARG_M3
        cmp FAC_M3
        bcc @nosub
        bne @sub
        lda ARG_M4
        cmp FAC_M4
        bcc @nosub
@sub:   lda ARG_M4
        sbc FAC_M4              ; carry is set on every path here
        sta ARG_M4
        lda ARG_M3
        sbc FAC_M3
        sta ARG_M3
        lda ARG_M2
        sbc FAC_M2
        sta ARG_M2
        lda ARG_M1
        sbc FAC_M1
        sta ARG_M1
        sec
@nosub: rol FP_B
        asl ARG_M4
        rol ARG_M3
        rol ARG_M2
        rol ARG_M1
        dex
        bne @step
        lda FP_B
        rts

; div_bits with the dividend's extension bits FP_AX shifted in
div_bits_x:
        lda #0
        sta FP_B
@step:  bcs @sub
        lda ARG_M1
        cmp FAC_M1
        bcc @nosub
        bne @sub
        lda ARG_M2
        cmp FAC_M2
        bcc @nosub
        bne @sub
        lda ARG_M3
        cmp FAC_M3
        bcc @nosub
        bne @sub
        lda ARG_M4
        cmp FAC_M4
        bcc @nosub
@sub:   lda ARG_M4
        sbc FAC_M4              ; carry is set on every path here
        sta ARG_M4
        lda ARG_M3
        sbc FAC_M3
        sta ARG_M3
        lda ARG_M2
        sbc FAC_M2
        sta ARG_M2
        lda ARG_M1
        sbc FAC_M1
        sta ARG_M1
        sec
@nosub: rol FP_B
        asl FP_AX
        rol ARG_M4
        rol ARG_M3
        rol ARG_M2
        rol ARG_M1
        dex
        bne @step
        lda FP_B
        rts

; ---------------------------------------------------------------- compare, sign

; A := $01, $00, $FF as ARG >, =, < FAC
fp_cmp:
        lda ARG_EXP
        beq @argz
        lda FAC_EXP
        beq @argsgn
        lda ARG_SIGN
        eor FAC_SIGN
        bmi @argsgn
        lda ARG_EXP
        cmp FAC_EXP
        bne @mag
        lda ARG_M1
        cmp FAC_M1
        bne @mag
        lda ARG_M2
        cmp FAC_M2
        bne @mag
        lda ARG_M3
        cmp FAC_M3
        bne @mag
        lda ARG_M4
        cmp FAC_M4
        bne @mag
        lda #0
        rts
@mag:   lda #$01
        bcs :+
        lda #$FF
:       bit ARG_SIGN
        bpl :+
        eor #$FE
:       rts
@argsgn:
        lda #$01
        bit ARG_SIGN
        bpl :+
        lda #$FF
:       rts
@argz:  lda FAC_EXP
        beq :+
        lda #$FF
        bit FAC_SIGN
        bpl :+
        lda #$01
:       rts

fp_neg:
        lda FAC_EXP
        beq :+
        lda FAC_SIGN
        eor #$80
        sta FAC_SIGN
:       rts

fp_abs:
        lda #0
        sta FAC_SIGN
        rts

fp_sgn:
        lda FAC_EXP
        beq :+
set_one:                        ; FAC := +-1 keeping the sign
        lda #$81
        sta FAC_EXP
        lda #$80
        sta FAC_M1
        lda #0
        sta FAC_M2
        sta FAC_M3
        sta FAC_M4
        sta FAC_EXT
:       rts

; FAC := the largest whole number not above FAC
fp_int:
        jsr fp_round
        lda FAC_EXP
        cmp #160
        bcs @ret                ; no fraction bits (or 0)
        cmp #129
        bcs @part
        lda FAC_SIGN            ; |FAC| < 1
        bmi set_one
        jmp fp_set_zero
@part:  lda #160
        sec
        sbc FAC_EXP
        tay                     ; fraction bits, 1-31
        lda #0
        sta FP_T0
        ldx #3
@byte:  cpy #8
        bcc @bits
        lda FAC_M1,x
        ora FP_T0
        sta FP_T0
        lda #0
        sta FAC_M1,x
        dex
        tya
        sbc #8
        tay
        bcs @byte
@bits:  lda low_mask,y
        and FAC_M1,x
        ora FP_T0
        sta FP_T0
        lda low_mask,y
        eor #$FF
        and FAC_M1,x
        sta FAC_M1,x
        lda FAC_SIGN
        bpl @ret
        lda FP_T0
        beq @ret
        lda low_mask,y          ; negative with a fraction: one more down
        sec
        adc FAC_M1,x
        sta FAC_M1,x
        bcc @ret
@carry: dex
        bmi @ovf
        inc FAC_M1,x
        beq @carry
@ret:   rts
@ovf:   lda #$80
        sta FAC_M1
        inc FAC_EXP
        rts

; ---------------------------------------------------------------- integers

fp_from_u8:
        ldy #0
fp_from_u16:
        ldx #0
        stx FAC_SIGN
from_mag16:
        sta FAC_M2
        sty FAC_M1
        lda #0
        sta FAC_M3
        sta FAC_M4
        sta FAC_EXT
        lda #144
        sta FAC_EXP
        jmp fp_normalize

fp_from_s16:
        cpy #$80
        bcc fp_from_u16
        eor #$FF
        clc
        adc #1
        tax
        tya
        eor #$FF
        adc #0
        tay
        txa
        ldx #$80
        stx FAC_SIGN
        bne from_mag16

; FP_T1 (low) / FP_T2 (high) := |FAC| truncated; carry set when 65536 or more
trunc16:
        jsr fp_round
        lda #0
        sta FP_T1
        sta FP_T2
        lda FAC_EXP
        cmp #129
        bcc @ret                ; below 1 (carry clear)
        cmp #145
        bcs @ret                ; 65536 or more
        lda FAC_M1
        sta FP_T2
        lda FAC_M2
        sta FP_T1
        lda #144
        sbc FAC_EXP             ; carry clear: 143 - exp = shift - 1
        tax
        inx
        beq @ok
        cpx #8
        bcc @bits
        lda FP_T2
        sta FP_T1
        lda #0
        sta FP_T2
        txa
        sbc #8
        tax
        beq @ok
@bits:  lsr FP_T2
        ror FP_T1
        dex
        bne @bits
@ok:    clc
@ret:   rts

fp_to_s16:
        jsr trunc16
        bcs to16_bad
        lda FAC_SIGN
        bmi @neg
        lda FP_T2
        bmi to16_bad
        ldy FP_T2
        lda FP_T1
        rts
@neg:   lda FP_T1               ; -32768 is the lowest
        cmp #1
        lda FP_T2
        sbc #$80
        bcc neg16
to16_bad:
        jmp err_illegal_qty

fp_to_u16:
        jsr trunc16
        bcs to16_bad
        lda FAC_SIGN
        bmi neg16
        ldy FP_T2
        lda FP_T1
        rts
neg16:  lda #0
        sec
        sbc FP_T1
        tax
        lda #0
        sbc FP_T2
        tay
        txa
        rts

; ---------------------------------------------------------------- powers of ten

.segment "RODATA"

low_mask:
        .byte $00,$01,$03,$07,$0F,$1F,$3F,$7F

fp_pow10_tab:                      ; 10^0 .. 10^13, all exact
        .byte $81,$00,$00,$00,$00
        .byte $84,$20,$00,$00,$00
        .byte $87,$48,$00,$00,$00
        .byte $8A,$7A,$00,$00,$00
        .byte $8E,$1C,$40,$00,$00
        .byte $91,$43,$50,$00,$00
        .byte $94,$74,$24,$00,$00
        .byte $98,$18,$96,$80,$00
        .byte $9B,$3E,$BC,$20,$00
        .byte $9E,$6E,$6B,$28,$00
        .byte $A2,$15,$02,$F9,$00
        .byte $A5,$3A,$43,$B7,$40
        .byte $A8,$68,$D4,$A5,$10
        .byte $AC,$11,$84,$E7,$2A
.export fp_pow10_tab
