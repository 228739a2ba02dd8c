; Lesson 7, a right answer: echo the keys, a-z as capitals, stop at Enter.
.segment "STARTUP"
key:    LDA $FFE0
        BPL key
        LDA $FFE1
        CMP #$0A
        BEQ done
        CMP #'a'
        BCC print
        CMP #'z'+1
        BCS print
        SEC
        SBC #$20
print:  STA $FFD0
        JMP key
done:   BRK
