; Lesson 2, the usual mistake: without brackets it reads $20 + Y.
.segment "STARTUP"
        LDY #3
        LDA $20,Y
        STA $0200
        LDX $22
        LDA $0300,X
        STA $0201
        BRK
