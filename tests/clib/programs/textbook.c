/* The usual first file program of a C book: fprintf to write, fgets to
   read back, printf to show it. */
#include <stdio.h>

int main(void) {
    FILE *fp;
    char line[100];

    fp = fopen("test.txt", "w");
    if (fp == NULL) {
        printf("Cannot open file\n");
        return 1;
    }
    fprintf(fp, "Hello, file!\n");
    fputs("Second line\n", fp);
    fclose(fp);
    fp = fopen("test.txt", "r");
    if (fp == NULL) {
        printf("Cannot open file\n");
        return 1;
    }
    while (fgets(line, sizeof(line), fp) != NULL)
        printf("%s", line);
    fclose(fp);
    return 0;
}
