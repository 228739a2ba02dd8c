// The game machine's screen on a terminal: console output to stdout, keys and
// command lines from stdin, everything else kept in fields.
#pragma once

#include "KonsoleBuffer.h"
#include "MachineHost.h"

#include <cstdio>

class TGameMachine;

class TTerminalHost : public IMachineHost {
public:
    TTerminalHost(std::FILE *In, std::FILE *Out, std::FILE *Err);
    void SetMachine(TGameMachine *Machine) { FMachine = Machine; }
    // Input ran out while the program waited for a key.
    bool InputEnded() const { return FInputEnded; }
    void Flush() { std::fflush(FOut); }
    // Whether a restored console text (a loaded save state) is printed.
    void SetPrintRestoredText(bool On) { FPrintRestoredText = On; }

    void ConsoleWrite(const QString &S) override;
    void ConsoleWriteLn(const QString &S) override;
    void ConsoleClear() override;
    QString ConsoleText() const override { return FBuffer.Text(); }
    void SetConsoleText(const QString &Text) override;
    TKonsoleMode ConsoleMode() const override { return FMode; }
    void SetConsoleMode(TKonsoleMode Mode) override { FMode = Mode; }
    bool EnforceCaps() const override { return FCaps; }
    void SetEnforceCaps(bool On) override { FCaps = On; }

    void SetStatus(const QString &) override {}
    void SetCardName(const QString &) override {}

    void RefreshViewer() override {}
    void ShowAddress(uint16_t Address) override { FViewAddress = uint16_t(Address & 0xFFF0); }
    uint16_t ViewAddress() const override { return FViewAddress; }

    int TimerInterval() const override { return FInterval; }
    void SetTimerInterval(int Ms) override { FInterval = Ms; }
    bool UpdateCycle() const override { return FUpdateCycle; }
    void SetUpdateCycle(bool On) override { FUpdateCycle = On; }
    bool UpdateReg() const override { return FUpdateReg; }
    void SetUpdateReg(bool On) override { FUpdateReg = On; }
    void StopTimer() override {}

    void ShowSegmentDisplay() override {}
    void SetSegmentDigit(int, uint8_t) override {}

    bool ScenarioActive() const override { return false; }
    void ScenarioConsoleLine(const QString &Line) override;
    void ScenarioWait() override {}

    void ReportError(const QString &Message) override;
    void KeyWanted() override;

private:
    void Out(const QString &S);
    void EndInput();

    std::FILE *FIn;
    std::FILE *FOut;
    std::FILE *FErr;
    bool FOutIsTerminal;
    bool FInIsTerminal;
    TGameMachine *FMachine = nullptr;
    TKonsoleBuffer FBuffer;
    bool FAtLineStart = true;
    bool FInputEnded = false;
    bool FPrintRestoredText = true;
    TKonsoleMode FMode = kmRaw;
    bool FCaps = false;
    uint16_t FViewAddress = 0;
    int FInterval = 25;
    bool FUpdateCycle = true;
    bool FUpdateReg = true;
};
