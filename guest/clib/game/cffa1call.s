; Calling the CFFA1 device, shared by the cffa1_ calls and the file layer.
; Without the device no call jumps into the missing firmware.

        .export         cffa1present, cffa1call

        .include        "machine.inc"

        .code

; Carry clear when the identification bytes are there, set otherwise.
.proc   cffa1present
        lda     CFFA1_ID
        cmp     #$CF
        bne     absent
        lda     CFFA1_ID+1
        cmp     #$FA
        bne     absent
        clc
        rts
absent: sec
        rts
.endproc

; Runs the command in X; carry set on failure or without the device.
.proc   cffa1call
        jsr     cffa1present
        bcs     absent
        jmp     CFFA1_API       ; carry clear: listing commands leave it alone
absent: rts
.endproc
