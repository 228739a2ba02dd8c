/* The textbook program with perror for the errors. */
#include <stdio.h>

int main(void) {
    FILE *fp;
    char line[100];

    fp = fopen("test.txt", "w");
    if (fp == NULL) {
        perror("test.txt");
        return 1;
    }
    fprintf(fp, "Hello, file!\n");
    fputs("Second line\n", fp);
    fclose(fp);
    fp = fopen("test.txt", "r");
    if (fp == NULL) {
        perror("test.txt");
        return 1;
    }
    while (fgets(line, sizeof(line), fp) != NULL)
        printf("%s", line);
    fclose(fp);
    return 0;
}
