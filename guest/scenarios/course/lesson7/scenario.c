/* Lesson 7: the console. The exercise prints the keys it reads, lower-case
   letters as capitals, and stops at Enter. The lesson types the keys and
   compares what was printed. */
#include <string.h>
#include "lesson.h"

/* Case 3 has the letters at both ends of a-z and the codes next to them. */
static const char *const keys[] = {"abc\n", "Hi 65!\n", "az`{\n"};
static const char *const wanted[] = {"ABC", "HI 65!", "AZ`{"};

static char printed[64];

static void RunExample(void) {
    GameKeys("hello 6502\n");
    Run(PROGRAM, 20000);
}

static char Check(void) {
    char n, result;
    const char *want;
    for (n = 0; n < 3; ++n) {
        Case(n + 1);
        Say("keys ");
        SayText(keys[n]);
        ClearRegs();
        GameKeys(keys[n]);
        result = Run(PROGRAM, 20000);
        GameOutput(printed, sizeof printed);
        want = wanted[n];
        if (result == TIMEOUT && printed[0] == 0) {
            WrongBecause("hint-nothing");
            return 0;
        }
        if (result == TIMEOUT && strcmp(printed, want) == 0) {
            WrongBecause("hint-enter");
            return 0;
        }
        if (result == RUNAWAY) return Finished(result);
        if (strcmp(printed, want) != 0) {
            Say(" - wrong");
            Show();
            Say("  printed ");
            SayText(printed);
            Say(", should be ");
            SayText(want);
            Say(".");
            Show();
            if (strncmp(printed, want, strlen(want)) == 0 && !strcmp(printed + strlen(want), "\n"))
                PrintText("hint-no-enter");
            else if (strlen(printed) > strlen(want) + 1)
                PrintText("hint-once");
            else
                PrintText(n == 2 ? "hint-range" : "hint-print");
            return 0;
        }
        if (!Finished(result)) return 0;
        Right();
    }
    return 1;
}

int main(void) {
    SetTitle("Course 7: The console");
    Teach(7, 3, RunExample, Check);
    return 0;
}
