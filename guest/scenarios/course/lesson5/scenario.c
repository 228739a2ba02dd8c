/* Lesson 5: subroutines and the stack. The exercise is a subroutine at
   $2000 that copies X bytes from $0300 to $0400 in reverse order with PHA
   and PLA, keeps Y and returns with RTS. The lesson calls it from a
   driver of its own. */
#include "lesson.h"

#define FROM 0x0300
#define TO 0x0400
#define DRIVER 0x0380
#define BACK 0x02FF /* the driver counts the returns here */
#define KEPT 0xEE
#define KEEP_Y 0xA5

/* JSR $2000, INC $02FF, BRK */
static const char driver[] = {0x20, 0x00, 0x20, 0xEE, 0xFF, 0x02, 0x00};
static const unsigned char counts[] = {1, 4, 16};

static void RunExample(void) {
    Run(PROGRAM, 1000);
}

static char Check(void) {
    char c;
    unsigned char n, i, want;
    CopyMem(DRIVER, (char *)driver, sizeof driver);
    for (c = 0; c < 3; ++c) {
        n = counts[c];
        for (i = 0; i < 17; ++i) {
            POKE(FROM + i, 0x11 * (i + 1) + (i >> 4));
            POKE(TO + i, KEPT);
        }
        POKE(BACK, 0);
        Case(c + 1);
        Say("X = ");
        SayNumber(n);
        Say(", $0300 = ");
        SayBytes(FROM, n < 4 ? n : 4);
        if (n > 4) Say(" ...");
        ClearRegs();
        regs.x = n;
        regs.y = KEEP_Y;
        if (!Finished(Run(DRIVER, 5000))) return 0;
        if (PEEK(BACK) != 1) {
            /* A BRK instead of RTS leaves the JSR's two bytes on the stack. */
            WrongBecause(regs.s == 0xFD ? "hint-rts" : "hint-return");
            return 0;
        }
        for (i = 0; i < n; ++i) {
            want = PEEK(FROM + n - 1 - i);
            if (PEEK(TO + i) != want) {
                WrongAt(TO + i, want, PEEK(TO + i));
                PrintText("hint-order");
                return 0;
            }
        }
        if (PEEK(TO + n) != KEPT) {
            WrongAt(TO + n, KEPT, PEEK(TO + n));
            PrintText("hint-extra");
            return 0;
        }
        if (regs.y != KEEP_Y) {
            Wrong("Y", KEEP_Y, regs.y);
            PrintText("hint-keep-y");
            return 0;
        }
        Right();
    }
    return 1;
}

int main(void) {
    SetTitle("Course 5: Subroutines and the stack");
    Teach(5, 3, RunExample, Check);
    return 0;
}
