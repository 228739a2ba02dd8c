; off_t __fastcall__ lseek (int fd, off_t offset, int whence);
; Moves within an open file on the card: the new position must lie between
; the start and the end of the file (EINVAL otherwise). The console's
; descriptors cannot seek (ESPIPE).

        .export         _lseek
        .import         popax, popeax, __directerrno

        .include        "zeropage.inc"
        .include        "errno.inc"
        .include        "stdio.inc"
        .include        "files.inc"

        .code

.proc   _lseek
        sta     tmp4            ; whence
        jsr     popeax
        sta     ptr1            ; offset, low word
        stx     ptr1+1
        lda     sreg            ; high word
        sta     ptr2
        lda     sreg+1
        sta     ptr2+1
        jsr     popax           ; fd
        cpx     #0
        bne     badfd
        cmp     #FIRSTFD
        bcc     pipe
        ldy     #F_OPEN
        jsr     fileslot
        bcs     badfd

        lda     #0              ; from the start
        sta     ptr3
        sta     ptr3+1
        ldy     tmp4
        cpy     #SEEK_SET
        beq     add
        cpy     #SEEK_CUR
        bne     :+
        lda     fposlo,x
        sta     ptr3
        lda     fposhi,x
        sta     ptr3+1
        jmp     add
:       cpy     #SEEK_END
        bne     inval
        lda     flenlo,x
        sta     ptr3
        lda     flenhi,x
        sta     ptr3+1

add:    clc                     ; base + offset must be 0 .. length
        lda     ptr3
        adc     ptr1
        sta     ptr3
        lda     ptr3+1
        adc     ptr1+1
        sta     ptr3+1
        lda     ptr2
        adc     #0
        bne     inval
        lda     ptr2+1
        adc     #0
        bne     inval
        lda     flenlo,x
        cmp     ptr3
        lda     flenhi,x
        sbc     ptr3+1
        bcc     inval

        lda     ptr3
        sta     fposlo,x
        lda     ptr3+1
        sta     fposhi,x
        lda     #0
        sta     sreg
        sta     sreg+1
        lda     ptr3
        ldx     ptr3+1
        rts

pipe:   lda     #ESPIPE
        .byte   $2C
inval:  lda     #EINVAL
        .byte   $2C
badfd:  lda     #EBADF
        ldx     #$FF            ; the result is -1L
        stx     sreg
        stx     sreg+1
        jmp     __directerrno
.endproc
