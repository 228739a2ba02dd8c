; Lesson 3, the usual mistake: BPL (bit 7 of the difference) instead of BCS.
.segment "STARTUP"
        LDX #0
        LDA $10
        CMP $11
        BNE differ
        LDX #1
differ: STX $0201
        BPL keep
        LDA $11
keep:   STA $0200
        BRK
