; Lesson 4 example: X counts from 0 to 9, and
; each value is printed in decimal.
.segment "STARTUP"
        LDX #0
loop:   STX $FFD1       ; prints X in decimal
        INX
        CPX #10         ; ten rounds done?
        BNE loop        ; no: again
        BRK
