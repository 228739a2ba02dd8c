; Lesson 3 example: the smaller of two numbers.
.segment "STARTUP"
        LDA #$30
        STA $11         ; the byte at $11 = $30
        LDA #$20        ; A = $20
        CMP $11         ; A - $30: C = 0, A < $30
        BCC print       ; A is the smaller
        LDA $11         ; else the byte is
print:  STA $FFD2       ; prints 20
        BRK
