; Lesson 3, a right answer: the larger by the carry, equality by Z.
.segment "STARTUP"
        LDX #0
        LDA $10
        CMP $11
        BNE differ
        LDX #1
differ: STX $0201
        BCS keep
        LDA $11
keep:   STA $0200
        BRK
