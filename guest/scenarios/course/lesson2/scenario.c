/* Lesson 2: addressing modes. The exercise reads byte 3 of a list through
   the pointer at $20/$21 into $0200 (indirect indexed) and the byte at
   $0300 + ($22) into $0201 (absolute indexed). */
#include "lesson.h"

#define POINTER 0x20
#define INDEX 0x22
#define TABLE 0x0300
#define FROM_LIST 0x0200
#define FROM_TABLE 0x0201

/* Pointer and index of each case: page crossings in case 2 (the list's
   byte 3 is on the next page) and case 3 (the table's last byte). */
static const unsigned int pointers[] = {0x0400, 0x04FE, 0x0480};
static const unsigned char indexes[] = {0x05, 0x00, 0xFF};

static void RunExample(void) {
    Run(PROGRAM, 1000);
    SetMonitor(TABLE);
}

/* Every byte of $0300-$05FF differs from its neighbours and from the
   bytes at $20-$23, so a byte read from a wrong place shows. */
static void Fill(void) {
    unsigned int a;
    for (a = 0x0300; a < 0x0600; ++a) POKE(a, (unsigned char)(a + (a >> 8) * 7));
}

static char Check(void) {
    char n;
    unsigned int list;
    unsigned char want, got;
    Fill();
    for (n = 0; n < 3; ++n) {
        list = pointers[n];
        POKEW(POINTER, list);
        POKE(INDEX, indexes[n]);
        POKE(0x23, 0xC3);
        POKE(FROM_LIST, 0xEE);
        POKE(FROM_TABLE, 0xEE);
        Case(n + 1);
        Say("pointer ");
        SayWord(list);
        Say(", $22 = ");
        SayHex(indexes[n]);
        ClearRegs();
        if (!Finished(Run(PROGRAM, 2000))) return 0;
        want = PEEK(list + 3);
        got = PEEK(FROM_LIST);
        if (got != want) {
            WrongAt(FROM_LIST, want, got);
            PrintText(got == 0xC3 ? "hint-brackets" : "hint-pointer");
            return 0;
        }
        want = PEEK(TABLE + indexes[n]);
        got = PEEK(FROM_TABLE);
        if (got != want) {
            WrongAt(FROM_TABLE, want, got);
            PrintText(got == PEEK(TABLE + INDEX) ? "hint-hash" : "hint-index");
            return 0;
        }
        Right();
    }
    return 1;
}

int main(void) {
    SetTitle("Course 2: Addressing modes");
    Teach(2, 3, RunExample, Check);
    return 0;
}
