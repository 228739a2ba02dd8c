/* Writes a text file with fprintf, appends a line with fputs and reads the
   file back line by line. The names differ in case only: the card does not
   mind. */
#include <stdio.h>

static char line[64];

int main(void) {
    FILE *f;
    int i;

    f = fopen("Notes.txt", "w");
    for (i = 1; i <= 3; ++i)
        fprintf(f, "line %d of %d\n", i, 3);
    fclose(f);
    f = fopen("notes.txt", "a");
    fputs("appended\n", f);
    fclose(f);
    f = fopen("NOTES.TXT", "r");
    while (fgets(line, sizeof line, f))
        fputs(line, stdout);
    fclose(f);
    return 0;
}
