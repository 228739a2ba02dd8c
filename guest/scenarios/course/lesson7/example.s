; Lesson 7 example: a prompt, then an echo.
.segment "STARTUP"
        LDX #0
next:   LDA text,X      ; the X-th character
        BEQ keys        ; 0: the text is done
        STA $FFD0
        INX
        BNE next
keys:   LDA $FFE0       ; a key?
        BPL keys        ; not yet
        LDA $FFE1       ; the key
        STA $FFD0       ; print it
        CMP #$0A        ; Enter?
        BNE keys
        BRK
text:   .byte "Type: ", 0
