; Lesson 8, a right answer: a tick counter on the IRQ; a BRK ends it.
.segment "STARTUP"
        LDA #<tick
        STA $FFFE
        LDA #>tick
        STA $FFFF
        LDA #0
        STA $10
        STA $11
        CLI
wait:   JMP wait
tick:   STA $12         ; keep A
        PLA             ; the pushed P
        PHA
        AND #$10        ; B: a BRK
        BNE stop
        INC $10
        BNE done
        INC $11
done:   LDA $12
        RTI
stop:   JMP $FFF0
