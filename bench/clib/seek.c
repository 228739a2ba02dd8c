/* fread, fseek, ftell and rewind on a file, shown with fputs. */
#include <stdio.h>

int main(void) {
    FILE *f = fopen("data", "r");
    char buf[40];
    size_t n;

    if (f == NULL)
        return 1;
    fseek(f, -4L, SEEK_END);
    n = fread(buf, 1, sizeof buf - 1, f);
    buf[n] = 0;
    fputs(buf, stdout);
    if (ftell(f) > 100)
        rewind(f);
    fclose(f);
    return 0;
}
