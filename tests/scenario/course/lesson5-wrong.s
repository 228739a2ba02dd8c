; Lesson 5, the usual mistake: the subroutine ends with BRK, not RTS.
.segment "STARTUP"
reverse:
        STX $10
        LDX #0
push:   LDA $0300,X
        PHA
        INX
        CPX $10
        BNE push
        LDX #0
pull:   PLA
        STA $0400,X
        INX
        CPX $10
        BNE pull
        BRK
