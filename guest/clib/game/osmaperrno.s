; int __fastcall__ _osmaperrno (unsigned char oserror);
; The machine's own error codes (_oserror, set by remove() and rename()) are
; the E... codes themselves; anything larger is EUNKNOWN.

        .export         __osmaperrno

        .include        "errno.inc"

        .code

.proc   __osmaperrno
        cmp     #EMAX+1
        bcc     :+
        lda     #EUNKNOWN
:       ldx     #0
        rts
.endproc
