; int __fastcall__ read (int fd, void* buf, unsigned count);
; Standard input is the console keyboard. A call waits for the first key and
; returns after count keys or after a line feed (Enter), like a terminal.
; In raw console mode (the start-up mode) the keys are echoed here; in echo
; mode the console has shown them already. Other descriptors are files on
; the card (files.s).

        .export         _read
        .import         popax, popptr1, __directerrno, getkey, filehook

        .include        "zeropage.inc"
        .include        "errno.inc"
        .include        "machine.inc"

        .code

.proc   _read
        sta     ptr2            ; room left
        stx     ptr2+1
        jsr     popptr1         ; buf
        jsr     popax           ; fd
        cpx     #0
        bne     badfd
        cmp     #0
        beq     :+
        clc
        jmp     filehook
:       sta     ptr3            ; keys stored
        sta     ptr3+1

next:   lda     ptr2
        ora     ptr2+1
        beq     done
        jsr     getkey
        ldy     #0
        sta     (ptr1),y
        ldx     TERMMODE
        cpx     #MODE_RAW
        bne     count
        sta     CHROUT
count:  tax                     ; the key
        inc     ptr1
        bne     :+
        inc     ptr1+1
:       inc     ptr3
        bne     :+
        inc     ptr3+1
:       lda     ptr2
        bne     :+
        dec     ptr2+1
:       dec     ptr2
        cpx     #$0A            ; a line ends the read
        bne     next

done:   lda     ptr3
        ldx     ptr3+1
        rts

badfd:  lda     #EBADF
        jmp     __directerrno
.endproc
