; Lesson 8 example: a handler prints a star for
; every IRQ while the program waits.
.segment "STARTUP"
        LDA #<tick      ; the IRQ vector
        STA $FFFE       ;   points at tick
        LDA #>tick
        STA $FFFF
        CLI             ; let IRQs in
wait:   JMP wait        ; the ticks come here
tick:   PHA             ; keep A
        LDA #'*'
        STA $FFD0       ; print a star
        PLA             ; A as it was
        RTI             ; back to the loop
