; What every lesson of the course shares (lesson.h): the lesson's flow,
; running the learner's program, and the line of text the checks build.
; In assembly, so that a lesson with its texts' logic and its checks fits
; the scenario area below $FEB0.

        .export         _regs, _Teach, _ClearRegs, _Run
        .export         _Say, _SayHex, _SayWord, _SayNumber, _SayBytes, _SayText, _Show
        .export         _Case, _Finished, _Right, _Wrong, _WrongAt, _WrongBecause
        .import         _PrintText, _GetKey, _WaitKey, _Sleep, _IsDone, _MarkDone
        .import         _LoadBlock, _SetGameRegs, _GetGameRegs, _RunGame, _CPUStop
        .import         popa, popax, callax

        .include        "zeropage.inc"
        .include        "scenario.inc"

        LINEMAX = 78
        PROGRAM = $2000         ; where Test puts the learner's program
        JMPABS  = $4C

        .bss

_regs:  .res    7               ; struct GameRegs: A, X, Y, P, S, PC
line:   .res    LINEMAX + 1
length: .res    1
lesson: .res    1
pages:  .res    1
example:.res    2               ; the lesson's example runner
check:  .res    2               ; the lesson's checks

        .data

name:   .byte   "Course 0", 0   ; the progress name; its digit changes
page:   .byte   "p1", 0         ; the section of a page; its digit changes

        .rodata

hexdigits:
        .byte   "0123456789ABCDEF"
tens:   .byte   1, 10, 100
s_progress:
        .byte   "Passed so far:", 0
s_space:.byte   "space", 0
s_before:
        .byte   "before", 0
s_source:
        .byte   "example.s", 0
s_example:
        .byte   "example", 0
s_exercise:
        .byte   "exercise", 0
s_debug:.byte   "debug", 0
s_wait: .byte   "wait", 0
s_arrived:
        .byte   "arrived", 0
s_passed:
        .byte   "passed", 0
s_timeout:
        .byte   "timeout", 0
s_runaway:
        .byte   "runaway", 0
s_case: .byte   "Case ", 0
s_colon:.byte   ": ", 0
s_right:.byte   " - right", 0
s_wrong:.byte   " - wrong", 0
s_indent:
        .byte   "  ", 0
s_should:
        .byte   " should be ", 0
s_is:   .byte   ", is ", 0
s_enter:.byte   "<Enter>", 0
empty:  .byte   0

        .code

; The lesson --------------------------------------------------------------

; void Teach (char lesson, char pages, void (*run)(void), char (*check)(void));
.proc   _Teach
        sta     check
        stx     check+1
        jsr     popax
        sta     example
        stx     example+1
        jsr     popa
        sta     pages
        jsr     popa
        sta     lesson
        lda     #'1'
        sta     page+1
next:   lda     #<page          ; the pages, a key after each
        ldx     #>page
        jsr     _PrintText
        lda     page+1
        cmp     #'1'
        bne     key
        jsr     progress        ; under the first page
key:    jsr     awaitkey
        inc     page+1
        lda     page+1
        sec
        sbc     #'0'
        cmp     pages
        bcc     next
        beq     next
        jsr     showexample
        jsr     awaitkey
        jsr     exercise
try:    jsr     awaitprogram    ; every program that arrives, until it passes
        lda     check
        ldx     check+1
        jsr     callax
        cmp     #0
        beq     try
passed: jsr     setname
        jsr     _MarkDone
        jsr     blank
        lda     #<s_passed
        ldx     #>s_passed
        jmp     _PrintText
.endproc

; "Passed so far: 1 2 - - - - - -" after an empty line, and a word when
; this lesson is among them.
.proc   progress
        jsr     blank
        lda     #<s_progress
        ldx     #>s_progress
        jsr     _Say
        lda     #'1'
        sta     name+7
next:   lda     #' '
        jsr     saychar
        lda     #<name
        ldx     #>name
        jsr     _IsDone
        cmp     #0
        beq     no
        lda     name+7
        bne     put
no:     lda     #'-'
put:    jsr     saychar
        inc     name+7
        lda     name+7
        cmp     #'9'
        bne     next
        jsr     _Show
        jsr     setname
        jsr     _IsDone
        cmp     #0
        beq     done
        lda     #<s_before
        ldx     #>s_before
        jmp     _PrintText
done:   rts
.endproc

; An empty console line.
.proc   blank
        lda     #<empty
        ldx     #>empty
        jmp     print
.endproc

