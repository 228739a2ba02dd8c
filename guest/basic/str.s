; Trinket Enhanced BASIC: string space, temporary strings, garbage
; collection and the string functions.
;
; Strings live from fretop up to memsiz, allocated downwards. A string
; value in an expression is a descriptor (length, address) on the
; temporary stack at tempst; the garbage collector updates those as well
; as the string variables and string arrays.

.include "zp.inc"

.code

; Push dsclen/dscptr onto the temporary stack.
str_push:
        ldx temppt
        cpx #TEMPMAX
        bcs @full
        lda dsclen
        sta tempst,x
        lda dscptr
        sta tempst+1,x
        lda dscptr+1
        sta tempst+2,x
        inx
        inx
        inx
        stx temppt
        lda #$FF
        sta valtyp
        rts
@full:  jmp err_complex

; Pop the top temporary string into dsclen/dscptr.
str_pop:
        ldx temppt
        dex
        dex
        dex
        stx temppt
        lda tempst,x
        sta dsclen
        lda tempst+1,x
        sta dscptr
        lda tempst+2,x
        sta dscptr+1
        rts

; Room for A bytes of string: Out: A/Y = the address (also frespc).
str_alloc:
        sta count
        lda #0
        sta cfdone
@try:   lda fretop
        sec
        sbc count
        tax
        lda fretop+1
        sbc #0
        bcc @full
        tay
        cpx strend
        sbc strend+1
        bcc @full
        stx fretop
        sty fretop+1
        stx frespc
        sty frespc+1
        txa
        rts
@full:  lda cfdone
        bne @oom
        inc cfdone
        jsr garbage_collect
        jmp @try
@oom:   jmp err_memory

; Copy the string dsclen/dscptr into string space; dscptr := the copy.
str_copy_to_space:
        lda dsclen
        jsr str_alloc
        sta index1
        sty index1+1
        ldy #0
@c:     cpy dsclen
        beq @e
        lda (dscptr),y
        sta (index1),y
        iny
        bne @c
@e:     lda index1
        sta dscptr
        lda index1+1
        sta dscptr+1
        rts

; A string literal at the text pointer ('"'): pushed as a temporary that
; points into the text.
str_literal:
        lda txtptr
        clc
        adc #1
        sta dscptr
        lda txtptr+1
        adc #0
        sta dscptr+1
        ldy #0
@l:     lda (dscptr),y
        beq @end
        cmp #'"'
        beq @q
        iny
        bne @l
@q:     sty dsclen
        iny                     ; past the closing quote
        bne @adv
@end:   sty dsclen
@adv:   tya
        sec                     ; + 1 for the opening quote
        adc txtptr
        sta txtptr
        bcc @n
        inc txtptr+1
@n:     jsr str_push
        jmp chrgot

; ---------------------------------------------------------------- garbage collection
; Move every live string to the top of string space: repeatedly take the
; highest string below gclim and move it up to the compacted top; the
; next pass points its descriptors (all that held its old address) there.
garbage_collect:
        lda memsiz
        sta gclim
        sta frespc
        lda memsiz+1
        sta gclim+1
        sta frespc+1            ; frespc = compacted bottom so far
        lda #0
        sta gcprev+1            ; nothing moved yet
@pass:  lda #0
        sta gchigh
        sta gchigh+1
        jsr gc_scan
        lda gchigh+1
        beq @done               ; none left (strings are above page 0)
        lda frespc              ; frespc -= length; move the string there
        sec
        sbc count2
        sta frespc
        bcs @m
        dec frespc+1
@m:     lda gchigh
        sta mvsrc
        sta gcprev
        sta gclim
        lda gchigh+1
        sta mvsrc+1
        sta gcprev+1
        sta gclim+1
        lda frespc
        sta mvdst
        lda frespc+1
        sta mvdst+1
        lda count2
        sta mvlen
        lda #0
        sta mvlen+1
        jsr move_up
        jmp @pass
