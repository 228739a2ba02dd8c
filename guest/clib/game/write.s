; int __fastcall__ write (int fd, const void* buf, unsigned count);
; Standard output and standard error go to the console, byte by byte; other
; descriptors are files on the card (files.s).

        .export         _write
        .import         popax, popptr1, __directerrno, filehook

        .include        "zeropage.inc"
        .include        "errno.inc"
        .include        "machine.inc"

        .code

.proc   _write
        sta     ptr2            ; bytes left
        stx     ptr2+1
        sta     ptr3            ; the result
        stx     ptr3+1
        jsr     popptr1         ; buf
        jsr     popax           ; fd
        cpx     #0
        bne     badfd
        cmp     #1
        beq     out
        cmp     #2
        beq     out
        sec
        jmp     filehook

out:    ldy     #0
        ldx     ptr2+1          ; whole pages first
        beq     part
page:   lda     (ptr1),y
        sta     CHROUT
        iny
        bne     page
        inc     ptr1+1
        dex
        bne     page
part:   cpy     ptr2            ; then the rest
        beq     done
        lda     (ptr1),y
        sta     CHROUT
        iny
        bne     part
done:   lda     ptr3
        ldx     ptr3+1
        rts

badfd:  lda     #EBADF
        jmp     __directerrno
.endproc
