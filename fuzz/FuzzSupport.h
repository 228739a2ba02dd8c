// What the fuzz targets share: a silent screen for the game machine, one
// application object, and a scratch working folder with "Cards" in it.
#pragma once

#include "MachineHost.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

class TFuzzHost : public IMachineHost {
public:
    void ConsoleWrite(const QString &) override {}
    void ConsoleWriteLn(const QString &) override {}
    void ConsoleClear() override { FText.clear(); }
    QString ConsoleText() const override { return FText; }
    void SetConsoleText(const QString &Text) override { FText = Text; }
    TKonsoleMode ConsoleMode() const override { return FMode; }
    void SetConsoleMode(TKonsoleMode Mode) override { FMode = Mode; }
    bool EnforceCaps() const override { return FCaps; }
    void SetEnforceCaps(bool On) override { FCaps = On; }
    void SetStatus(const QString &) override {}
    void SetCardName(const QString &) override {}
    void RefreshViewer() override {}
    void ShowAddress(uint16_t Address) override { FView = Address; }
    uint16_t ViewAddress() const override { return FView; }
    int TimerInterval() const override { return FInterval; }
    void SetTimerInterval(int Ms) override { FInterval = Ms; }
    bool UpdateCycle() const override { return FCycle; }
    void SetUpdateCycle(bool On) override { FCycle = On; }
    bool UpdateReg() const override { return FReg; }
    void SetUpdateReg(bool On) override { FReg = On; }
    void StopTimer() override {}
    void ShowSegmentDisplay() override {}
    void SetSegmentDigit(int, uint8_t) override {}
    bool ScenarioActive() const override { return false; }
    void ScenarioConsoleLine(const QString &) override {}
    void ScenarioWait() override {}
    void ReportError(const QString &) override {}

private:
    QString FText;
    TKonsoleMode FMode = kmRaw;
    bool FCaps = false;
    uint16_t FView = 0;
    int FInterval = 25;
    bool FCycle = false;
    bool FReg = false;
};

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
