/* Without the storage device: what perror says when fopen fails. */
#include <stdio.h>

int main(void) {
    if (fopen("data.txt", "r") == NULL)
        perror("data.txt");
    if (remove("data.txt") != 0)
        perror("remove");
    return 0;
}
