// A 6502 core on a 64 KiB buffer, with helpers to place code and data.
#pragma once

#include "core6502.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace flag {
constexpr int C = 0x01;
constexpr int Z = 0x02;
constexpr int I = 0x04;
constexpr int D = 0x08;
constexpr int B = 0x10;
constexpr int U = 0x20;
constexpr int V = 0x40;
constexpr int N = 0x80;
} // namespace flag

// A byte to place in memory before a test step.
struct Poke {
    uint16_t addr;
    uint8_t value;
};
using Pokes = std::vector<Poke>;

struct CoreDeleter {
    void operator()(TCoreRecord *core) const { M6502_delete(core); }
};
using CorePtr = std::unique_ptr<TCoreRecord, CoreDeleter>;

class CoreFixture {
public:
    // Owns a zeroed buffer unless one is given to share.
    explicit CoreFixture(uint8_t *shared = nullptr)
        : m_own(shared ? 0 : 0x10000), m_mem(shared ? shared : m_own.data()),
          m_core(M6502_new(nullptr, m_mem, nullptr)) {}

    TCoreRecord *core() const { return m_core.get(); }
    uint8_t *mem() const { return m_mem; }
    TCPURegisters &regs() const { return *m_core->registers; }
    TCallbackTable &traps() const { return *m_core->callbacks; }

    void load(uint16_t addr, const std::vector<uint8_t> &bytes) {
        for (uint8_t b : bytes)
            m_mem[addr++] = b;
    }
    void load(uint16_t addr, std::initializer_list<int> bytes) {
        for (int b : bytes)
            m_mem[addr++] = uint8_t(b);
    }
    void poke(const Pokes &pokes) {
        for (const Poke &p : pokes)
            m_mem[p.addr] = p.value;
    }
    void setWord(uint16_t addr, uint16_t value) {
        m_mem[addr] = uint8_t(value);
        m_mem[uint16_t(addr + 1)] = uint8_t(value >> 8);
    }
    uint16_t word(uint16_t addr) const { return m_mem[addr] | m_mem[uint16_t(addr + 1)] << 8; }

    int step() { return M6502_step(m_core.get()); }
    std::vector<uint8_t> snapshot() const { return std::vector<uint8_t>(m_mem, m_mem + 0x10000); }

private:
    std::vector<uint8_t> m_own;
    uint8_t *m_mem;
    CorePtr m_core;
};
