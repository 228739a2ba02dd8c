; Trinket Enhanced BASIC: variables, arrays, LET, DIM, SWAP, INC, DEC.
;
; Simple variables (vartab..arytab), 7 bytes each: two name bytes, then
; 5 value bytes. Names: first letter, second letter or digit (0 if none);
; string: bit 7 of the second byte; integer: bit 7 of both; FN: bit 7 of
; the first only. Values: real 5 bytes packed; string length, address;
; integer low, high. Arrays (arytab..strend): name (2), total size (2),
; number of subscripts (1), the counts (2 each), then the elements
; (5, 3 or 2 bytes), first subscript varying fastest.

.include "zp.inc"

.code

; C set when A is a capital letter.
chk_letter:
        cmp #'A'
        bcc @no
        cmp #'Z'+1
        bcs @no
        sec
        rts
@no:    clc
        rts

; Read a name at the text pointer (A = its first character) into varnam
; and its type into inttyp. Leaves chrgot on the character after it.
getname:
        cmp #'A'
        bcc @syn
        cmp #'Z'+1
        bcs @syn
        sta varnam
        ldx #0
        stx varnam+1
        stx inttyp
        jsr chrget
        bcc @second
        cmp #'A'
        bcc @type
        cmp #'Z'+1
        bcs @type
@second:
        sta varnam+1
@skip:  jsr chrget
        bcc @skip
        cmp #'A'
        bcc @type
        cmp #'Z'+1
        bcc @skip
@type:  cmp #'$'
        bne @int
        lda varnam+1
        ora #$80
        sta varnam+1
        lda #$FF
        sta inttyp
        jmp chrget
@int:   cmp #'%'
        bne @r
        lda varnam
        ora #$80
        sta varnam
        lda varnam+1
        ora #$80
        sta varnam+1
        lda #1
        sta inttyp
        jmp chrget
@r:     rts
@syn:   jmp err_syntax

; Find (or create) the variable named at the text pointer. Out: varpnt =
; its value, inttyp = its type. With noadd bit 7 a missing simple
; variable is not created: varpnt points at a zero.
ptrget: jsr getname
        cmp #'('
        bne find_simple
        bit fnflg
        bmi find_simple
        jmp array_elem

find_simple:
        lda vartab
        ldx vartab+1
@loop:  sta index1
        stx index1+1
        cpx arytab+1
        bne @cmp
        cmp arytab
        beq @none
@cmp:   ldy #0
        lda (index1),y
        cmp varnam
        bne @next
        iny
        lda (index1),y
        cmp varnam+1
        beq @found
@next:  lda index1
        clc
        adc #VARSIZE
        ldx index1+1
        bcc @loop
        inx
        bcs @loop
@found: lda index1
        clc
        adc #2
        sta varpnt
        lda index1+1
        adc #0
        sta varpnt+1
        rts
@none:  bit noadd
        bpl new_simple
        lda #<zero5
        sta varpnt
        lda #>zero5
        sta varpnt+1
        rts

; A new simple variable at arytab: the arrays move up 7 bytes.
new_simple:
        lda #VARSIZE
        ldy #0
        jsr need_mem
        lda arytab
        sta mvsrc
        clc
        adc #VARSIZE
        sta mvdst
        lda arytab+1
        sta mvsrc+1
        adc #0
        sta mvdst+1
        lda strend
        sec
        sbc arytab
        sta mvlen
        lda strend+1
        sbc arytab+1
        sta mvlen+1
        jsr move_up
        ldy #0
        lda varnam
        sta (arytab),y
        iny
        lda varnam+1
        sta (arytab),y
        lda #0
@z:     iny
        sta (arytab),y
        cpy #6
        bne @z
        lda arytab
        clc
        adc #2
        sta varpnt
        lda arytab+1
        adc #0
        sta varpnt+1
        lda arytab
        clc
        adc #VARSIZE
        sta arytab
        bcc @a
        inc arytab+1
@a:     lda strend
        clc
        adc #VARSIZE
        sta strend
        bcc @b
        inc strend+1
@b:     rts

; Make room for A/Y more bytes above strend (collecting garbage strings
; when needed); Out of memory otherwise. Out: hexval2 = strend + size.
need_mem:
        sta hexval2
        sty hexval2+1
        lda #0
        sta cfdone
