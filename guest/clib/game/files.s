; Files on the CFFA1 card for open(), close(), read() and write(), so that
; cc65's stdio works on top. The device keeps a file whole in one card block,
; so an open file lives in a buffer of one block: loaded when it is opened,
; saved when it is closed, and saved at exit when the program left it open.
; Up to MAXFILES files are open at once, each with its own buffer from $B000
; (files.inc). Every byte counts here: this code is part of every program
; image that opens a file.

        .export         _open, _close, fileio
        .destructor     closeall

        .import         popax, popptr1, addysp, __directerrno
        .import         cffa1present, cffa1call
        .import         filehook

        .include        "zeropage.inc"
        .include        "errno.inc"
        .include        "fcntl.inc"
        .include        "machine.inc"
        .include        "files.inc"

        .zeropage

flenlo: .res    MAXFILES        ; file length
flenhi: .res    MAXFILES
fposlo: .res    MAXFILES        ; where the next read or write starts
fposhi: .res    MAXFILES
slot:   .res    1               ; the slot open() and release work on

        .bss

fflags: .res    MAXFILES        ; F_ flags, 0 for a free slot
fnames: .res    MAXFILES * NAMESTEP     ; a byte for the device, then the name

        .code

; int open (const char* name, int flags, ...);
; The file must exist unless O_CREAT is given; O_TRUNC empties it, O_EXCL
; refuses one that exists. A new or emptied file is saved at once, so a full
; card shows here and not at close().
.proc   _open
        dey                     ; drop the mode argument, if there is one
        dey
        dey
        dey
        jsr     addysp
        jsr     popax
        sta     tmp3            ; flags (the high byte has none)
        jsr     popptr1         ; name
        jsr     cffa1present
        lda     #ENODEV
        bcs     error

        ldx     #0              ; a free slot
find:   lda     fflags,x
        bpl     found
        inx
        cpx     #MAXFILES
        bcc     find
        lda     #EMFILE
error:  jmp     __directerrno

found:  stx     slot
        jsr     slotparams
        ldy     #0
copy:   lda     (ptr1),y        ; the name, with its zero byte, after the
        iny                     ; byte the device skips
        sta     (CFFA1_NAME),y
        tax                     ; the end?
        beq     copied
        cpy     #NAMEMAX+1      ; longer than a card title?
        bcc     copy
        lda     #EINVAL
        bne     error
copied: lda     #ENOENT         ; no name at all?
        cpy     #2
        bcc     error

        ldx     #CFFA1_READ     ; loads the file when it is on the card
        jsr     cffa1call
        ldx     slot
        lda     #O_CREAT
        bcc     oncard
        bit     tmp3
        bne     empty
        lda     #ENOENT
        bne     error

oncard: and     tmp3
        beq     :+
        bit     tmp3            ; O_EXCL is bit 7
        bpl     :+
        lda     #EEXIST
        bne     error
:       lda     CFFA1_LENGTH    ; more than a buffer holds?
        cmp     #<(BUFSIZE+1)
        lda     CFFA1_LENGTH+1
        sbc     #>(BUFSIZE+1)
        lda     #ENOMEM
        bcs     error
        lda     tmp3
        and     #O_TRUNC|O_WRONLY
        cmp     #O_TRUNC|O_WRONLY
        bne     ready

empty:  lda     #0              ; a new or emptied file goes to the card now
        sta     CFFA1_LENGTH
        sta     CFFA1_LENGTH+1
        ldx     #CFFA1_WRITE
        jsr     cffa1call
        ldx     slot
        lda     #ENOSPC
        bcs     error

ready:  lda     CFFA1_LENGTH
        sta     flenlo,x
        lda     CFFA1_LENGTH+1
        sta     flenhi,x
        lda     #0
        sta     fposlo,x
        sta     fposhi,x
        lda     tmp3            ; the open flags' other bits do not
        ora     #F_OPEN         ; matter to the F_ tests
        sta     fflags,x
        lda     #<fileio        ; read() and write() now reach the files
        sta     filehook+1
        lda     #>fileio
        sta     filehook+2
        .assert FIRSTFD = 3, error, "the descriptor is made with three INX"
        inx                     ; descriptor = slot + FIRSTFD
        inx
        inx
        txa
        ldx     #0
        rts
.endproc

; int __fastcall__ close (int fd);
; Saves a file opened for writing. The descriptor is free afterwards even
; when the save fails (ENOSPC: the card is full, or its blocks are smaller
; than the file). Closing 0-2, the console, succeeds and changes nothing:
; freopen() closes a standard stream's descriptor before it opens the file.
.proc   _close
        cpx     #0
        bne     bad
        cmp     #FIRSTFD
        bcc     done
        ldy     #F_OPEN
        jsr     fileslot
        bcs     bad
        jsr     release
        lda     #ENOSPC
        bcs     fail
done:   lda     #0
        tax
        rts
bad:    lda     #EBADF
fail:   jmp     __directerrno
.endproc

; At exit: saves the files the program left open.
.proc   closeall
        ldx     #MAXFILES-1
next:   lda     fflags,x
        bpl     :+
        jsr     release
