; Lesson 2 example: the byte $42 at $0303, read
; five ways; each is printed in hex.
.segment "STARTUP"
        LDA #$42        ; immediate
        STA $0303       ; absolute
        STA $FFD2
        LDA #$03
        STA $10         ; zero page
        LDX $10         ; X = 3
        LDA $0300,X     ; indexed: $0303
        STA $FFD2
        LDY $10         ; Y = 3
        LDA $0300,Y     ; indexed with Y
        STA $FFD2
        LDA #$00        ; the pointer at $20/$21
        STA $20         ;   = $0300
        LDA #$03
        STA $21
        LDA ($20),Y     ; indirect: $0300 + 3
        STA $FFD2
        BRK