@done:  lda frespc
        sta fretop
        lda frespc+1
        sta fretop+1
        rts

; Walk all string descriptors (simple variables, arrays, temporaries).
gc_scan:
        lda vartab
        sta gcptr
        lda vartab+1
        sta gcptr+1
@sv:    lda gcptr
        cmp arytab
        bne @sv1
        lda gcptr+1
        cmp arytab+1
        beq @ar
@sv1:   ldy #0
        lda (gcptr),y
        bmi @svn                ; integer or FN
        iny
        lda (gcptr),y
        bpl @svn                ; real
        lda gcptr
        clc
        adc #2
        sta gcdesc
        lda gcptr+1
        adc #0
        sta gcdesc+1
        jsr gc_desc
@svn:   lda gcptr
        clc
        adc #VARSIZE
        sta gcptr
        bcc @sv
        inc gcptr+1
        bne @sv
@ar:    lda gcptr               ; gcptr = arytab here
        cmp strend
        bne @ar1
        lda gcptr+1
        cmp strend+1
        beq @temps
@ar1:   ldy #2
        lda (gcptr),y
        clc
        adc gcptr
        sta gcend
        iny
        lda (gcptr),y
        adc gcptr+1
        sta gcend+1
        ldy #0
        lda (gcptr),y
        bmi @arn
        iny
        lda (gcptr),y
        bpl @arn
        ldy #4                  ; string array: descriptors from 5 + 2n
        lda (gcptr),y
        asl
        clc
        adc #5
        adc gcptr
        sta gcdesc
        lda gcptr+1
        adc #0
        sta gcdesc+1
@ad:    lda gcdesc
        cmp gcend
        bne @ad1
        lda gcdesc+1
        cmp gcend+1
        beq @arn
@ad1:   jsr gc_desc
        lda gcdesc
        clc
        adc #3
        sta gcdesc
        bcc @ad
        inc gcdesc+1
        bne @ad
@arn:   lda gcend
        sta gcptr
        lda gcend+1
        sta gcptr+1
        jmp @ar
@temps: ldx #0
@tl:    cpx temppt
        beq @end
        txa
        clc
        adc #<tempst
        sta gcdesc
        lda #>tempst
        adc #0
        sta gcdesc+1
        stx savx
        jsr gc_desc
        ldx savx
        inx
        inx
        inx
        bne @tl
@end:   rts

; One descriptor at gcdesc: at the string moved last, point it at the new
; place; else note it when it is the highest string in string space below
; gclim so far (gchigh, its length in count2).
gc_desc:
        ldy #0
        lda (gcdesc),y
        beq @r                  ; empty
        iny
        lda (gcdesc),y
        sta hexval
        iny
        lda (gcdesc),y
        sta hexval+1
        cmp gcprev+1
        bne @find
        lda hexval
        cmp gcprev
        bne @find
        lda frespc+1            ; y = 2
        sta (gcdesc),y
        dey
        lda frespc
        sta (gcdesc),y
        rts
@find:  lda hexval              ; in string space: address >= fretop
        cmp fretop
        lda hexval+1
        sbc fretop+1
        bcc @r
        lda hexval              ; below gclim
        cmp gclim
        lda hexval+1
        sbc gclim+1
        bcs @r
        lda gchigh              ; above the best so far
        cmp hexval
        lda gchigh+1
        sbc hexval+1
        bcs @r
        lda hexval
        sta gchigh
        lda hexval+1
        sta gchigh+1
        ldy #0
        lda (gcdesc),y
        sta count2
@r:     rts

; ---------------------------------------------------------------- operators
; Concatenate the two top temporaries into a new one.
str_concat:
        ldx temppt
        lda tempst-6,x
        clc
        adc tempst-3,x
        bcc @ok
        ldx #ER_STRLONG
        jmp error
