/* Lesson 4: loops with X and Y. The exercise copies N bytes ($10) from
   $0300 to $0400 and counts the zeros among them in $11. */
#include "lesson.h"

#define COUNT 0x10
#define ZEROS 0x11
#define FROM 0x0300
#define TO 0x0400
#define KEPT 0xEE

static const unsigned char counts[] = {1, 5, 255};

static void RunExample(void) {
    Run(PROGRAM, 2000);
}

/* The bytes to copy: some zeros among others, none of them KEPT. */
static unsigned char Fill(unsigned char n) {
    unsigned char i, b, zeros = 0;
    for (i = 0; i < n; ++i) {
        b = (i % 3 == 1) ? 0 : (unsigned char)(i * 5 + 3);
        if (b == KEPT) b = 1;
        if (b == 0) ++zeros;
        POKE(FROM + i, b);
    }
    POKE(FROM + n, 0x77);
    for (i = 0; i < 255; ++i) POKE(TO + i, KEPT);
    POKE(TO + 255, KEPT);
    return zeros;
}

static char Check(void) {
    char c;
    unsigned char n, i, zeros, got;
    for (c = 0; c < 3; ++c) {
        n = counts[c];
        zeros = Fill(n);
        POKE(COUNT, n);
        POKE(ZEROS, KEPT);
        Case(c + 1);
        Say("N = ");
        SayNumber(n);
        Say(", $0300 = ");
        SayBytes(FROM, n < 5 ? n : 5);
        if (n > 5) Say(" ...");
        ClearRegs();
        if (!Finished(Run(PROGRAM, 30000))) return 0;
        for (i = 0; i < n && PEEK(TO + i) == PEEK(FROM + i); ++i) {
        }
        if (i < n) {
            WrongAt(TO + i, PEEK(FROM + i), PEEK(TO + i));
            if (i > 0)
                PrintText("hint-under");
            else
                PrintText(PEEK(TO + n) != KEPT ? "hint-down" : "hint-first");
            return 0;
        }
        got = PEEK(TO + n);
        if (got != KEPT) {
            WrongAt(TO + n, KEPT, got);
            PrintText("hint-over");
            return 0;
        }
        got = PEEK(ZEROS);
        if (got != zeros) {
            WrongAt(ZEROS, zeros, got);
            PrintText("hint-count");
            return 0;
        }
        Right();
    }
    return 1;
}

int main(void) {
    SetTitle("Course 4: Loops");
    Teach(4, 3, RunExample, Check);
    return 0;
}
