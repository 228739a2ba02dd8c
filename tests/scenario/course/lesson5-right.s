; Lesson 5, a right answer: push N bytes, pull them back reversed.
.segment "STARTUP"
reverse:
        STX $10         ; N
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
        RTS
