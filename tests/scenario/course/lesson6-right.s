; Lesson 6, a right answer: a 16-bit sum with its carry, and a decimal sum.
.segment "STARTUP"
        CLC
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