@try:   lda strend
        clc
        adc hexval2
        sta ptr3
        lda strend+1
        adc hexval2+1
        sta ptr3+1
        bcs @full
        lda ptr3
        cmp fretop
        lda ptr3+1
        sbc fretop+1
        bcs @full
        lda ptr3
        sta hexval2
        lda ptr3+1
        sta hexval2+1
        rts
@full:  lda cfdone
        bne @oom
        inc cfdone
        jsr garbage_collect
        jmp @try
@oom:   jmp err_memory
.export need_mem

; The value of the variable at varpnt into FAC, or its string onto the
; temporary descriptor stack.
getvar_value:
        lda inttyp
        bne @other
        sta valtyp
        lda varpnt
        ldy varpnt+1
        jmp fp_load_fac
@other: bmi @str
        ldy #0
        sty valtyp
        lda (varpnt),y
        pha
        iny
        lda (varpnt),y
        tay
        pla
        jmp fp_from_s16
@str:   sta valtyp
        ldy #0
        lda (varpnt),y
        sta dsclen
        iny
        lda (varpnt),y
        sta dscptr
        iny
        lda (varpnt),y
        sta dscptr+1
        jmp str_push

; Store the expression value (FAC or the top temporary string) into the
; variable at varpnt of type inttyp.
assign_var:
        lda inttyp
        bmi @str
        bne @int
        lda valtyp
        bne @tm
        ldx varpnt
        ldy varpnt+1
        jmp fp_store_fac
@int:   lda valtyp
        bne @tm
        jsr fp_to_s16
        pha
        tya
        ldy #1
        sta (varpnt),y
        pla
        dey
        sta (varpnt),y
        rts
@tm:    jmp err_type
@str:   lda valtyp
        beq @tm
        jsr str_pop
        ; text in the input line (direct mode, INPUT) is copied
        lda dscptr+1
        cmp #>inbuf
        bne @keep
        lda dsclen
        beq @keep
        jsr str_copy_to_space
@keep:  ldy #0
        lda dsclen
        sta (varpnt),y
        iny
        lda dscptr
        sta (varpnt),y
        iny
        lda dscptr+1
        sta (varpnt),y
        rts

; [LET] var = expression
st_let: jsr ptrget
        lda varpnt
        pha
        lda varpnt+1
        pha
        lda inttyp
        pha
        lda #tk_eq
        jsr chkchr
        jsr frmevl
        pla
        sta inttyp
        pla
        sta varpnt+1
        pla
        sta varpnt
        jmp assign_var
tk_eq = '='

; ---------------------------------------------------------------- arrays
; The element named by varnam with subscripts at the text pointer ('(').
; With dimflg set (DIM) the array is created with those counts + 1.
array_elem:
        lda dimflg
        pha
        lda inttyp
        pha
        lda varnam+1
        pha
        lda varnam
        pha
        lda #0
        sta ndims
@sub:   lda ndims
        pha
        jsr chrget
        jsr frmnum
        jsr fp_to_u16
        sta hexval
        sty hexval+1
        pla
        sta ndims
        lda hexval+1
        pha
        lda hexval
        pha
        inc ndims
        jsr chrgot
        cmp #','
        beq @sub
        jsr chkcls
        ; the saved name and flags sit above the subscripts
        tsx
        stx count2              ; subscripts from $0101+count2
        lda ndims
        asl
        clc
        adc count2
        tax
        lda $0101,x
        sta varnam
        lda $0102,x
        sta varnam+1
        lda $0103,x
        sta inttyp
        lda $0104,x
        sta dimflg
        ; element size
        ldy #5
        lda inttyp
        beq @sz
        ldy #3
        cmp #$FF
        beq @sz
        ldy #2
@sz:    sty eltsize
        jsr find_array
        bcs @found
        jsr make_array
        jmp @elem
@found: lda dimflg
        beq @chk
        ldx #ER_REDIM
        jmp error
@chk:   ldy #4
        lda (arypnt),y
        cmp ndims
        beq @elem
@bad:   ldx #ER_SUBSCR
        jmp error
@elem:  lda dimflg
        beq @calc
        jmp @drop
@calc:  ; offset = i_n; then offset * c_k + i_k for k = n-1 .. 1
        ldx count2
        lda ndims
        sta count
        lda $0101,x
        sta hexval
        lda $0102,x
        sta hexval+1
        jsr get_ck
        lda hexval
        cmp hexval2
        lda hexval+1
        sbc hexval2+1
        bcs @bad
