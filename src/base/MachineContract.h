// The machine's contract with the 6502 software: the memory map, the console
// ports and kernel entry points, the scenario interface, the game and scenario
// call codes, the CFFA1 device's layout, the card's block and application
// types, and the kinds of game. The guest include files (guest/) name the same
// numbers; a test checks that they agree with this header.
#pragma once

#include <cstdint>

namespace MemoryMap {
// Pages and the areas the Memory menu shows.
inline constexpr uint16_t ZeroPage = 0x0000;
inline constexpr uint16_t StackPage = 0x0100;
inline constexpr uint16_t ProgramLoad = 0x2000; // programs the code editor builds
inline constexpr uint16_t HeapStart = 0x3000;   // C heap
inline constexpr uint16_t ProgramData = 0x4000; // C program data
inline constexpr uint16_t CStack = 0x4F00;      // C stack
inline constexpr uint16_t BasicLoad = 0x5000;   // the built-in BASIC image
inline constexpr uint16_t IOPage = 0xFF00;

// Console ports and kernel entry points of the game core.
inline constexpr uint16_t CharOut = 0xFFD0; // write: a character ($FF clears)
inline constexpr uint8_t ClearScreenChar = 0xFF;
inline constexpr uint16_t DecimalOut = 0xFFD1;    // write: a decimal number
inline constexpr uint16_t HexOut = 0xFFD2;        // write: two hexadecimal digits
inline constexpr uint16_t StrOut = 0xFFD4;        // call: the string at A/X
inline constexpr uint16_t SegmentDigit1 = 0xFFDA; // write: digits 1 to 4, $FFDA-$FFDD
inline constexpr int SegmentDigits = 4;
inline constexpr uint16_t KeyReady = 0xFFE0;       // read: $FF when a key waits
inline constexpr uint16_t KeyIn = 0xFFE1;          // the last key typed
inline constexpr uint16_t TerminalMode = 0xFFE2;   // write: console mode 0, 1, 2
inline constexpr uint16_t UpperCaseInput = 0xFFE3; // write: capitals on or off
inline constexpr uint16_t CommandBuffer = 0xFFE4;  // word: where a command line goes
inline constexpr uint16_t Halt = 0xFFF0;           // call: end of program
inline constexpr uint16_t KernelCall = 0xFFF1;     // call: function in Y
inline constexpr uint8_t kcParseNumber = 0x30;     // Y of KernelCall: text at A/X to A/X

// Hardware vectors.
inline constexpr uint16_t VectorNMI = 0xFFFA;
inline constexpr uint16_t VectorRST = 0xFFFC;
inline constexpr uint16_t VectorIRQ = 0xFFFE;
} // namespace MemoryMap

// The built-in BASIC's zero-page pointers (words) that the Memory menu and
// the debugger follow, and its input line.
namespace BasicPointers {
inline constexpr uint16_t CurrentLine = 0x40;  // line number; high byte $FF: no line runs
inline constexpr uint16_t ProgramStart = 0x79; // start of the program
inline constexpr uint16_t VarsStart = 0x7B;    // start of the simple variables
inline constexpr uint16_t ArraysStart = 0x7D;  // start of the arrays
inline constexpr uint16_t ArraysEnd = 0x7F;    // end of the arrays
inline constexpr uint16_t StringsStart = 0x81; // bottom of the string space
inline constexpr uint16_t InputBuffer = 0x0300;
} // namespace BasicPointers

// The scenario interface as the scenario program sees it.
namespace ScenarioMap {
inline constexpr uint16_t GameSpeed = 0xFFB0;      // word; the write of $FFB1 applies it
inline constexpr uint16_t ArgPointer = 0xFFC0;     // word: string argument or copy source
inline constexpr uint16_t ScenarioCall = 0xFFC2;   // call, code in A
inline constexpr uint16_t GameCall = 0xFFC3;       // call, code in A
inline constexpr uint16_t MemAddr = 0xFFC4;        // word: address argument
inline constexpr uint16_t MonitorAddress = 0xFFC6; // word: the main window's viewer
inline constexpr uint16_t VectorNMI = 0xFFCA;      // words mirrored to $FFFA-$FFFF
inline constexpr uint16_t VectorRST = 0xFFCC;
inline constexpr uint16_t VectorIRQ = 0xFFCE;
inline constexpr uint16_t PrintCall = 0xFFD4; // call: console line
inline constexpr uint16_t TitleCall = 0xFFD5; // call: window caption
inline constexpr uint16_t EndCall = 0xFFF0;   // call: the end, also the BRK target
inline constexpr uint16_t ProgramStart = 0xF000;
inline constexpr uint16_t HardwareVectors = 0xFFFA;
// The memory a scenario program keeps for itself (guest/clib/scenario.cfg):
// the upper half of the zero page, the lower half of the stack page, and
// from ProgramStart up to the end of the words above.
inline constexpr uint16_t OwnZeroPage = 0x00E0; // to $00FF
inline constexpr uint16_t OwnStackEnd = 0x017F; // from $0100
inline constexpr uint16_t OwnAreaEnd = 0xFFCF;  // from ProgramStart
} // namespace ScenarioMap

