; Lesson 1, the usual mistake: # loads the number $10, not the byte there.
.segment "STARTUP"
        LDA #$10
        STA $0200
        LDX #$10
        INX
        STX $0201
        BRK
