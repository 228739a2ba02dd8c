/* Lesson 1: registers, LDA and STA. The exercise copies the byte at $10
   to $0200 and that byte plus one to $0201. */
#include "lesson.h"

#define IN 0x10
#define COPY 0x0200
#define PLUS 0x0201

static const unsigned char inputs[] = {0x05, 0x80, 0xFF};

static void RunExample(void) {
    Run(PROGRAM, 1000);
    SetMonitor(COPY);
}

static char Check(void) {
    char n;
    unsigned char in, copy, plus;
    for (n = 0; n < sizeof inputs; ++n) {
        in = inputs[n];
        POKE(IN, in);
        POKE(COPY, 0xEE);
        POKE(PLUS, 0xEE);
        Case(n + 1);
        Say("$10 = ");
        SayHex(in);
        ClearRegs();
        if (!Finished(Run(PROGRAM, 2000))) return 0;
        copy = PEEK(COPY);
        plus = PEEK(PLUS);
        if (copy != in) {
            WrongAt(COPY, in, copy);
            PrintText(copy == IN ? "hint-hash" : "hint-copy");
            return 0;
        }
        if (plus != (unsigned char)(in + 1)) {
            WrongAt(PLUS, in + 1, plus);
            PrintText(plus == IN + 1 ? "hint-hash" : plus == in ? "hint-inx" : "hint-plus");
            return 0;
        }
        Right();
    }
    return 1;
}

int main(void) {
    SetTitle("Course 1: Registers, LDA and STA");
    Teach(1, 4, RunExample, Check);
    return 0;
}