// Scenario calls (JSR $FFC2, code in A).
enum TScenarioCall : uint8_t {
    scLoadPRG = 0x20,
    scLoadBlock = 0x21,
    scLoadBlockInto = 0x22,
    scSetByte = 0x30,
    scGetByte = 0x31,
    scCopyMem = 0x35,
    scWatchWrite = 0x40,
    scPrintText = 0x50, // the section named at the argument pointer, from the card's texts
    scGetKey = 0x51,    // A := the next key typed into the scenario console, 0 when none
    scSleep = 0x52,     // stop until a key is typed or the game core starts
    scCPUReset = 0x60,
    scSetGameRegs = 0x61, // the game core's registers from the record at the argument pointer
    scGetGameRegs = 0x62, // the game core's registers into that record
    scRunGame = 0x63,     // run the game core now: until it halts or MemAddr cycles
    scGameIRQ = 0x64,     // an IRQ on the game core; A := 1 when taken
    scGameKeys = 0x65,    // the keys the next scRunGame types
    scGameOutput = 0x66,  // the bytes the last scRunGame printed, to the argument pointer
    scMarkDone = 0x70,    // remember the name at the argument pointer in the progress file
    scIsDone = 0x71,      // A := 1 when the progress file holds that name
};

// The record scSetGameRegs and scGetGameRegs exchange: A, X, Y, P, S, then
// PC low byte first.
namespace GameRegsRecord {
inline constexpr int A = 0, X = 1, Y = 2, P = 3, S = 4, PC = 5;
inline constexpr int Size = 7;
} // namespace GameRegsRecord

// What scRunGame returns in A.
enum TRunGameResult : uint8_t {
    rgHalted = 0,  // the program reached the halt call (or a BRK through it)
    rgTimeout = 1, // still running after the cycles given; the game core is stopped
    rgRunaway = 2, // it wrote into the scenario's memory, which is put back
};

// Game calls (JSR $FFC3, code in A), carried out by the game machine.
enum TGameCall : uint8_t {
    gcUpdateViewer = 0x10,
    gcLoadBasic = 0x70,
    gcSetMemcard = 0x80,
    gcCPUStart = 0xA0,
    gcCPUStop = 0xA1,
    gcCPUWait = 0xA2,
    gcLoadCFFA1 = 0xD0,
    gcEnableSegDevice = 0xD1,
};

// The CFFA1 storage device: firmware entry points, parameters and commands.
namespace CFFA1 {
inline constexpr uint16_t Entry = 0x900C;     // STX $9100; JMP $9012
inline constexpr uint16_t Dispatch = 0x9012;  // call trap
inline constexpr uint16_t RestoreZP = 0x9135; // call trap
inline constexpr uint16_t SaveZP = 0x9140;    // call trap
inline constexpr uint16_t DirName = 0x9020;   // name of the current entry
inline constexpr uint16_t Command = 0x9100;   // command byte
inline constexpr uint16_t Id = 0xAFDC;        // the identification bytes
inline constexpr uint8_t IdBytes[2] = {0xCF, 0xFA};
inline constexpr uint16_t BufferPtr = 0x00;  // word
inline constexpr uint16_t NamePtr = 0x02;    // word; the name starts one byte on
inline constexpr uint16_t FileLength = 0x09; // word
inline constexpr uint16_t EntryPtr = 0x0B;   // word
inline constexpr int SavedZeroPage = 255;    // bytes SaveZP keeps, from $00
inline constexpr uint8_t cmdShowError = 0x04;
inline constexpr uint8_t cmdDirStart = 0x10;
inline constexpr uint8_t cmdDirNext = 0x12;
inline constexpr uint8_t cmdWrite = 0x20;
inline constexpr uint8_t cmdRead = 0x22;
inline constexpr uint8_t cmdDelete = 0x2A;
inline constexpr uint8_t cmdFormat = 0x2E;
} // namespace CFFA1

// Block types (directory record field BlockType).
inline constexpr uint8_t btFreeSpace = 0;
inline constexpr uint8_t btAnsiString = 8;
inline constexpr uint8_t btBootable = 26;
inline constexpr uint8_t btProgram = 27;
inline constexpr uint8_t btScenario = 28;
inline constexpr uint8_t btBasic = 250;
inline constexpr uint8_t btUnknown = 255;

// Application types (directory record field AppType).
inline constexpr uint8_t atVantrel = 66;          // 'B'
inline constexpr uint8_t atCardwright = 81;       // 'Q'
inline constexpr uint8_t atVantrelCompiler = 101; // 'e'
inline constexpr uint8_t atCFFA1 = 207;

// The kinds of game the New Game dialog starts.
enum TGameType : int { gtNone = 0, gtScenario = 1, gtSandbox = 2, gtAdvanced = 3 };
