STROUT = $ffd4
CHROUT = $ffd0

.rodata

hellomsg:
    .byte "Hello World from Assembly!", $0

.zeropage

ptr: .res 2, $00

.code

.proc printmsg: near
    lda #<hellomsg
    ldx #>hellomsg
    jsr STROUT
    lda #$0D        ; a new line after the message
    sta CHROUT
    rts
.endproc

.segment "STARTUP"

ldx #$FF
txs
cld
jsr printmsg
brk