/* Files on the memory card with the standard C file functions: writes a
   text file, lists the card and reads the file back. Turn on
   Devices > CFFA1 Storage first; the file stays on the card. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "sim.h"

/* What perror() prints, without the room printf() needs. */
static int fail(const char *name) {
    fputs(name, stderr);
    fputs(": ", stderr);
    fputs(strerror(errno), stderr);
    fputs("\n", stderr);
    return 1;
}

int main(void) {
    FILE *f;
    char line[40];
    char *name;

    f = fopen("poem.txt", "w");
    if (f == NULL)
        return fail("poem.txt");
    fputs("Roses are red,\n", f);
    fputs("violets are blue,\n", f);
    fputs("this file was written\n", f);
    fputs("by a 6502 for you.\n", f);
    fclose(f);

    fputs("On the card:\n", stdout);
    cffa1_OpenDir();
    while ((name = cffa1_ReadDir()) != NULL)
        if (strcmp(name, "NONAME") != 0) {
            fputs("  ", stdout);
            fputs(name, stdout);
            fputs("\n", stdout);
        }

    f = fopen("poem.txt", "r");
    if (f == NULL)
        return fail("poem.txt");
    fputs("poem.txt says:\n", stdout);
    while (fgets(line, sizeof line, f) != NULL)
        fputs(line, stdout);
    fclose(f);
    return 0;
}
