/* The checking calls of scenario.h from C: a game program that the test
   puts at $0400 echoes the keys it reads until Enter, stores $AB at $0300
   and ends with A = $5A. What the calls give back goes to $0200 on. */
#include "scenario.h"

#define RESULT ((unsigned char *)0x0200)

static struct GameRegs regs = {0x11, 0x22, 0x33, 0x24, 0xFF, 0x0400};
static char out[8];
static char copy[2];

int main(void) {
    GameKeys("ok\n");
    SetGameRegs(&regs);
    RESULT[0] = RunGame(5000);
    GetGameRegs(&regs);
    RESULT[1] = regs.a;
    RESULT[2] = regs.x;
    RESULT[3] = GameOutput(out, sizeof out);
    RESULT[4] = out[0];
    ReadMem(copy, 0x0300, 2);
    RESULT[5] = copy[0];
    RESULT[6] = GameIRQ(); /* the I flag is set */
    RESULT[7] = IsDone("lib");
    MarkDone("lib");
    RESULT[8] = IsDone("lib");
    RESULT[9] = PrintText("greeting");
    RESULT[10] = GetKey();
    return 0;
}