; The progress name of this lesson, in A/X.
.proc   setname
        lda     lesson
        clc
        adc     #'0'
        sta     name+7
        lda     #<name
        ldx     #>name
        rts
.endproc

.proc   awaitkey
        lda     #<s_space
        ldx     #>s_space
        jsr     _PrintText
        jmp     _WaitKey
.endproc

; The exercise, and how to debug a check.
.proc   exercise
        lda     #<s_exercise
        ldx     #>s_exercise
        jsr     _PrintText
        lda     #<s_debug
        ldx     #>s_debug
        jmp     _PrintText
.endproc

; The example's source; after a key the example loaded at $2000 and run
; by the lesson's runner, and what the lesson says about it.
.proc   showexample
        jsr     blank
        lda     #<s_source
        ldx     #>s_source
        jsr     _PrintText
        jsr     awaitkey
        lda     #<s_example
        ldx     #>s_example
        jsr     _LoadBlock
        jsr     _ClearRegs
        lda     example
        ldx     example+1
        jsr     callax
        lda     #<s_example
        ldx     #>s_example
        jmp     _PrintText
.endproc

; Test puts the program at $2000 (and starts it, which wakes the lesson):
; the lesson marks $2000 with JMP $2000 and sleeps until the mark is gone.
; Meanwhile E shows the example again and X the exercise.
.proc   awaitprogram
        jsr     _CPUStop
        jsr     mark
        jsr     blank
        lda     #<s_wait
        ldx     #>s_wait
        jsr     _PrintText
look:   jsr     _GetKey
        and     #$DF            ; capitals
        cmp     #'E'
        bne     notE
        jsr     showexample
        jsr     mark
notE:   cmp     #'X'
        bne     test
        jsr     exercise
test:   lda     PROGRAM
        cmp     #JMPABS
        bne     arrived
        lda     PROGRAM+1
        cmp     #<PROGRAM
        bne     arrived
        lda     PROGRAM+2
        cmp     #>PROGRAM
        bne     arrived
        jsr     _Sleep
        jmp     look
arrived:jsr     _CPUStop
        jsr     blank
        lda     #<s_arrived
        ldx     #>s_arrived
        jmp     _PrintText
mark:   lda     #JMPABS
        sta     PROGRAM
        lda     #<PROGRAM
        sta     PROGRAM+1
        lda     #>PROGRAM
        sta     PROGRAM+2
        rts
.endproc

; Running the program -----------------------------------------------------

; void ClearRegs (void);
.proc   _ClearRegs
        lda     #0
        ldx     #6
clear:  sta     _regs,x
        dex
        bpl     clear
        lda     #$24            ; I and the unused bit
        sta     _regs+3
        rts
.endproc

; char Run (unsigned int pc, unsigned int cycles);
.proc   _Run
        pha
        txa
        pha
        jsr     popax
        sta     _regs+5
        stx     _regs+6
        lda     #$FF
        sta     _regs+4
        lda     #<_regs
        ldx     #>_regs
        jsr     _SetGameRegs
        pla
        tax
        pla
        jsr     _RunGame
        pha
        lda     #<_regs
        ldx     #>_regs
        jsr     _GetGameRegs
        pla
        ldx     #0
        rts
.endproc

; Cases -------------------------------------------------------------------

; void Case (char n);
.proc   _Case
        pha
        lda     #<s_case
        ldx     #>s_case
        jsr     _Say
        pla
        clc
        adc     #'0'
        jsr     saychar
        lda     #<s_colon
        ldx     #>s_colon
        jmp     _Say
.endproc

; char Finished (char result);
.proc   _Finished
        cmp     #0
        bne     failed
        lda     #1
        ldx     #0
        rts
failed: cmp     #1
        bne     runaway
        lda     #<s_timeout
        ldx     #>s_timeout
        jmp     because
runaway:lda     #<s_runaway
        ldx     #>s_runaway
because:jsr     _WrongBecause
        lda     #0
        tax
        rts
.endproc

; void Right (void);
.proc   _Right
        lda     #<s_right
        ldx     #>s_right
        jsr     _Say
        jmp     _Show
.endproc

.proc   wrongline
        lda     #<s_wrong
        ldx     #>s_wrong
        jsr     _Say
        jmp     _Show
.endproc

; void WrongBecause (const char* hint);
.proc   _WrongBecause
        sta     ptr3
        stx     ptr3+1
        jsr     wrongline
        lda     ptr3
        ldx     ptr3+1
        jmp     _PrintText
.endproc

; void Wrong (const char* what, unsigned char want, unsigned char got);
.proc   _Wrong
        jsr     wrongargs
        lda     ptr3
        ldx     ptr3+1
        jsr     _Say
        jmp     values
.endproc

; void WrongAt (unsigned int addr, unsigned char want, unsigned char got);
.proc   _WrongAt
        jsr     wrongargs
        lda     ptr3
        ldx     ptr3+1
        jsr     _SayWord
        jmp     values
.endproc

; got to tmp3, want to tmp4, the first argument to ptr3; then the
; case line ends as wrong.
.proc   wrongargs
        sta     tmp3
        jsr     popa
        sta     tmp4
        jsr     popax
        sta     ptr3
        stx     ptr3+1
        jsr     wrongline
        lda     #<s_indent
        ldx     #>s_indent
        jmp     _Say
.endproc

; " should be $ww, is $gg."
.proc   values
        lda     #<s_should
        ldx     #>s_should
        jsr     _Say
        lda     tmp4
        jsr     _SayHex
        lda     #<s_is
        ldx     #>s_is
        jsr     _Say
        lda     tmp3
        jsr     _SayHex
        lda     #'.'
        jsr     saychar
        jmp     _Show
.endproc

; The line ----------------------------------------------------------------

; A character to the line while it has room; keeps Y.
.proc   saychar
        ldx     length
        cpx     #LINEMAX
        bcs     full
        sta     line,x
        inc     length
full:   rts
.endproc

; void Say (const char* text);
.proc   _Say
        sta     ptr1
        stx     ptr1+1
        ldy     #0
next:   lda     (ptr1),y
        beq     done
        jsr     saychar
        iny
        bne     next
done:   rts
.endproc

; void SayHex (unsigned char b);  "$hh"
.proc   _SayHex
        pha
        lda     #'$'
        jsr     saychar
        pla
.endproc

; The two hex digits of A; keeps Y.
.proc   digits
        pha
        lsr     a
        lsr     a
        lsr     a
        lsr     a
        jsr     digit
        pla
        and     #$0F
digit:  tax
        lda     hexdigits,x
        jmp     saychar
.endproc

; void SayWord (unsigned int w);  "$hhhh"
.proc   _SayWord
        pha
        txa
        jsr     _SayHex
        pla
        jmp     digits
.endproc

; void SayNumber (unsigned char n);  in decimal
.proc   _SayNumber
        sta     tmp2
        lda     #0
        sta     tmp1            ; bit 7: a digit was shown
        ldy     #2
place:  ldx     #'0'
        lda     tmp2
sub:    cmp     tens,y
        bcc     show
        sbc     tens,y
        inx
        bne     sub
show:   sta     tmp2
        txa
        cpy     #0
        beq     put             ; the ones always
        bit     tmp1
        bmi     put
        cmp     #'0'
        beq     skip            ; no leading zeros
put:    jsr     saychar
        lda     #$80
        sta     tmp1
skip:   dey
        bpl     place
        rts
.endproc

; void SayBytes (unsigned int addr, unsigned char count);  "hh hh hh"
.proc   _SayBytes
        sta     tmp3
        jsr     popax
        sta     ptr2
        stx     ptr2+1
        ldy     #0
        cpy     tmp3
        beq     done
next:   lda     (ptr2),y
        jsr     digits
        iny
        cpy     tmp3
        beq     done
        lda     #' '
        jsr     saychar
        jmp     next
done:   rts
.endproc

; void SayText (const char* text);  in quotes, Enter as <Enter>
.proc   _SayText
        sta     ptr2
        stx     ptr2+1
        lda     #'"'
        jsr     saychar
        ldy     #0
next:   lda     (ptr2),y
        beq     done
        cmp     #$0A
        bne     other
        sty     tmp3
        lda     #<s_enter
        ldx     #>s_enter
        jsr     _Say
        ldy     tmp3
        jmp     on
other:  cmp     #' '
        bcs     put
        lda     #'.'
put:    jsr     saychar
on:     iny
        bne     next
done:   lda     #'"'
        jmp     saychar
.endproc

; void Show (void);  the line on the console, and a new one begins
.proc   _Show
        ldx     length
        lda     #0
        sta     line,x
        sta     length
        lda     #<line
        ldx     #>line
.endproc

; The string at A/X as a console line.
.proc   print
        sta     ARGPTR
        stx     ARGPTR+1
        jsr     PRINT
        rts
.endproc
