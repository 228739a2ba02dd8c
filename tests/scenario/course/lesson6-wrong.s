; Lesson 6, the usual mistake: no CLC before the first ADC.
.segment "STARTUP"
        LDA $10
        ADC $12
        STA $14
        LDA $11
        ADC $13
        STA $15
        LDA #0
        ADC #0
        STA $16
        SED
        CLC
        LDA $17
        ADC $18
        STA $19
        CLD
        BRK
