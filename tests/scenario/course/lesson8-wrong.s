; Lesson 8, the usual mistake: the handler counts a BRK as a tick.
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
tick:   INC $10
        BNE done
        INC $11
done:   RTI
