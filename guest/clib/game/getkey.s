; Waiting for a key, shared by read() and the conio calls. Reading KEYRDY
; takes the key's ready flag, so kbhit() remembers a key it has seen in
; pending (conio.s).

        .export         getkey, pending

        .include        "machine.inc"

        .bss

pending: .res   1               ; bit 7: kbhit() has taken the ready flag

        .code

; Waits for a key and returns it in A; X = 0.
.proc   getkey
        bit     pending
        bmi     take
wait:   bit     KEYRDY
        bpl     wait
take:   lda     #0
        sta     pending
        tax
        lda     KEYIN
        rts
.endproc
