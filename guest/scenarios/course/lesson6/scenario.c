/* Lesson 6: arithmetic. The exercise adds two 16-bit numbers (with the
   carry out) and two decimal bytes; it starts with the carry set. */
#include "lesson.h"

#define A_WORD 0x10
#define B_WORD 0x12
#define SUM 0x14
#define CARRY 0x16
#define A_BCD 0x17
#define B_BCD 0x18
#define BCD_SUM 0x19

/* Case 2 carries from the low byte into the high byte, case 3 out of the
   high byte; the decimal sums carry in cases 2 and 3. */
static const unsigned int as[] = {0x1234, 0x00FF, 0xFFFF};
static const unsigned int bs[] = {0x0101, 0x0001, 0x0001};
static const unsigned char abcd[] = {0x19, 0x45, 0x09};
static const unsigned char bbcd[] = {0x28, 0x55, 0x01};
static const unsigned char bcd[] = {0x47, 0x00, 0x10};

static void RunExample(void) {
    Run(PROGRAM, 1000);
}

static char Check(void) {
    char n;
    unsigned int a, b, sum;
    unsigned char lo, hi, got, want;
    for (n = 0; n < 3; ++n) {
        a = as[n];
        b = bs[n];
        sum = a + b;
        POKEW(A_WORD, a);
        POKEW(B_WORD, b);
        POKE(A_BCD, abcd[n]);
        POKE(B_BCD, bbcd[n]);
        POKEW(SUM, 0xEEEE);
        POKE(CARRY, 0xEE);
        POKE(BCD_SUM, 0xEE);
        Case(n + 1);
        SayWord(a);
        Say(" + ");
        SayWord(b);
        Say(", decimal ");
        SayHex(abcd[n]);
        Say(" + ");
        SayHex(bbcd[n]);
        ClearRegs();
        regs.p = 0x25; /* the carry set */
        if (!Finished(Run(PROGRAM, 2000))) return 0;
        lo = PEEK(SUM);
        if (lo != (unsigned char)sum) {
            WrongAt(SUM, sum, lo);
            PrintText(lo == (unsigned char)(sum + 1) ? "hint-clc" : "hint-add");
            return 0;
        }
        hi = PEEK(SUM + 1);
        want = sum >> 8;
        if (hi != want) {
            WrongAt(SUM + 1, want, hi);
            if (hi == (unsigned char)(want + 1))
                PrintText("hint-clc");
            else
                PrintText(hi == (unsigned char)((a >> 8) + (b >> 8)) ? "hint-carry" : "hint-add");
            return 0;
        }
        want = sum < a;
        got = PEEK(CARRY);
        if (got != want) {
            WrongAt(CARRY, want, got);
            PrintText("hint-c16");
            return 0;
        }
        got = PEEK(BCD_SUM);
        if (got != bcd[n]) {
            WrongAt(BCD_SUM, bcd[n], got);
            if (got == (unsigned char)(abcd[n] + bbcd[n]))
                PrintText("hint-sed");
            else
                PrintText(got == bcd[n] + 1 ? "hint-clc" : "hint-bcd");
            return 0;
        }
        Right();
    }
    return 1;
}

int main(void) {
    SetTitle("Course 6: Arithmetic");
    Teach(6, 3, RunExample, Check);
    return 0;
}
