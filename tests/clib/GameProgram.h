// Runs a built game program on the machine logic, where a test sees the
// console lines, the card and the registers the runner does not show.
#pragma once

#include "MachineFixture.h"

#include <QByteArray>

// Loads the image at $2000 with the halt as its BRK vector and runs it to
// its halt, starting from a stack pointer that the start-up code must reset.
// False when it did not halt.
inline bool RunGameProgram(machinetest::MachineFixture &M, const QByteArray &Image) {
    if (Image.isEmpty()) return false;
    M.Poke(0x2000, Image);
    M.Cpu().SetVectorIRQ(MemoryMap::Halt);
    M.Regs().PC = 0x2000;
    M.Regs().S = 0x37;
    M.Cpu().SetRunning(true);
    M.Cpu().Binding()->RunFor(M.Cpu().Core(), 20'000'000);
    return !M.Cpu().Running();
}
