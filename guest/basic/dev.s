; Trinket Enhanced BASIC: LOAD, SAVE and DIR through the CFFA1 card.
; A program is saved as its bytes from txttab to vartab in one file.

.include "zp.inc"

CF_ERROR = $04
CF_DIR   = $10
CF_NEXT  = $12
CF_WRITE = $20
CF_READ  = $22
CF_BUF   = $00                  ; word: data address
CF_NAME  = $02                  ; word: the name starts one byte after it
CF_LEN   = $09                  ; word: length
CF_ENTRY = $0B                  ; word: directory entry name, 0 at the end
NAMEMAX  = 20

.code

; ?No device Error unless the card answers with its two bytes.
chk_dev:
        lda CFID
        cmp #$CF
        bne @no
        lda CFID+1
        cmp #$FA
        bne @no
        rts
@no:    ldx #ER_NODEV
        jmp error

; The file name expression into strbuf+1 (zero-terminated, at most 20
; characters); CF_NAME points at strbuf.
get_filename:
        jsr frmstr
        jsr str_pop
        lda dsclen
        bne @some
        jmp err_illegal_qty
@some:  cmp #NAMEMAX
        bcc @len
        lda #NAMEMAX
@len:   sta count
        ldy #0
@c:     lda (dscptr),y
        sta strbuf+1,y
        iny
        cpy count
        bne @c
        lda #0
        sta strbuf+1,y
        lda #<strbuf
        sta CF_NAME
        lda #>strbuf
        sta CF_NAME+1
        rts

; The device failed: its own message, then ?File Error.
file_error:
        jsr outcrlf_col
        ldx #CF_ERROR
        jsr CFAPI
        lda #0
        sta column
        jsr crlf
        ldx #ER_FILE
        jmp error

; SAVE "name"
st_save:
        jsr chk_dev
        jsr get_filename
        lda txttab
        sta CF_BUF
        lda txttab+1
        sta CF_BUF+1
        lda vartab
        sec
        sbc txttab
        sta CF_LEN
        lda vartab+1
        sbc txttab+1
        sta CF_LEN+1
        ldx #CF_WRITE
        jsr CFAPI
        bcs file_error
        rts

; LOAD "name": replaces the program; variables are cleared.
st_load:
        jsr chk_dev
        jsr get_filename
        lda txttab
        sta CF_BUF
        lda txttab+1
        sta CF_BUF+1
        ldx #CF_READ
        jsr CFAPI
        bcs file_error
        ; the loaded bytes must hold a whole program below memsiz
        lda txttab
        clc
        adc CF_LEN
        sta index1
        lda txttab+1
        adc CF_LEN+1
        sta index1+1
        bcs @big
        lda index1
        cmp memsiz
        lda index1+1
        sbc memsiz+1
        bcs @big
        ; an empty file is an empty program
        lda CF_LEN
        ora CF_LEN+1
        bne @some
        ldy #0
        tya
        sta (txttab),y
        iny
        sta (txttab),y
@some:  jsr relink
        jsr runclr
        jmp ready_new
@big:   lda #0                  ; too big: the program is lost
        ldy #0
        sta (txttab),y
        iny
        sta (txttab),y
        jsr relink
        jsr runclr
        jmp err_memory

; DIR: the names of the files on the card (free blocks are left out).
st_dir: jsr chk_dev
        ldx #CF_DIR
        jsr CFAPI
@next:  lda irqflg
        bne @end
        ldx #CF_NEXT
        jsr CFAPI
        lda CF_ENTRY
        ora CF_ENTRY+1
        beq @end
        ; skip "NONAME"
        ldy #0
@cmp:   lda (CF_ENTRY),y
        cmp noname,y
        bne @show
        iny
        cpy #7
        bne @cmp
        beq @next
@show:  lda CF_ENTRY
        ldy CF_ENTRY+1
        jsr outstr_ay
        jsr crlf
        jmp @next
@end:   rts

.rodata
noname: .byte "NONAME", 0
