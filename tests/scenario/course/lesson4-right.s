; Lesson 4, a right answer: X from 0 up to N, Y counts the zeros.
.segment "STARTUP"
        LDX #0
        LDY #0
copy:   LDA $0300,X
        STA $0400,X
        BNE next
        INY
next:   INX
        CPX $10
        BNE copy
        STY $11
        BRK
