// A breakpoint's condition on registers, flags and memory: comparisons such
// as "A=$20", "X>=10", "($1000)=0", "C=1" or "PC<>$2000", joined by "and"
// ("&&") and "or" ("||"); "and" binds tighter. Operands are the registers
// A, X, Y, S, P and PC, the flags N, V, D, I, Z and C (0 or 1), a byte of
// memory "(ADDR)" and numbers (decimal, $hex or 0xhex). Operators: = == !=
// <> < <= > >=. An empty condition always holds.
#pragma once

#include "core6502.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TBreakCondition {
public:
    // The condition, or nothing with Error telling what is wrong.
    static std::optional<TBreakCondition> Parse(const QString &Text, QString *Error = nullptr);

    bool IsEmpty() const { return FAny.empty(); }
    bool Holds(const TCPURegisters &Registers, const uint8_t *Memory) const;
    // As written, trimmed.
    const QString &Text() const { return FText; }

private:
    enum class TSource : uint8_t { Number, A, X, Y, S, P, PC, Flag, Memory };
    enum class TCompare : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    struct TOperand {
        TSource Source = TSource::Number;
        uint16_t Value = 0; // the number, the flag's bit, or the address
        unsigned Evaluate(const TCPURegisters &R, const uint8_t *Memory) const;
    };
    struct TComparison {
        TOperand Left, Right;
        TCompare Compare = TCompare::Equal;
        bool Holds(const TCPURegisters &R, const uint8_t *Memory) const;
    };
    class TParser;

    QString FText;
    std::vector<std::vector<TComparison>> FAny; // any of these, each all of its comparisons
};
