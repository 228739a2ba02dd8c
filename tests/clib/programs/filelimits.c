/* The file layer's limits and errors, one case per key typed. Each step
   prints what the call returned and errno. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buf[4100];
static char text[8];

static void show(const char *label, int result) {
    fputs(label, stdout);
    fputs(itoa(result, text, 10), stdout);
    fputs(" errno=", stdout);
    puts(itoa(errno, text, 10));
    errno = 0;
}

static void leave(void) {
    exit(3);
}

int main(void) {
    int fd[5];
    int i;

    memset(buf, 'b', sizeof buf);
    switch (getchar()) {
    case 'm': /* too many open files */
        for (i = 0; i < 5; ++i)
            fd[i] = open("ONE", O_RDONLY);
        show("fifth ", fd[4]);
        show("close ", close(fd[0]));
        show("again ", open("ONE", O_RDONLY));
        break;
    case 'b': /* a file larger than a block */
        fd[0] = open("BIG", O_WRONLY | O_CREAT | O_TRUNC);
        show("4097 ", write(fd[0], buf, 4097));
        show("4096 ", write(fd[0], buf, 4096));
        show("1 more ", write(fd[0], buf, 1));
        show("close ", close(fd[0]));
        break;
    case 's': /* a file larger than the card's blocks: refused at close */
        fd[0] = open("ONE", O_WRONLY | O_APPEND);
        show("write ", write(fd[0], buf, 2000));
        show("close ", close(fd[0]));
        break;
    case 'g': /* a file larger than a buffer, on a card of larger blocks */
        show("open ", open("ONE", O_RDONLY));
        break;
    case 'd': /* a full card */
        show("new ", open("NEWFILE", O_WRONLY | O_CREAT));
        break;
    case 'n': /* names, modes and descriptors */
        show("missing ", open("NOTHERE", O_RDONLY));
        show("no name ", open("", O_RDONLY));
        show("21 chars ", open("ABCDEFGHIJKLMNOPQRSTU", O_WRONLY | O_CREAT));
        show("20 chars ", open("ABCDEFGHIJKLMNOPQRST", O_WRONLY | O_CREAT));
        show("excl ", open("one", O_WRONLY | O_CREAT | O_EXCL));
        fd[0] = open("ONE", O_RDONLY);
        show("write read-only ", write(fd[0], "x", 1));
        show("read ", read(fd[0], buf, 100));
        show("read fd 9 ", read(9, buf, 1));
        show("close fd 9 ", close(9));
        show("seek console ", (int) lseek(1, 0L, SEEK_SET));
        break;
    case 'r': /* remove and rename */
        show("remove missing ", remove("NOTHERE"));
        show("remove ", remove("one"));
        show("rename ", rename("ONE", "TWO"));
        break;
    case 'x': /* files left open at exit() */
        fd[0] = open("KEPT", O_WRONLY | O_CREAT);
        write(fd[0], "kept", 4);
        fd[1] = open("ONE", O_WRONLY | O_APPEND);
        write(fd[1], " and more", 9);
        leave();
    }
    return 0;
}
