/* Reads its input from a file on the card: stdin is reopened onto it, and
   the program reads stdin as it would read the keyboard. */
#include <stdio.h>

static char line[64];

int main(void) {
    if (!freopen("input.txt", "r", stdin)) {
        fputs("freopen failed\n", stdout);
        return 1;
    }
    while (fgets(line, sizeof line, stdin))
        fputs(line, stdout);
    fputs(feof(stdin) ? "end\n" : "error\n", stdout);
    return 0;
}
