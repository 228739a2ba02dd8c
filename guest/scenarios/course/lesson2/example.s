; Lesson 2 example: $42 at $0303, read two ways.
.segment "STARTUP"
        LDA #$42        ; immediate: the number
        STA $0303       ; absolute: at $0303
        LDY #$03
        LDA $0300,Y     ; indexed: $0300 + Y
        STA $FFD2       ; prints 42
        LDA #$00        ; a pointer at $20/$21:
        STA $20         ;   $0300
        LDA #$03
        STA $21
        LDA ($20),Y     ; indirect: $0300 + Y
        STA $FFD2       ; prints 42
        BRK
