/* Lesson 3: flags, CMP and branches. The exercise stores the larger of
   $10 and $11 at $0200, and at $0201 whether they are equal. */
#include "lesson.h"

#define FIRST 0x10
#define SECOND 0x11
#define LARGER 0x0200
#define EQUAL 0x0201

/* Case 4 is far apart: bit 7 of $F0 - $10 is set, so BMI/BPL get it wrong. */
static const unsigned char firsts[] = {0x05, 0x09, 0x07, 0xF0};
static const unsigned char seconds[] = {0x09, 0x05, 0x07, 0x10};

static void RunExample(void) {
    Run(PROGRAM, 1000);
}

static char Check(void) {
    char n;
    unsigned char a, b, want, got;
    for (n = 0; n < 4; ++n) {
        a = firsts[n];
        b = seconds[n];
        POKE(FIRST, a);
        POKE(SECOND, b);
        POKE(LARGER, 0xEE);
        POKE(EQUAL, 0xEE);
        Case(n + 1);
        Say("$10 = ");
        SayHex(a);
        Say(", $11 = ");
        SayHex(b);
        ClearRegs();
        if (!Finished(Run(PROGRAM, 2000))) return 0;
        want = a > b ? a : b;
        got = PEEK(LARGER);
        if (got != want) {
            WrongAt(LARGER, want, got);
            if (got != (a > b ? b : a))
                PrintText("hint-larger");
            else
                PrintText(n == 3 ? "hint-sign" : "hint-smaller");
            return 0;
        }
        want = a == b;
        got = PEEK(EQUAL);
        if (got != want) {
            WrongAt(EQUAL, want, got);
            PrintText(got == 0xEE ? "hint-zero" : "hint-equal");
            return 0;
        }
        Right();
    }
    return 1;
}

int main(void) {
    SetTitle("Course 3: Flags and branches");
    Teach(3, 3, RunExample, Check);
    return 0;
}
