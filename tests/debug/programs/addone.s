; asmadd: returns its argument plus one.
        .export _asmadd
.code
_asmadd:
        clc
        adc     #1
        bcc     done
        inx
done:   rts