@ok:    sta hibyte
        jsr str_alloc           ; may move both operands
        sta index1
        sty index1+1
        jsr str_pop             ; right
        lda dsclen
        sta count
        lda dscptr
        sta index2
        lda dscptr+1
        sta index2+1
        jsr str_pop             ; left
        ldy #0
@l:     cpy dsclen
        beq @r
        lda (dscptr),y
        sta (index1),y
        iny
        bne @l
@r:     tya
        clc
        adc index1
        sta index3
        lda index1+1
        adc #0
        sta index3+1
        ldy #0
@r2:    cpy count
        beq @done
        lda (index2),y
        sta (index3),y
        iny
        bne @r2
@done:  lda hibyte
        sta dsclen
        lda index1
        sta dscptr
        lda index1+1
        sta dscptr+1
        jmp str_push

; Compare the two top temporaries (left below right), popping both.
; A = $01 left greater, $00 equal, $FF left less.
str_cmp:
        jsr str_pop
        lda dsclen
        sta count
        lda dscptr
        sta index2
        lda dscptr+1
        sta index2+1
        jsr str_pop
        ldy #0
@l:     cpy dsclen
        beq @lend
        cpy count
        beq @gt                 ; right ended first
        lda (dscptr),y
        cmp (index2),y
        bcc @lt
        bne @gt
        iny
        bne @l
@lend:  cpy count
        beq @eq
@lt:    lda #$FF
        rts
@gt:    lda #$01
        rts
@eq:    lda #0
        rts

; ---------------------------------------------------------------- functions
; (string expression): the string popped into dsclen/dscptr.
parstr: jsr chkopn
        jsr frmstr
        jsr chkcls
        jmp str_pop

; LEN(s$)
f_len:  jsr parstr
        lda #0
        sta valtyp
        lda dsclen
        jmp fp_from_u8

; ASC(s$)
f_asc:  jsr parstr
        lda #0
        sta valtyp
        lda dsclen
        beq @bad
        ldy #0
        lda (dscptr),y
        jmp fp_from_u8
@bad:   jmp err_illegal_qty

; VAL(s$)
f_val:  jsr parstr
        ldy dsclen
        cpy #STRBUFLEN
        bcc @fit
        ldy #STRBUFLEN-1
@fit:   lda #0
        sta strbuf,y
@c:     dey
        bmi @go
        lda (dscptr),y
        sta strbuf,y
        jmp @c
@go:    lda #0
        sta valtyp
        lda #<strbuf
        ldy #>strbuf
        jsr parse_num_text
        cpy #0
        bne @r
        lda #0
        jmp fp_from_u8
@r:     rts

; A new string of the text at A/Y (zero-terminated) as the result.
str_from_text:
        sta index2
        sty index2+1
        ldy #0
@n:     lda (index2),y
        beq @len
        iny
        bne @n
@len:   sty dsclen
        tya
        jsr str_alloc
        sta dscptr
        sty dscptr+1
        ldy #0
@c:     cpy dsclen
        beq @p
        lda (index2),y
        sta (dscptr),y
        iny
        bne @c
@p:     jmp str_push

; STR$(n)
f_strs: jsr parnum
        jsr fp_format
        jmp str_from_text
.global parnum, parstr

; CHR$(n)
f_chrs: jsr chkopn
        jsr getbyte_ac
        jsr chkcls
        stx strbuf
        lda #1
        sta dsclen
        jsr str_alloc
        sta dscptr
        sty dscptr+1
        ldy #0
        lda strbuf
        sta (dscptr),y
        jmp str_push

; HEX$(n) and BIN$(n): 0-65535 (negative numbers wrap), no leading zeros.
f_hexs: lda #4
        .byte $2C
f_bins: lda #1
        pha                     ; bits per digit
        jsr parnum
        pla
        sta numlen
        jsr fp_to_u16
        sta hexval
        sty hexval+1
        ldx #0
