; Lesson 1, a right answer: copy $10 to $0200, and $10 plus one to $0201.
.segment "STARTUP"
        LDA $10
        STA $0200
        LDX $10
        INX
        STX $0201
        BRK