@h:     dec count
        beq @done
        inx
        inx
        lda hexval
        sta mvlen
        lda hexval+1
        sta mvlen+1
        jsr get_ck
        lda $0101,x
        cmp hexval2
        lda $0102,x
        sbc hexval2+1
        bcs @bad
        stx savx
        jsr umul
        ldx savx
        bcs @bad
        lda $0101,x
        clc
        adc hexval
        sta hexval
        lda $0102,x
        adc hexval+1
        sta hexval+1
        bcs @bad
        jmp @h
@done:  ; address = arypnt + 5 + 2n + offset * eltsize (2, 3 or 5)
        lda hexval
        sta mvlen
        lda hexval+1
        sta mvlen+1
        asl hexval
        rol hexval+1
        lda eltsize
        cmp #3
        bcc @x2
        beq @x3
        asl hexval
        rol hexval+1
@x3:    lda hexval
        clc
        adc mvlen
        sta hexval
        lda hexval+1
        adc mvlen+1
        sta hexval+1
@x2:
        lda ndims
        asl
        clc
        adc #5
        adc hexval
        sta hexval
        bcc @n
        inc hexval+1
@n:     lda hexval
        clc
        adc arypnt
        sta varpnt
        lda hexval+1
        adc arypnt+1
        sta varpnt+1
@drop:  ; drop the subscripts and the saved name bytes
        lda ndims
        asl
        clc
        adc #4
        sta hibyte
        tsx
        txa
        clc
        adc hibyte
        tax
        txs
        jmp chrgot

; hexval2 := count k of the array at arypnt (k in count).
get_ck: lda count
        asl
        clc
        adc #3
        tay
        lda (arypnt),y
        sta hexval2
        iny
        lda (arypnt),y
        sta hexval2+1
        rts

; hexval2 := the count made from the subscript at $0101,x: the subscript
; + 1 under DIM, else 11.
getcnt: lda dimflg
        bne @dim
        lda #11
        sta hexval2
        lda #0
        sta hexval2+1
        rts
@dim:   lda $0101,x
        clc
        adc #1
        sta hexval2
        lda $0102,x
        adc #0
        sta hexval2+1
        bcs @big
        rts
@big:   jmp err_illegal_qty     ; DIM A(-1)

; Find the array varnam. C set: arypnt = it.
find_array:
        lda arytab
        ldx arytab+1
@loop:  sta arypnt
        stx arypnt+1
        cpx strend+1
        bne @cmp
        cmp strend
        beq @none
@cmp:   ldy #0
        lda (arypnt),y
        cmp varnam
        bne @next
        iny
        lda (arypnt),y
        cmp varnam+1
        beq @found
@next:  ldy #2
        lda (arypnt),y
        clc
        adc arypnt
        pha
        iny
        lda (arypnt),y
        adc arypnt+1
        tax
        pla
        jmp @loop
@found: sec
        rts
@none:  clc
        rts

; Create the array varnam at strend with ndims subscripts (on the stack
; from $0101+count2, the last one first).
make_array:
        lda eltsize
        sta hexval
        lda #0
        sta hexval+1
        ldx count2
        lda ndims
        sta count
@prod:  lda hexval
        sta mvlen
        lda hexval+1
        sta mvlen+1
        jsr getcnt
        stx savx
        jsr umul
        ldx savx
        bcc @pok
        jmp err_memory
@pok:   inx
        inx
        dec count
        bne @prod
        lda ndims
        asl
        clc
        adc #5
        adc hexval
        sta arysize
        lda hexval+1
        adc #0
        sta arysize+1
        bcs @oom
        lda arysize
        ldy arysize+1
        jsr need_mem            ; hexval2 = the new strend
        lda hexval2
        sta index2
        lda hexval2+1
        sta index2+1
        lda strend
        sta arypnt
        sta index1
        lda strend+1
        sta arypnt+1
        sta index1+1
        ldx arysize+1
        ldy #0
        tya
@clrp:  cpx #0
        beq @clrb
@cl:    sta (index1),y
        iny
        bne @cl
        inc index1+1
        dex
        jmp @clrp
@clrb:  cpy arysize
        beq @hdr
        sta (index1),y
        iny
        bne @clrb
@hdr:   ldy #0
        lda varnam
        sta (arypnt),y
        iny
        lda varnam+1
        sta (arypnt),y
        iny
        lda arysize
        sta (arypnt),y
        iny
        lda arysize+1
        sta (arypnt),y
        iny
        lda ndims
        sta (arypnt),y
        ; counts from c1 (the first subscript, deepest on the stack)
        lda ndims
        sta count
        asl
        clc
        adc count2
        tax
