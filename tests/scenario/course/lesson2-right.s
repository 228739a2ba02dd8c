; Lesson 2, a right answer: byte 3 through the pointer, and $0300 + ($22).
.segment "STARTUP"
        LDY #3
        LDA ($20),Y
        STA $0200
        LDX $22
        LDA $0300,X
        STA $0201
        BRK
