; unsigned char __fastcall__ _sysremove (const char* name);
; remove() and unlink() of cc65's library call this and set errno from the
; result: 0, or an E... code (see osmaperrno.s). A file on the card is
; deleted with the device's delete command.

        .export         __sysremove
        .import         cffa1present, cffa1call

        .include        "zeropage.inc"
        .include        "errno.inc"
        .include        "machine.inc"
        .include        "files.inc"

        .code

.proc   __sysremove
        sec                     ; ptr1: one byte before the name, as the
        sbc     #1              ; device wants it
        sta     ptr1
        txa
        sbc     #0
        sta     ptr1+1
        jsr     cffa1present
        lda     #ENODEV
        bcs     done
        ldx     #CFFA1_OPENDIR  ; is it on the card? The listing tells.
        jsr     cffa1call
next:   ldx     #CFFA1_READDIR
        jsr     cffa1call
        lda     CFFA1_ENTRY+1
        beq     noent
        lda     CFFA1_ENTRY     ; one byte before the entry's name
        sec
        sbc     #1
        sta     CFFA1_NAME
        lda     CFFA1_ENTRY+1
        sbc     #0
        sta     CFFA1_NAME+1
        jsr     samename
        bne     next
        lda     ptr1
        sta     CFFA1_NAME
        lda     ptr1+1
        sta     CFFA1_NAME+1
        ldx     #CFFA1_DELETE
        jsr     cffa1call
        lda     #0
        bcc     done
        lda     #EIO            ; the card could not be written
        rts
noent:  lda     #ENOENT
done:   rts
.endproc

; Z set when the names after ptr1 and the device's name word are the same
; but for the case of letters, as the device compares them.
.proc   samename
        ldy     #0
next:   iny
        lda     (CFFA1_NAME),y
        jsr     upper
        sta     tmp1
        lda     (ptr1),y
        jsr     upper
        cmp     tmp1
        bne     done
        lda     tmp1
        bne     next
done:   rts
upper:  cmp     #'a'
        bcc     :+
        cmp     #'z'+1
        bcs     :+
        and     #$DF
:       rts
.endproc
