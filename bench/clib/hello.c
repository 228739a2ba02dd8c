/* No files: the baseline. */
#include <stdio.h>

int main(void) {
    printf("Hello, %s! %d\n", "card", 42);
    return 0;
}
