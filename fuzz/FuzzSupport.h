// What the fuzz targets share: one application object, a scratch working
// folder with "Cards" in it, and the game machine without a screen.
#pragma once

#include "GameMachine.h"
#include "TerminalHost.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The game machine on a terminal whose input and output are /dev/null: a
// program that waits for a key ends its run.
inline TGameMachine &FuzzMachine() {
    static std::FILE *in = std::fopen("/dev/null", "r");
    static std::FILE *out = std::fopen("/dev/null", "w");
    if (!in || !out) std::abort();
    static TTerminalHost host(in, out, out);
    static TGameMachine machine(*GetM6502(), host);
    static const bool ready = [] {
        host.SetMachine(&machine);
        machine.InitMachine();
        return true;
    }();
    (void)ready;
    return machine;
}

// Called from LLVMFuzzerInitialize: the application object and a working
// folder of our own, so that relative card names never reach real files. It
// lies in memory when the system has /dev/shm: card writes sync the file.
inline void FuzzSetUp(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vantrel-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vantrel-fuzz-XXXXXX"));
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("Cards")) ||
        !QDir::setCurrent(dir.path()))
        std::abort();
}

inline QByteArray FuzzBytes(const uint8_t *Data, size_t Size) {
    return QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size));
}

// A broken property: libFuzzer reports the input that showed it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
