; Saves the file ONE and then the file TWO through the CFFA1 device, then
; waits forever. The first write reaches the card file at once, the second
; waits in memory: only the end of the run (or a signal) writes it.
.include "machine.inc"

CFFA1   = $900C         ; X = command
BUFFER  = $00
NAMEPTR = $02           ; the name starts one byte after this address
LENGTH  = $09

.macro  setword addr, value
        lda #<(value)
        sta addr
        lda #>(value)
        sta addr+1
.endmacro

.code
        setword BUFFER, data
        setword LENGTH, dataend - data
        setword NAMEPTR, one
        ldx #$20
        jsr CFFA1
        setword NAMEPTR, two
        ldx #$20
        jsr CFFA1
forever: jmp forever

.rodata
one:    .byte $FF, "ONE", 0
two:    .byte $FF, "TWO", 0
data:   .byte "card data"
dataend:
