; The simple kernel: a small command monitor for the game machine.
; It reads whole command lines in the console's command mode, looks the
; first word up in the command table and runs its handler. Numbers are
; decimal, $hex or 0xhex; names and commands ignore letter case.

; Console and kernel entry points.
CHROUT   = $FFD0        ; write: character ($0D new line, $FF clears)
HEXOUT   = $FFD2        ; write: two hexadecimal digits
STROUT   = $FFD4        ; call: zero-terminated string at A/X
KEYRDY   = $FFE0        ; read: bit 7 set when a line waits
TERMMODE = $FFE2        ; 0: command lines
CMDBUF   = $FFE4        ; word: where a command line goes
HALT     = $FFF0        ; call: end of program

; CFFA1 storage device.
CFFA1    = $900C        ; X = command
CFFA1ID  = $AFDC        ; $CF $FA when the device is there
CF_ERROR = $04
CF_DIR   = $10
CF_NEXT  = $12
CF_WRITE = $20
CF_READ  = $22
CF_BUF   = $00          ; word: data address
CF_NAME  = $02          ; word: the name starts one byte after it
CF_LEN   = $09          ; word: length
CF_ENTRY = $0B          ; word: directory entry name, 0 at the end

BASIC    = $5000        ; the built-in BASIC image, when loaded
IOPAGE   = $FF00        ; ports and vectors up to $FFFF: no RAM for code
LINE     = $0200        ; the command line buffer
TOKMAX   = 40           ; longest word kept from a line
NAMEMAX  = 20           ; longest file name on a card
DUMPLINE = 8            ; bytes per MEM line
DUMPDEF  = 64           ; MEM length when none is given

; Zero page, $C0 up (a scenario program keeps $E0-$FF).
ptr      = $C0          ; word: address being worked on
count    = $C2          ; word: bytes left
num      = $C4          ; word: the last number read
tmp      = $C6          ; word: scratch
jump     = $C8          ; word: handler or GO target
strp     = $CA          ; word: string being compared or printed
pos      = $CC          ; read position in LINE
cmd      = $CD          ; command table offset (index * 2)
savesp   = $CE          ; stack pointer at the prompt
byte     = $CF          ; a byte argument
col      = $D0          ; MEM column

.macro  putc ch
        lda #ch
        sta CHROUT
.endmacro

.macro  puts str
        lda #<(str)
        ldx #>(str)
        jsr STROUT
.endmacro

; A string on a line of its own: a $0D inside a string is not a line end
; everywhere, so new lines are always written alone.
.macro  putsln str
        puts str
        jsr newline
.endmacro

.macro  setword addr, value
        lda #<(value)
        sta addr
        lda #>(value)
        sta addr+1
.endmacro

.macro  copyword dest, src
        lda src
        sta dest
        lda src+1
        sta dest+1
.endmacro

.code
start:  cld
        lda #0
        sta TERMMODE
        setword CMDBUF, LINE
        putsln banner

; Prompt, wait for a line, run it.
prompt: tsx
        stx savesp
        puts promptmsg
wait:   bit KEYRDY
        bpl wait
        putc $0D                ; the typed line stays on its own line
        lda #0
        sta pos
        jsr skipprompt
        jsr token
        beq prompt              ; empty line
        jsr lookup
        bcs unknown
        jsr run
        jmp prompt

unknown:
        puts unknownmsg
        jsr printtok
        putsln typehelp
        jmp prompt

run:    ldx cmd
        lda handlers,x
        sta jump
        lda handlers+1,x
        sta jump+1
        jmp (jump)

; A line typed after the prompt still carries it, and whatever a routine
; printed before the prompt ("G> HELP"): the command starts after the last
; "> " of the line; leading '>' and spaces are skipped too.
skipprompt:
        ldy #0
        ldx #0                  ; just after the last "> ", 0 when none
@find:  lda LINE,y
        beq @start
        cmp #'>'
        bne @nextc
        lda LINE+1,y
        cmp #' '
        bne @nextc
        tya
        clc
        adc #2
        tax
@nextc: iny
        bne @find
@start: txa
        tay
@loop:  lda LINE,y
        cmp #'>'
        beq @next
        cmp #' '
        bne @done
@next:  iny
        bne @loop
@done:  sty pos
        rts

; Copies the next word of the line to tok (zero-terminated, at most
; TOKMAX characters; the rest of a longer word is dropped). Returns its
; length in A and tokend, Z set when the line has no more words.
token:  ldy pos
@skip:  lda LINE,y
        cmp #' '
        bne @word
        iny
        bne @skip
@word:  ldx #0
@copy:  lda LINE,y
        beq @end
        cmp #' '
        beq @end
        cpx #TOKMAX
        bcs @drop
        sta tok,x
        inx
@drop:  iny
        bne @copy
@end:   sty pos
        lda #0
        sta tok,x
        stx toklen
        txa
        rts

; Upper-cases A when it is a letter.
upcase: cmp #'a'
        bcc @done
        cmp #'z'+1
        bcs @done
        and #$DF
@done:  rts

; Finds tok in the command table: carry clear and cmd set when found.
lookup: ldx #0
@entry: lda names,x
        sta strp
        lda names+1,x
        sta strp+1
        ora strp
        beq @none
        ldy #0
@cmp:   lda tok,y
        jsr upcase
        cmp (strp),y
        bne @next
        cmp #0
        beq @found
        iny
        bne @cmp
@next:  inx
        inx
        bne @entry
@none:  sec
        rts
@found: stx cmd
        clc
        rts

printtok:
        puts tok
        rts

newline:
        putc $0D
        rts

; Prints the word at ptr as four hexadecimal digits.
hexptr: lda ptr+1
        sta HEXOUT
        lda ptr
        sta HEXOUT
        rts

; ---------------------------------------------------------------- errors
; Every error prints its message, drops what the handler had on the
; stack and goes back to the prompt.

; Missing argument: the command's usage.
missing:
        puts missingmsg
usage:  puts usagemsg
        ldx cmd
        lda usages,x
        pha
        lda usages+1,x
        tax
        pla
        jsr STROUT
        jsr newline
        jmp abort

toomany:
        puts toomanymsg
        jmp usage

badnum: puts badnummsg
        jmp tokerror
badbyte:
        puts badbytemsg
        jmp tokerror
longname:
        puts longnamemsg
tokerror:
        jsr printtok
        putsln endmsg
abort:  ldx savesp
        txs
        jmp prompt

nodevice:
        putsln nodevicemsg
        jmp abort

; The device's own message for the call that failed.
devfail:
        ldx #CF_ERROR
        jsr CFFA1
        jsr newline
        jmp abort

; ------------------------------------------------------------- arguments

; Next word as a number into num; a missing word is an error.
argnum: jsr token
        bne @have
        jmp missing
@have:  jmp number

; Next word as a number into num; carry set when the line has no more.
optnum: jsr token
        bne @have
        sec
        rts
@have:  jsr number
        clc
        rts

; Next word as a byte into A (and byte).
argbyte:
        jsr argnum
        lda num+1
        bne badbyte
        lda num
        sta byte
        rts

; The line must end here.
argend: jsr token
        bne toomany
        rts

; Next word as a file name into name+1.
argname:
        jsr token
        bne @have
        jmp missing
@have:  cmp #NAMEMAX+1
        bcc @fits
        jmp longname
@fits:
        ldx #0
@copy:  lda tok,x
        sta name+1,x
        beq @done
        inx
        bne @copy
@done:  rts

; Converts tok into num: decimal digits, or hexadecimal digits after
; '$' or '0x'. Anything else, or a value past $FFFF, is a bad number.
number: lda #0
        sta num
        sta num+1
        ldy #0
        lda tok
        cmp #'$'
        beq @hex1
        cmp #'0'
        bne @dec
        lda tok+1
        jsr upcase
        cmp #'X'
        bne @dec
        iny
@hex1:  iny
        lda tok,y               ; at least one digit
        beq @bad
@hex:   lda tok,y
        beq @ok
        jsr hexdigit
        bcs @bad
        tax
        lda num+1
        and #$F0
        bne @bad                ; would pass $FFFF
        txa
        ldx #4
@shift: asl num
        rol num+1
        dex
        bne @shift
        ora num
        sta num
        iny
        bne @hex
@dec:   lda tok,y
        beq @ok
        sec
        sbc #'0'
        cmp #10
        bcs @bad
        pha
        jsr times10
        pla
        bcs @bad
        adc num                 ; carry is clear here
        sta num
        lda num+1
        adc #0
        sta num+1
        bcs @bad
        iny
        bne @dec
@ok:    rts
@bad:   jmp badnum

; num := num * 10; carry set when it overflows.
times10:
        asl num
        rol num+1
        bcs @out
        copyword tmp, num
        asl num
        rol num+1
        bcs @out
        asl num
        rol num+1
        bcs @out
        lda num
        adc tmp                 ; carry is clear here
        sta num
        lda num+1
        adc tmp+1
        sta num+1
@out:   rts

; A hexadecimal digit's value in A; carry set when A is not one.
hexdigit:
        jsr upcase
        sec
        sbc #'0'
        cmp #10
        bcc @ok
        sbc #'A'-'0'            ; carry is set here
        cmp #6
        bcs @bad
        adc #10
@ok:    clc
        rts
@bad:   sec
        rts

; Stops with "No storage device." unless the CFFA1 is installed.
needdevice:
        lda CFFA1ID
        cmp #$CF
        bne @none
        lda CFFA1ID+1
        cmp #$FA
        bne @none
        rts
@none:  jmp nodevice

; Calls the device with the command in X; a failure prints its message.
device: clc
        jsr CFFA1
        bcc @ok
        jmp devfail
@ok:    rts

; -------------------------------------------------------------- commands

cmdhelp:
        jsr argend
        ldx #0
@line:  stx col
        lda helplines,x
        sta strp
        lda helplines+1,x
        sta strp+1
        ora strp
        beq @done
        lda strp
        ldx strp+1
        jsr STROUT
        jsr newline
        ldx col
        inx
        inx
        bne @line
@done:  rts

cmdpeek:
        jsr argnum
        jsr argend
        copyword ptr, num
        jsr hexptr
        putc ':'
        putc ' '
        ldy #0
        lda (ptr),y
        sta HEXOUT
        jmp newline

; MEM addr [len]: lines of DUMPLINE bytes, each after its address.
cmdmem: jsr argnum
        copyword ptr, num
        setword count, DUMPDEF
        jsr optnum
        bcs @args
        copyword count, num
        jsr argend
@args:  lda #0
        sta col
@loop:  lda count
        ora count+1
        beq @done
        lda col
        bne @byte
        jsr hexptr
        putc ':'
@byte:  putc ' '
        ldy #0
        lda (ptr),y
        sta HEXOUT
        inc ptr
        bne @count
        inc ptr+1
@count: lda count
        bne @low
        dec count+1
@low:   dec count
        inc col
        lda col
        cmp #DUMPLINE
        bne @loop
        lda #0
        sta col
        jsr newline
        jmp @loop
@done:  lda col
        beq @end
        jsr newline
@end:   rts

; POKE addr byte [byte...]: every byte is checked before any is stored.
cmdpoke:
        jsr argnum
        copyword ptr, num
        lda pos
        pha
        jsr argbyte             ; at least one
@check: jsr optnum
        bcs @store
        lda num+1
        bne @bad
        beq @check
@bad:   jmp badbyte
@store: pla
        sta pos
@next:  jsr optnum
        bcs @done
        lda num
        ldy #0
        sta (ptr),y
        inc ptr
        bne @next
        inc ptr+1
        jmp @next
@done:  rts

; FILL addr len byte
cmdfill:
        jsr argnum
        copyword ptr, num
        jsr argnum
        copyword count, num
        jsr argbyte
        jsr argend
        ldy #0
@loop:  lda count
        ora count+1
        beq @done
        lda byte
        sta (ptr),y
        inc ptr
        bne @count
        inc ptr+1
@count: lda count
        bne @low
        dec count+1
@low:   dec count
        jmp @loop
@done:  rts

; GO addr: the routine returns to the prompt with RTS. Refused: the page
; of ports and vectors, where no routine can be, and a zero byte, a BRK that
; would end the kernel instead of running anything.
cmdgo:  jsr argnum
        jsr argend
        copyword ptr, num
        lda ptr+1
        cmp #>IOPAGE
        beq @noram
        ldy #0
        lda (ptr),y
        beq @empty
        copyword jump, num
        jmp (jump)
@noram: puts noram1msg
        jsr hexptr
        putsln noram2msg
        rts
@empty: puts empty1msg
        jsr hexptr
        putsln empty2msg
        rts

cmddir: jsr argend
        jsr needdevice
        ldx #CF_DIR
        jsr device
@next:  ldx #CF_NEXT
        jsr device
        lda CF_ENTRY
        ora CF_ENTRY+1
        beq @done
        lda CF_ENTRY
        ldx CF_ENTRY+1
        jsr STROUT
        jsr newline
        jmp @next
@done:  rts

; LOAD name addr
cmdload:
        jsr argname
        jsr argnum
        jsr argend
        jsr needdevice
        copyword CF_BUF, num
        setword CF_NAME, name
        setword CF_LEN, 0
        ldx #CF_READ
        jsr device
        puts loadedmsg
        copyword ptr, CF_LEN
        jsr hexptr
        puts bytesatmsg
        copyword ptr, num
        jsr hexptr
        putc '.'
        jmp newline

; SAVE name addr len
cmdsave:
        jsr argname
        jsr argnum
        copyword ptr, num
        jsr argnum
        jsr argend
        jsr needdevice
        copyword CF_BUF, ptr
        setword CF_NAME, name
        copyword CF_LEN, num
        ldx #CF_WRITE
        jsr device
        puts savedmsg
        copyword ptr, num
        jsr hexptr
        puts bytesasmsg
        puts name+1
        putc '.'
        jmp newline

cmdcls: jsr argend
        lda #$FF
        sta CHROUT
        rts

cmdbasic:
        jsr argend
        lda BASIC
        beq @none
        jmp BASIC
@none:  putsln nobasicmsg
        rts

cmdexit:
        jsr argend
        jsr HALT
        rts

.rodata
; The command table: name, handler and usage at the same index.
names:  .addr n_help, n_mem, n_peek, n_poke, n_fill, n_go, n_dir, n_load
        .addr n_save, n_cls, n_basic, n_exit, 0
handlers:
        .addr cmdhelp, cmdmem, cmdpeek, cmdpoke, cmdfill, cmdgo, cmddir, cmdload
        .addr cmdsave, cmdcls, cmdbasic, cmdexit
usages: .addr u_help, u_mem, u_peek, u_poke, u_fill, u_go, u_dir, u_load
        .addr u_save, u_cls, u_basic, u_exit

n_help: .byte "HELP", 0
n_mem:  .byte "MEM", 0
n_peek: .byte "PEEK", 0
n_poke: .byte "POKE", 0
n_fill: .byte "FILL", 0
n_go:   .byte "GO", 0
n_dir:  .byte "DIR", 0
n_load: .byte "LOAD", 0
n_save: .byte "SAVE", 0
n_cls:  .byte "CLS", 0
n_basic: .byte "BASIC", 0
n_exit: .byte "EXIT", 0

u_help: .byte "HELP", 0
u_mem:  .byte "MEM addr [len]", 0
u_peek: .byte "PEEK addr", 0
u_poke: .byte "POKE addr byte [byte...]", 0
u_fill: .byte "FILL addr len byte", 0
u_go:   .byte "GO addr", 0
u_dir:  .byte "DIR", 0
u_load: .byte "LOAD name addr", 0
u_save: .byte "SAVE name addr len", 0
u_cls:  .byte "CLS", 0
u_basic: .byte "BASIC", 0
u_exit: .byte "EXIT", 0

banner: .byte "Simple kernel. Type HELP for commands.", 0
promptmsg:
        .byte "> ", 0
unknownmsg:
        .byte "Unknown command: ", 0
typehelp:
        .byte ". Type HELP.", 0
missingmsg:
        .byte "Missing argument. ", 0
toomanymsg:
        .byte "Too many arguments. ", 0
usagemsg:
        .byte "Usage: ", 0
badnummsg:
        .byte "Bad number: ", 0
badbytemsg:
        .byte "Not a byte (0-255): ", 0
longnamemsg:
        .byte "Name longer than 20 characters: ", 0
endmsg: .byte ".", 0
nodevicemsg:
        .byte "No storage device.", 0
nobasicmsg:
        .byte "BASIC is not loaded.", 0
noram1msg:
        .byte "Not RAM: $", 0
noram2msg:
        .byte " (ports and vectors from $FF00).", 0
empty1msg:
        .byte "Nothing to run at $", 0
empty2msg:
        .byte " (the byte there is 0).", 0
loadedmsg:
        .byte "Loaded $", 0
bytesatmsg:
        .byte " bytes at $", 0
savedmsg:
        .byte "Saved $", 0
bytesasmsg:
        .byte " bytes as ", 0
; HELP prints these lines, none wider than the console's 40 columns.
helplines:
        .addr h0
        .addr h1
        .addr h2
        .addr h3
        .addr h4
        .addr h5
        .addr h6
        .addr h7
        .addr h8
        .addr h9
        .addr h10
        .addr h11
        .addr h12
        .addr h13
        .addr 0
h0: .byte "Numbers: decimal, $hex or 0xhex.", 0
h1: .byte "HELP                     this list", 0
h2: .byte "MEM addr [len]           hex dump", 0
h3: .byte "PEEK addr                one byte", 0
h4: .byte "POKE addr byte [byte...] store bytes", 0
h5: .byte "FILL addr len byte       fill memory", 0
h6: .byte "GO addr                  call a routine", 0
h7: .byte "DIR                      list the card", 0
h8: .byte "LOAD name addr           load a file", 0
h9: .byte "SAVE name addr len       save a file", 0
h10: .byte "CLS                      clear screen", 0
h11: .byte "BASIC                    BASIC at $5000", 0
h12: .byte "EXIT                     end the kernel", 0
h13: .byte "MEM shows 64 bytes unless len is given.", 0

.bss
tok:    .res TOKMAX+1
toklen: .res 1
name:   .res NAMEMAX+2          ; the device skips the first byte
