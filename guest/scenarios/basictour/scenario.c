/* First Steps: loads BASIC into the game machine and walks the player
   through a direct command and a first program, checking each result in
   the game's memory. */
#include <stdio.h>
#include "scenario.h"

#define TXTTAB_HIGH 0x7A /* high byte of BASIC's start of program memory */
#define POKED 0x1000     /* where the first command stores its answer */
#define PROGRAM 0x1001   /* where the first program stores its answer */

/* Polls the game's memory from the runner's own loop, which keeps BASIC at
   the speed of a real 6502. (WaitFor sleeps between looks and needs the
   timer-driven stepping that runs the game one instruction per tick.) */
static void Await(int addr, char value) {
    while (GetByte(addr) != value) {
    }
}

int main(void) {
    SetTitle("First Steps with BASIC");
    puts("First Steps with BASIC");
    puts("");
    SetByte(POKED, 0);
    SetByte(PROGRAM, 0);
    SetByte(TXTTAB_HIGH, 0);
    LoadBASIC();
    CPUStart();
    puts("BASIC is starting in the game console. Click the");
    puts("console, answer C (cold start) and press Enter, then");
    puts("press Enter once more to give BASIC all the memory.");
    Await(TXTTAB_HIGH, 0x04);

    puts("");
    puts("BASIC says Ready. A direct command runs at once.");
    puts("Store the number 42 in memory cell 4096; type:");
    puts("   POKE 4096,42");
    Await(POKED, 42);
    puts("Well done! Cell 4096 ($1000) now holds 42; the memory");
    puts("viewer shows it too.");

    puts("");
    puts("Now a program. Lines with a number are kept, not run.");
    puts("Type these two lines, then RUN:");
    puts("   10 A = 6 * 7");
    puts("   20 POKE 4097, A");
    puts("   RUN");
    Await(PROGRAM, 42);
    puts("Your program worked: 6 * 7 = 42 is in cell 4097.");
    puts("Type LIST to see it again. Have fun with BASIC!");
    return 0;
}
