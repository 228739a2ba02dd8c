; unsigned char __fastcall__ _sysrename (const char* oldname, const char* newname);
; rename() of cc65's library calls this. The device keeps a file's title
; with its block and has no command that changes it, so renaming is not
; possible: the result is ENOSYS.

        .export         __sysrename
        .import         incsp2

        .include        "errno.inc"

        .code

.proc   __sysrename
        jsr     incsp2          ; drop oldname
        lda     #ENOSYS
        rts
.endproc
