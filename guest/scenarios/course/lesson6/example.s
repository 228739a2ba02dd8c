; Lesson 6 example: a carry, and decimal mode.
.segment "STARTUP"
        CLC
        LDA #$F0
        ADC #$20        ; $110: A = $10, C = 1
        STA $FFD2       ; prints 10
        SED             ; decimal mode
        CLC
        LDA #$19
        ADC #$28        ; 19 + 28 = 47
        CLD             ; binary again
        STA $FFD2       ; prints 47
        BRK
