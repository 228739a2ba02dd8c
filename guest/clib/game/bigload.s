; Start of a program larger than one card block. The first block holds this
; loader and the start-up code; the rest of the image is in the card files
; "BOOT PART 2", "BOOT PART 3", ..., 4096 bytes each but the last, which the
; loader reads through the CFFA1 device, one right behind the other from the
; end of the first block, and then falls through into the start-up code.
; A missing device or part is reported on the console and ends the program.

        .export         __BIGLOAD__ : absolute = 1
        .import         __DATA_LOAD__, __DATA_SIZE__, __BSS_RUN__, __BSS_SIZE__

        .include        "machine.inc"

FIRSTEND = $2FFE                ; the first block holds 4094 bytes from $2000
PARTSIZE = $1000
IMAGEEND = __DATA_LOAD__ + __DATA_SIZE__
dest     = $10                  ; where the next part goes (free until main)

        .segment        "LOADER"

        jmp     start
        .word   __BSS_RUN__ + __BSS_SIZE__ ; end of the program's area

missing:
        lda     #<partmsg
        ldx     #>partmsg
        jsr     print
        lda     #<partname
        ldx     #>partname
        jsr     print
        lda     #<eol
        ldx     #>eol
        bne     fail
nodevice:
        lda     #<devmsg
        ldx     #>devmsg
fail:   jsr     print
        lda     #$FF            ; exit code 255
        ldx     #0
        brk

; Prints the zero-terminated text at A/X (at most 255 bytes).
print:  sta     CFFA1_BUFFER
        stx     CFFA1_BUFFER+1
        ldy     #0
@loop:  lda     (CFFA1_BUFFER),y
        beq     @done
        sta     CHROUT
        iny
        bne     @loop
@done:  rts

partname:
        .byte   "BOOT PART "
partno: .byte   "2", 0
partmsg:
        .byte   "The card lacks a part of this program or holds another one: ", 0
eol:    .byte   10, 0
devmsg: .byte   "This program loads from the card: turn on Devices > CFFA1 Storage.", 10, 0

start:  ldx     #$FF
        txs
        cld
        lda     CFFA1_ID
        cmp     #$CF
        bne     tonodevice
        lda     CFFA1_ID+1
        cmp     #$FA
        bne     tonodevice
        lda     #<FIRSTEND
        sta     dest
        lda     #>FIRSTEND
        sta     dest+1
        lda     #'2'
        sta     partno

next:   lda     dest            ; done once dest reaches the end of the image
        cmp     #<IMAGEEND
        lda     dest+1
        sbc     #>IMAGEEND
        bcs     loaded
        lda     dest
        sta     CFFA1_BUFFER
        lda     dest+1
        sta     CFFA1_BUFFER+1
        lda     #<(partname-1)
        sta     CFFA1_NAME
        lda     #>(partname-1)
        sta     CFFA1_NAME+1
        ldx     #CFFA1_READ
        jsr     CFFA1_API
        bcs     tomissing
        clc                     ; a part ends where the image ends or is whole
        lda     dest
        adc     CFFA1_LENGTH
        sta     dest
        lda     dest+1
        adc     CFFA1_LENGTH+1
        sta     dest+1
        lda     CFFA1_LENGTH
        bne     short
        lda     CFFA1_LENGTH+1
        cmp     #>PARTSIZE
        beq     whole
short:  lda     dest
        cmp     #<IMAGEEND
        bne     tomissing
        lda     dest+1
        cmp     #>IMAGEEND
        bne     tomissing
whole:  inc     partno
        jmp     next
tomissing:
        jmp     missing
tonodevice:
        jmp     nodevice
loaded:                         ; STARTUP follows right behind
