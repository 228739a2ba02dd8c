; Checking a game program: its registers, a run of the game core until it
; halts or for at most a number of cycles, the keys it reads and what it
; prints, and an interrupt.

        .export         _SetGameRegs, _GetGameRegs, _RunGame, _GameIRQ
        .export         _GameKeys, _GameOutput
        .import         popax

        .include        "scenario.inc"

        .code

; void SetGameRegs (const struct GameRegs* regs);
.proc   _SetGameRegs
        ldy     #SC_SETREGS
        bne     pointer
.endproc

; void GetGameRegs (struct GameRegs* regs);
.proc   _GetGameRegs
        ldy     #SC_GETREGS
        bne     pointer
.endproc

; void GameKeys (const char* keys);
.proc   _GameKeys
        ldy     #SC_GAMEKEYS
.endproc

; The call in Y with the pointer in A/X.
.proc   pointer
        sta     ARGPTR
        stx     ARGPTR+1
        tya
        jsr     SCCALL
        rts
.endproc

; char RunGame (unsigned int cycles);
; 0: halted, 1: still running after the cycles (then stopped), 2: it wrote
; into the scenario's memory (put back). MemAddr holds the cycles it ran.
.proc   _RunGame
        sta     MEMADDR
        stx     MEMADDR+1
        lda     #SC_RUNGAME
        bne     result
.endproc

; char GameIRQ ();
; 1 when the game core took the interrupt, 0 when its I flag masked it.
.proc   _GameIRQ
        lda     #SC_GAMEIRQ
.endproc

.proc   result
        jsr     SCCALL
        ldx     #0
        rts
.endproc

; char GameOutput (char* buf, char size);
; At most size - 1 bytes the last RunGame wrote to $FFD0, and a zero byte.
.proc   _GameOutput
        pha
        jsr     popax
        sta     ARGPTR
        stx     ARGPTR+1
        pla
        tay
        lda     #SC_GAMEOUTPUT
        bne     result
.endproc
