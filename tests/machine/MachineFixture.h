// A fresh binding, host and machine for each test, helpers that run short
// 6502 programs on the game core, and a scratch working directory.
#pragma once

#include "ScratchWorkDir.h"

#include "FakeHost.h"
#include "GameMachine.h"
#include "M6502.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>

namespace machinetest {

inline QByteArray Bytes(std::initializer_list<int> Values) {
    QByteArray b;
    for (int v : Values)
        b.append(char(v));
    return b;
}

// A byte pattern that differs from its neighbours and between pages.
inline QByteArray Pattern(qsizetype Size, int Seed) {
    QByteArray b(Size, '\0');
    for (qsizetype i = 0; i < Size; ++i)
        b[i] = char((i * 7 + (i >> 8) * 13 + Seed) & 0xFF);
    return b;
}

class MachineFixture {
public:
    std::unique_ptr<FakeHost> Host;
    std::unique_ptr<TGameMachine> Machine;

    void SetUp() {
        FreeM6502();
        Host = std::make_unique<FakeHost>();
        Machine = std::make_unique<TGameMachine>(*GetM6502(), *Host);
        Host->Wire(Machine.get());
        Machine->InitMachine();
    }
    // The machine goes before the binding it uses.
    void TearDown() {
        Machine.reset();
        Host.reset();
        FreeM6502();
    }

    T6502 &Cpu() const { return Machine->MOS6502(); }
    uint8_t *Mem() const { return Machine->MOS6502().Memory(); }
    TCPURegisters &Regs() const { return *Machine->MOS6502().Registers(); }

    void Poke(uint16_t At, const QByteArray &Data) const {
        for (qsizetype i = 0; i < Data.size(); ++i)
            Mem()[uint16_t(At + i)] = uint8_t(Data[i]);
    }
    QByteArray Peek(uint16_t At, int Count) const {
        QByteArray b;
        for (int i = 0; i < Count; ++i)
            b.append(char(Mem()[uint16_t(At + i)]));
        return b;
    }
    void PokeWord(uint16_t At, uint16_t Value) const {
        Mem()[At] = uint8_t(Value);
        Mem()[uint16_t(At + 1)] = uint8_t(Value >> 8);
    }
    uint16_t PeekWord(uint16_t At) const {
        return uint16_t(Mem()[At] | Mem()[uint16_t(At + 1)] << 8);
    }

    // Places code, points the game core at it with S = $F0 and runs it.
    void Program(uint16_t At, std::initializer_list<int> Code) const {
        Poke(At, Bytes(Code));
        Regs().PC = At;
        Regs().S = 0xF0;
        Cpu().SetRunning(true);
    }
    void Steps(int N) const {
        for (int i = 0; i < N; ++i)
            Cpu().Step();
    }
};

} // namespace machinetest
