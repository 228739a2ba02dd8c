/* Writes and reads back a text file without the printf family. */
#include <stdio.h>

int main(void) {
    FILE *f;
    char line[80];

    f = fopen("test.txt", "w");
    if (f == NULL)
        return 1;
    fputs("Hello, file!\n", f);
    fputs("Second line\n", f);
    fclose(f);
    f = fopen("test.txt", "r");
    if (f == NULL)
        return 1;
    while (fgets(line, sizeof line, f) != NULL)
        fputs(line, stdout);
    fclose(f);
    return 0;
}
