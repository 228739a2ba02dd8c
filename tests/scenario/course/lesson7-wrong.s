; Lesson 7, the usual mistake: CMP #'z' with BCS leaves z out of the range.
.segment "STARTUP"
key:    LDA $FFE0
        BPL key
        LDA $FFE1
        CMP #$0A
        BEQ done
        CMP #'a'
        BCC print
        CMP #'z'
        BCS print
        SEC
        SBC #$20
print:  STA $FFD0
        JMP key
done:   BRK
