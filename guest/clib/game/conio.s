; Console calls of conio.h that the machine can do: clear, write a character,
; test for a key, and take a key without echo.

        .export         _clrscr, _cputc, _kbhit, _cgetc
        .import         getkey, pending

        .include        "machine.inc"

        .code

; void clrscr (void);
.proc   _clrscr
        lda     #CLEARCHAR
        sta     CHROUT
        rts
.endproc

; void __fastcall__ cputc (char c);
.proc   _cputc
        sta     CHROUT
        rts
.endproc

; unsigned char kbhit (void);
; A = 1 when a key waits, else 0; X = 0. The key stays for getkey.
.proc   _kbhit
        bit     pending
        bmi     yes
        lda     KEYRDY
        sta     pending
        bmi     yes
        lda     #0
        tax
        rts
yes:    lda     #1
        ldx     #0
        rts
.endproc

; char cgetc (void);
_cgetc  = getkey
