/* Reads the file filewrite.c left on the card with fread and fgetc, and
   moves in it with fseek, ftell and rewind. It prints with fputs: printf
   would not fit beside all of them. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

static char buf[80];

static void show(const char *label, long n) {
    fputs(label, stdout);
    fputs(ltoa(n, buf, 10), stdout);
}

int main(void) {
    FILE *f = fopen("notes.txt", "r");
    size_t n;

    n = fread(buf, 1, 4, f);
    buf[n] = 0;
    fputs(buf, stdout);
    show(" ftell=", ftell(f));
    show("\nend-3=", fseek(f, -3L, SEEK_END));
    show(" c=", fgetc(f));
    show(" ftell=", ftell(f));
    fseek(f, 2L, SEEK_SET);
    show("\n2+3=", fseek(f, 3L, SEEK_CUR));
    show(" c=", fgetc(f));
    show("\npast end=", fseek(f, 1L, SEEK_END));
    show(" errno=", errno);
    show(" before start=", fseek(f, -1L, SEEK_SET));
    show(" still at ", ftell(f));
    rewind(f);
    show("\nwhole=", fread(buf, 1, sizeof buf, f));
    show(" more=", fread(buf, 1, sizeof buf, f));
    show(" eof=", feof(f) != 0);
    fclose(f);
    fputs("\n", stdout);
    return 0;
}
