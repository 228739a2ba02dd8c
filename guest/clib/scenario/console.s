; The scenario's own console: texts from the scenario card, and the keys
; the player types into it.

        .export         _PrintText, _GetKey, _WaitKey, _Sleep

        .include        "scenario.inc"

        .code

; char PrintText (const char* name);
; Prints the section "@name" of the card's text blocks: 1, or 0 when absent.
.proc   _PrintText
        sta     ARGPTR
        stx     ARGPTR+1
        lda     #SC_PRINTTEXT
        bne     result
.endproc

; char GetKey ();
; The next key typed into the scenario console, 0 when none waits.
.proc   _GetKey
        lda     #SC_GETKEY
.endproc

.proc   result
        jsr     SCCALL
        ldx     #0
        rts
.endproc

; char WaitKey ();
; Waits for a key, asleep in between.
.proc   _WaitKey
look:   jsr     _GetKey
        cmp     #0
        bne     done
        jsr     _Sleep
        jmp     look
done:   rts
.endproc

; void Sleep ();
; Stops the scenario until a key is typed or the game core starts; returns
; at once when a key waits or the game core runs.
.proc   _Sleep
        lda     #SC_SLEEP
        jsr     SCCALL
        rts
.endproc
