/* Lesson 8: interrupts. The exercise sets up an IRQ handler that counts
   ticks in $10/$11 and waits; its handler keeps the registers, returns
   with RTI, and ends the program on a BRK. The lesson sends the IRQs. */
#include "lesson.h"

#define TICKS 0x10
#define VECTOR 0xFFFE
#define BRK_AT 0x0380

/* BRK, a padding byte, then JMP $0382: where a BRK taken for a tick
   returns to, so that it shows as still running. */
static const char brk[] = {0x00, 0xEA, 0x4C, 0x82, 0x03};

static unsigned int loop;

static void RunExample(void) {
    char i;
    Run(PROGRAM, 500);
    for (i = 0; i < 3; ++i) {
        GameIRQ();
        RunGame(300);
    }
    VectorIRQ = HALT;
}

/* One IRQ and a short run: 1 when the program is back in its loop with
   the I flag clear again. Case 1 saw the I flag cleared, so an IRQ that is
   refused now means the handler did not return with RTI. */
static char Tick(void) {
    char result;
    if (GameIRQ()) {
        result = RunGame(500);
        GetGameRegs(&regs);
        if (result == RUNAWAY) return Finished(result);
        if (result == TIMEOUT && regs.pc - loop <= 8 && !(regs.p & 0x04)) return 1;
    }
    WrongBecause("hint-rti");
    return 0;
}

static char Start(void) {
    char result;
    POKEW(TICKS, 0x7777);
    Case(1);
    Say("the set-up");
    ClearRegs();
    result = Run(PROGRAM, 3000);
    if (result == HALTED) {
        WrongBecause("hint-wait");
        return 0;
    }
    if (result == RUNAWAY) return Finished(result);
    if (PEEKW(VECTOR) < PROGRAM || PEEKW(VECTOR) >= PROGRAM + 0x1000) {
        WrongBecause("hint-vector");
        return 0;
    }
    if (regs.p & 0x04) {
        WrongBecause("hint-cli");
        return 0;
    }
    if (PEEKW(TICKS) != 0) {
        result = PEEK(TICKS) ? TICKS : TICKS + 1;
        WrongAt(result, 0, PEEK(result));
        PrintText("hint-zero");
        return 0;
    }
    loop = regs.pc - 4;
    Right();
    return 1;
}

static char Ticks(void) {
    char i;
    Case(2);
    Say("three IRQs, A X Y = $11 $22 $33");
    regs.a = 0x11;
    regs.x = 0x22;
    regs.y = 0x33;
    SetGameRegs(&regs);
    for (i = 0; i < 3; ++i)
        if (!Tick()) return 0;
    if (PEEKW(TICKS) != 3) {
        WrongAt(TICKS, 3, PEEK(TICKS));
        PrintText("hint-count");
        return 0;
    }
    if (regs.a != 0x11 || regs.x != 0x22 || regs.y != 0x33) {
        Wrong(regs.a != 0x11 ? "A" : regs.x != 0x22 ? "X" : "Y",
              regs.a != 0x11 ? 0x11 : regs.x != 0x22 ? 0x22 : 0x33,
              regs.a != 0x11 ? regs.a : regs.x != 0x22 ? regs.x : regs.y);
        PrintText("hint-keep");
        return 0;
    }
    Right();
    return 1;
}

static char Carry(void) {
    Case(3);
    Say("one IRQ with $10/$11 = $FF $00");
    POKEW(TICKS, 0x00FF);
    if (!Tick()) return 0;
    if (PEEKW(TICKS) != 0x0100) {
        WrongAt(TICKS + 1, 1, PEEK(TICKS + 1));
        PrintText("hint-carry");
        return 0;
    }
    Right();
    return 1;
}

static char Break(void) {
    char result;
    Case(4);
    Say("a BRK at $0380");
    CopyMem(BRK_AT, (char *)brk, sizeof brk);
    POKEW(TICKS, 5);
    ClearRegs();
    regs.p = 0x20;
    result = Run(BRK_AT, 3000);
    if (result == RUNAWAY) return Finished(result);
    if (result != HALTED || PEEKW(TICKS) != 5) {
        WrongBecause("hint-brk");
        return 0;
    }
    Right();
    return 1;
}

static char Check(void) {
    char passed = Start() && Ticks() && Carry() && Break();
    VectorIRQ = HALT; /* BRK ends programs again */
    return passed;
}

int main(void) {
    SetTitle("Course 8: Interrupts");
    Teach(8, 4, RunExample, Check);
    return 0;
}