@dig:   lda #0
        ldy numlen
@sh:    asl hexval
        rol hexval+1
        rol
        dey
        bne @sh
        cmp #10
        bcc @d
        adc #6                  ; C set: + 7
@d:     adc #'0'
        sta strbuf,x
        inx
        cpx #16
        bcs @end
        lda numlen
        cmp #4
        bne @dig
        cpx #4
        bne @dig
@end:   lda #0
        sta strbuf,x
        ; skip leading zeros, keep the last digit
        ldx #0
@z:     lda strbuf+1,x
        beq @go
        lda strbuf,x
        cmp #'0'
        bne @go
        inx
        bne @z
@go:    txa
        clc
        adc #<strbuf
        ldy #>strbuf
        bcc @t
        iny
@t:     jmp str_from_text

; UCASE$(s$) and LCASE$(s$)
f_ucase:
        lda #0
        .byte $2C
f_lcase:
        lda #$80
        pha
        jsr parstr
        pla
        sta sign
        jsr str_push            ; keep it safe while allocating
        lda dsclen
        jsr str_alloc
        sta index1
        sty index1+1
        jsr str_pop
        ldy #0
@l:     cpy dsclen
        beq @done
        lda (dscptr),y
        bit sign
        bmi @low
        cmp #'a'
        bcc @st
        cmp #'z'+1
        bcs @st
        and #$DF
        bcc @st
@low:   cmp #'A'
        bcc @st
        cmp #'Z'+1
        bcs @st
        ora #$20
@st:    sta (index1),y
        iny
        bne @l
@done:  lda index1
        sta dscptr
        lda index1+1
        sta dscptr+1
        jmp str_push

; LEFT$(s$, n), RIGHT$(s$, n), MID$(s$, start[, n]): the substring is
; copied into new space.
f_lefts:
        jsr str_and_byte        ; dsclen/dscptr, X = n
        lda #0
        beq sub_take            ; from 0, X characters
f_rights:
        jsr str_and_byte
        txa
        cmp dsclen
        bcc @in
        lda dsclen
@in:    tax
        eor #$FF
        sec
        adc dsclen              ; start = len - n
        jmp sub_take
f_mids: jsr chkopn
        jsr frmstr
        jsr chkcom
        jsr getbyte_ac
        cpx #0
        beq @bad
        dex
        txa
        pha                     ; start (0-based)
        lda #255
        sta hibyte
        jsr chrgot
        cmp #','
        bne @two
        jsr chrget
        jsr getbyte_ac
        stx hibyte
@two:   jsr chkcls
        jsr str_pop
        pla
        ldx hibyte
        jmp sub_take
@bad:   jmp err_illegal_qty

; "(s$, n)": the string popped into dsclen/dscptr, X = n.
str_and_byte:
        jsr chkopn
        jsr frmstr
        jsr chkcom
        jsr getbyte_ac
        stx hibyte
        jsr chkcls
        jsr str_pop
        ldx hibyte
        rts

; The substring from A (0-based) of at most X characters of
; dsclen/dscptr, as a new temporary string.
sub_take:
        cmp dsclen
        bcc @in
        lda dsclen              ; start past the end: empty
@in:    sta numlen
        stx count
        lda dsclen
        sec
        sbc numlen              ; characters left
        cmp count
        bcs @n
        sta count
@n:     jsr str_push            ; the whole source stays safe
        lda count
        jsr str_alloc
        sta index1
        sty index1+1
        jsr str_pop
        lda dscptr              ; source = dscptr + start
        clc
        adc numlen
        sta dscptr
        bcc @p
        inc dscptr+1
@p:     lda count
        sta dsclen
        ldy #0
@c:     cpy dsclen
        beq @d
        lda (dscptr),y
        sta (index1),y
        iny
        bne @c
@d:     lda index1
        sta dscptr
        lda index1+1
        sta dscptr+1
        jmp str_push