@cnt:   dex
        dex
        sty savx
        jsr getcnt
        ldy savx
        iny
        lda hexval2
        sta (arypnt),y
        iny
        lda hexval2+1
        sta (arypnt),y
        dec count
        bne @cnt
        lda index2
        sta strend
        lda index2+1
        sta strend+1
        rts
@oom:   jmp err_memory

; hexval := mvlen * hexval2 (16 bits), C set on overflow.
umul:   lda #0
        sta hexval
        sta hexval+1
        ldx #16
@l:     asl hexval
        rol hexval+1
        bcs @ov
        asl hexval2
        rol hexval2+1
        bcc @nx
        lda hexval
        clc
        adc mvlen
        sta hexval
        lda hexval+1
        adc mvlen+1
        sta hexval+1
        bcs @ov
@nx:    dex
        bne @l
        clc
        rts
@ov:    sec
        rts

; DIM a(n[,m...])[, ...]
st_dim: ldx #$80
        stx dimflg
        jsr ptrget
        lda #0
        sta dimflg
        jsr chrgot
        cmp #','
        bne @r
        jsr chrget
        jmp st_dim
@r:     rts

; ---------------------------------------------------------------- FN
; The FN name at the text pointer: index1 = its value bytes (text of
; the definition, parameter variable); Undefined function when missing.
fn_lookup:
        jsr getname
        lda inttyp
        bne @tm
        lda varnam
        ora #$80
        sta varnam
        lda #$80
        sta noadd
        jsr find_simple
        lda #0
        sta noadd
        lda varpnt
        cmp #<zero5
        bne @ok
        lda varpnt+1
        cmp #>zero5
        bne @ok
        ldx #ER_UNDEFFN
        jmp error
@ok:    lda varpnt
        sta index1
        lda varpnt+1
        sta index1+1
        rts
@tm:    jmp err_type

; DEF FNname(param) = expression
st_def: ldx curlin+1
        inx
        bne @prog
        jmp err_direct
@prog:  cmp #tk_fn
        bne @syn
        jsr chrget
        jsr getname
        lda inttyp
        bne @tm
        lda varnam
        ora #$80
        sta varnam
        jsr find_simple         ; created when new
        lda varpnt
        pha
        lda varpnt+1
        pha
        jsr chkopn
        ldx #$80
        stx fnflg
        jsr ptrget
        lda #0
        sta fnflg
        lda inttyp
        bne @tm
        jsr chkcls
        lda #'='
        jsr chkchr
        pla
        sta index1+1
        pla
        sta index1
        ldy #0
        lda txtptr
        sta (index1),y
        iny
        lda txtptr+1
        sta (index1),y
        iny
        lda varpnt
        sta (index1),y
        iny
        lda varpnt+1
        sta (index1),y
        jmp st_data             ; skip the definition
@syn:   jmp err_syntax
@tm:    jmp err_type

; ---------------------------------------------------------------- SWAP, INC, DEC
; SWAP a, b: two variables of the same type.
st_swap:
        jsr ptrget
        lda varpnt
        sta forpnt
        lda varpnt+1
        sta forpnt+1
        lda inttyp
        pha
        jsr chkcom
        jsr ptrget
        pla
        cmp inttyp
        bne @tm
        ldy #4
        lda inttyp
        beq @sw
        ldy #2
        cmp #$FF
        beq @sw
        ldy #1
@sw:    lda (varpnt),y
        tax
        lda (forpnt),y
        sta (varpnt),y
        txa
        sta (forpnt),y
        dey
        bpl @sw
        rts
@tm:    jmp err_type

; INC v[, v...] and DEC v[, v...]
st_inc: ldx #0
        .byte $2C
st_dec: ldx #$80
        stx sign
@one:   lda sign
        pha
        jsr chrgot
        jsr ptrget
        lda inttyp
        cmp #$FF
        beq @tm
        jsr getvar_value
        jsr fp_fac_to_arg
        lda #1
        jsr fp_from_u8
        pla
        pha
        bmi @dec
        jsr fp_add
        jmp @st
@dec:   jsr fp_sub              ; ARG - 1
@st:    lda #0
        sta valtyp
        jsr assign_var
        pla
        sta sign
        jsr chrgot
        cmp #','
        bne @r
        jsr chrget
        jmp @one
@r:     rts
@tm:    jmp err_type

.rodata
zero5:  .byte 0, 0, 0, 0, 0
