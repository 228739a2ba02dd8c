; The game's memory, byte by byte or a block at a time.

        .export         _SetByte, _GetByte, _CopyMem, _ReadMem
        .import         popax

        .include        "scenario.inc"

        .code

; void SetByte (int addr, char b);
.proc   _SetByte
        pha
        jsr     popax
        sta     MEMADDR
        stx     MEMADDR+1
        pla
        tax
        lda     #SC_SETBYTE
        jsr     SCCALL
        rts
.endproc

; char GetByte (int addr);
.proc   _GetByte
        sta     MEMADDR
        stx     MEMADDR+1
        lda     #SC_GETBYTE
        jsr     SCCALL
        ldx     #0
        rts
.endproc

; void CopyMem (int addr, char* buf, char size);
; Copies size bytes from buf to addr.
; void ReadMem (char* buf, int addr, char size);
; The same copy, named for reading the game's memory into a buffer.
_ReadMem := _CopyMem
.proc   _CopyMem
        pha
        jsr     popax
        sta     ARGPTR
        stx     ARGPTR+1
        jsr     popax
        sta     MEMADDR
        stx     MEMADDR+1
        pla
        tay
        lda     #SC_COPYMEM
        jsr     SCCALL
        rts
.endproc
