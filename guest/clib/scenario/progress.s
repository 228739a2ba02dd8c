; The workspace's progress file: what a scenario (a lesson of the course)
; has reached, remembered between runs.

        .export         _MarkDone, _IsDone

        .include        "scenario.inc"

        .code

; void MarkDone (const char* name);
.proc   _MarkDone
        ldy     #SC_MARKDONE
        bne     named
.endproc

; char IsDone (const char* name);
.proc   _IsDone
        ldy     #SC_ISDONE
.endproc

.proc   named
        sta     ARGPTR
        stx     ARGPTR+1
        tya
        jsr     SCCALL
        ldx     #0
        rts
.endproc
