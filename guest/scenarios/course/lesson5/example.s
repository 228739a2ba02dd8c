; Lesson 5 example: a subroutine called twice.
.segment "STARTUP"
        LDX #$FF
        TXS             ; an empty stack
        LDA #$05
        JSR show        ; prints 05
        LDA #$2A
        JSR show        ; prints 2A
        BRK
show:   PHA             ; keep A
        STA $FFD2       ; print it in hex
        PLA             ; A as it was
        RTS             ; back after the JSR
