; Lesson 6 example: an 8-bit sum with a carry,
; the carry added on, and a decimal sum.
.segment "STARTUP"
        CLC
        LDA #$F0
        ADC #$20        ; $110: A = $10, C = 1
        STA $FFD2       ; prints 10
        LDA #$01
        ADC #$00        ; $01 + the carry = $02
        STA $FFD2       ; prints 02
        SED             ; decimal mode
        CLC
        LDA #$19
        ADC #$28        ; 19 + 28 = 47
        CLD             ; binary again
        STA $FFD2       ; prints 47
        BRK
