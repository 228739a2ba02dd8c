; The CFFA1 storage device for C: whole files, the directory, and whether
; the device is there. Without the device every call fails quietly.

        .export         _cffa1_available, _cffa1_SaveFile, _cffa1_LoadFile
        .export         _cffa1_OpenDir, _cffa1_ReadDir
        .import         popax, cffa1present, cffa1call

        .include        "machine.inc"

        .code

; char cffa1_available (void);
.proc   _cffa1_available
        jsr     cffa1present
        lda     #0
        tax
        rol     a               ; carry: absent
        eor     #1
        rts
.endproc

; void cffa1_SaveFile (char* fname, char* src, int size);
.proc   _cffa1_SaveFile
        sta     CFFA1_LENGTH
        stx     CFFA1_LENGTH+1
        jsr     popax
        sta     CFFA1_BUFFER
        stx     CFFA1_BUFFER+1
        jsr     popax
        jsr     cffa1name
        ldx     #CFFA1_WRITE
        jmp     cffa1call
.endproc

; int cffa1_LoadFile (char* fname, char* dest);
; Returns the file's length, or -1 when it could not be read.
.proc   _cffa1_LoadFile
        sta     CFFA1_BUFFER
        stx     CFFA1_BUFFER+1
        jsr     popax
        jsr     cffa1name
        ldx     #CFFA1_READ
        jsr     cffa1call
        bcs     fail
        lda     CFFA1_LENGTH
        ldx     CFFA1_LENGTH+1
        rts
fail:   lda     #$FF
        tax
        rts
.endproc

; void cffa1_OpenDir (void);
.proc   _cffa1_OpenDir
        ldx     #CFFA1_OPENDIR
        jmp     cffa1call
.endproc

; char* cffa1_ReadDir (void);
; The next entry's name, or NULL after the last one.
.proc   _cffa1_ReadDir
        ldx     #CFFA1_READDIR
        jsr     cffa1call
        bcs     none
        lda     CFFA1_ENTRY
        ldx     CFFA1_ENTRY+1
        rts
none:   lda     #0
        tax
        rts
.endproc

; Name pointer in A/X to CFFA1_NAME, one byte early as the firmware wants it.
.proc   cffa1name
        sec
        sbc     #1
        sta     CFFA1_NAME
        txa
        sbc     #0
        sta     CFFA1_NAME+1
        rts
.endproc
