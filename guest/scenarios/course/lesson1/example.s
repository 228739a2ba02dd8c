; Lesson 1 example: load, store, copy, add one.
.segment "STARTUP"
        LDA #$2A        ; A = $2A
        STA $0200       ; memory $0200 = $2A
        LDX $0200       ; X = the byte at $0200
        INX             ; X = $2B
        STX $0201       ; memory $0201 = $2B
        STX $FFD2       ; prints X in hex: 2B
        BRK             ; the end
