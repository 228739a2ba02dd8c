; Lesson 4, the usual mistake: X from N down to 1, off by one.
.segment "STARTUP"
        LDX $10
        LDY #0
copy:   LDA $0300,X
        STA $0400,X
        BNE next
        INY
next:   DEX
        BNE copy
        STY $11
        BRK
