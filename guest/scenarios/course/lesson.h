/* What every lesson of the course shares: the pages with the course
   progress, the example, waiting for the learner's program, and a line
   of text built piece by piece.

   A lesson reads and writes the game's memory directly: the two cores
   share it. */
#ifndef LESSON_H
#define LESSON_H

#include <peekpoke.h>
#include "scenario.h"

#define PROGRAM 0x2000 /* where Test puts the learner's program */
#define HALT 0xFFF0    /* the machine's halt call, BRK's usual target */

/* RunGame's outcomes */
#define HALTED 0
#define TIMEOUT 1
#define RUNAWAY 2

/* The registers the next Run starts with (Run sets S and PC). */
extern struct GameRegs regs;

/* The whole lesson: pages "p1" to "pN" of its text with a key after each
   (the course progress under the first), the example (the text block "example.s"; after a
   key the block "example" loaded at $2000 and run by run, then the
   section "example"), after a key the section "exercise", and then for
   every program that arrives at $2000 (the marker there replaced) the
   checks, until check says it passed: the lesson is remembered and
   "passed" shown. While it waits, the key E shows the example again and
   X the exercise. */
void Teach(char lesson, char pages, void (*run)(void), char (*check)(void));

/* Fresh registers: A, X, Y 0, flags with I set. */
void ClearRegs(void);
/* Runs the game core from pc with S = $FF; regs gets its registers after. */
char Run(unsigned int pc, unsigned int cycles);

/* The line being built: text, a byte as $hh, a word as $hhhh, a number,
   bytes as hh hh, a text with Enter shown as <Enter>. Show prints it. */
void Say(const char *text);
void SayHex(unsigned char b);
void SayWord(unsigned int w);
void SayNumber(unsigned char n);
void SayBytes(unsigned int addr, unsigned char count);
void SayText(const char *text);
void Show(void);

/* A case: "Case n: " starts the line; the lesson adds its inputs. */
void Case(char n);
/* After the case's run: 1 when it halted, else the case is shown as wrong
   with what happened. */
char Finished(char result);
/* Ends the case line with " - right". */
void Right(void);
/* Ends the case line as wrong: "  <what> should be <want>, is <got>.",
   with a register's name or an address as what. */
void Wrong(const char *what, unsigned char want, unsigned char got);
void WrongAt(unsigned int addr, unsigned char want, unsigned char got);
/* Ends the case line as wrong and says why with the section hint. */
void WrongBecause(const char *hint);

#endif
