/* fopen, fprintf, fclose. */
#include <stdio.h>

int main(void) {
    FILE *f = fopen("hello.txt", "w");
    if (f == NULL)
        return 1;
    fprintf(f, "Hello, %s! %d\n", "card", 42);
    fclose(f);
    return 0;
}
