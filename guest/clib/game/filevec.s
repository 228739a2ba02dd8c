; read() and write() pass descriptors of files on the card to the file
; layer through this jump, with carry set for write; open() points it at
; the file layer. Without a file layer in the program it answers EBADF.
; It is an instruction in DATA (copied to RAM at start-up), so no indirect
; jump can hit a page edge.

        .export         filehook
        .import         __directerrno

        .include        "errno.inc"

        .data

filehook:
        jmp     nofile

        .code

nofile: lda     #EBADF
        jmp     __directerrno