:       dex
        bpl     next
        rts
.endproc

; X = slot: saves a file opened for writing and frees the slot. Carry set
; when the device refused. Keeps X.
.proc   release
        lda     fflags,x
        and     #F_WRITE
        clc
        beq     done
        stx     slot
        jsr     slotparams
        lda     flenlo,x
        sta     CFFA1_LENGTH
        lda     flenhi,x
        sta     CFFA1_LENGTH+1
        ldx     #CFFA1_WRITE
        jsr     cffa1call
        ldx     slot
done:   lda     #0
        sta     fflags,x
        rts
.endproc

; A = descriptor (high byte 0), Y = the flags it needs: X = its slot and
; carry clear when it is an open file with them, carry set otherwise.
.proc   fileslot
        sty     tmp1
        sec
        sbc     #FIRSTFD        ; below FIRSTFD wraps around: too large
        cmp     #MAXFILES
        bcs     bad
        tax
        lda     fflags,x
        and     tmp1
        beq     bad
        clc
        rts
bad:    sec
        rts
.endproc

; X = slot: the device's name word points one byte before the slot's name,
; as the device wants it, and its buffer word at the slot's buffer. Keeps X.
.proc   slotparams
        txa
        asl     a
        asl     a
        asl     a
        asl     a
        pha                     ; slot * 16
        asl     a               ; slot * NAMESTEP
        adc     #<fnames
        sta     CFFA1_NAME
        lda     #>fnames
        adc     #0
        sta     CFFA1_NAME+1
        lda     #0
        sta     CFFA1_BUFFER
        pla
        adc     #BUFPAGE
        sta     CFFA1_BUFFER+1
        rts
.endproc

; read() and write() for a file: A = descriptor, ptr1 = buffer, ptr2 =
; count; carry set for write.
fileio: bcs     filewrite

; Reads what is left up to count; 0 at the end of the file.
.proc   fileread
        ldy     #F_READ
        jsr     fileslot
        bcs     ebadf
        sec                     ; left = length - position
        lda     flenlo,x
        sbc     fposlo,x
        sta     tmp1
        lda     flenhi,x
        sbc     fposhi,x
        sta     tmp2
        lda     ptr2            ; fewer wanted?
        cmp     tmp1
        lda     ptr2+1
        sbc     tmp2
        bcc     :+
        lda     tmp1
        sta     ptr2
        lda     tmp2
        sta     ptr2+1
:       lda     ptr1            ; from the file buffer to the caller's
        sta     ptr3
        lda     ptr1+1
        sta     ptr3+1
        jsr     bufpos
        sta     ptr1
        sty     ptr1+1
        jmp     transfer
.endproc

; Writes all or nothing: a write that would take the file past BUFSIZE
; bytes fails with ENOSPC.
.proc   filewrite
        ldy     #F_WRITE
        jsr     fileslot
        bcs     bad
        lda     fflags,x
        and     #F_APPEND
        beq     :+
        lda     flenlo,x        ; appending: always at the end
        sta     fposlo,x
        lda     flenhi,x
        sta     fposhi,x
:       clc                     ; where the write ends
        lda     fposlo,x
        adc     ptr2
        sta     tmp3
        lda     fposhi,x
        adc     ptr2+1
        sta     tmp4
        bcs     full
        lda     tmp3            ; past BUFSIZE?
        cmp     #<(BUFSIZE+1)
        lda     tmp4
        sbc     #>(BUFSIZE+1)
        bcs     full
        lda     flenlo,x        ; a longer file?
        cmp     tmp3
        lda     flenhi,x
        sbc     tmp4
        bcs     :+
        lda     tmp3
        sta     flenlo,x
        lda     tmp4
        sta     flenhi,x
:       jsr     bufpos          ; from the caller's data to the file buffer
        sta     ptr3
        sty     ptr3+1
        jmp     transfer
full:   lda     #ENOSPC
        .byte   $2C             ; skips the next instruction
bad:    lda     #EBADF
        jmp     __directerrno
.endproc
ebadf   = filewrite::bad

; Y/A = where slot X's position lies in its buffer. Keeps X.
.proc   bufpos
        txa
        asl     a
        asl     a
        asl     a
        asl     a
        adc     #BUFPAGE
        adc     fposhi,x
        tay
        lda     fposlo,x
        rts
.endproc

; Copies ptr2 bytes from (ptr1) to (ptr3), moves slot X on by as many and
; returns their number.
.proc   transfer
        ldy     #0
        lda     ptr2+1          ; pages to go
        sta     tmp2
next:   cpy     ptr2            ; at the end of the last page?
        bne     copy
        lda     tmp2
        beq     done
        dec     tmp2
copy:   lda     (ptr1),y
        sta     (ptr3),y
        iny
        bne     next
        inc     ptr1+1
        inc     ptr3+1
        jmp     next
done:   clc
        lda     fposlo,x
        adc     ptr2
        sta     fposlo,x
        lda     fposhi,x
        adc     ptr2+1
        sta     fposhi,x
        lda     ptr2
        ldx     ptr2+1
        rts
.endproc
