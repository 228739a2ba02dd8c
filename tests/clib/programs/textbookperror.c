/* The first file program of a C book with perror() and remove(): more than
   one card block as the code editor builds it. */
#include <stdio.h>

int main(void) {
    FILE *fp;
    char line[100];

    fp = fopen("test.txt", "w");
    if (fp == NULL) {
        perror("test.txt");
        return 1;
    }
    fprintf(fp, "Hello, %s!\n", "file");
    fprintf(fp, "%d lines\n", 2);
    fclose(fp);
    fp = fopen("test.txt", "r");
    if (fp == NULL) {
        perror("test.txt");
        return 1;
    }
    while (fgets(line, sizeof(line), fp) != NULL)
        printf("%s", line);
    fclose(fp);
    if (remove("test.txt") != 0)
        perror("remove");
    if (fopen("test.txt", "r") == NULL)
        perror("test.txt");
    return 0;
}
