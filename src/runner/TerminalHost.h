// The game machine's screen on a terminal: the console model printed to
// stdout as it changes, keys and command lines read from stdin when the
// program asks for them, everything else kept in fields.
#pragma once

#include "KonsoleModel.h"
#include "MachineHost.h"

#include <cstdio>

class TGameMachine;

class TTerminalHost : public IMachineHost, private IKonsoleObserver {
public:
    TTerminalHost(std::FILE *In, std::FILE *Out, std::FILE *Err);
    ~TTerminalHost() override;
    // The console's keys and command lines go to Machine.
    void SetMachine(TGameMachine *Machine);
    // Input ran out while the program waited for a key.
    bool InputEnded() const { return FInputEnded; }
    void Flush() { std::fflush(FOut); }
    // Whether a restored console text (a loaded save state) is printed.
    void SetPrintRestoredText(bool On) { FPrintRestoredText = On; }
    // Whether the program's key polls read the input (else only keys typed
    // ahead go).
    void SetReadsInput(bool On) { FReadsInput = On; }
    // Printed at the start of every console line, to tell it from other
    // output on the same stream.
    void SetLinePrefix(const QString &Prefix) { FLinePrefix = Prefix; }
    // Ends a console line left open, before other output.
    void EndLine();

    TKonsoleModel &Console() override { return FConsole; }

    void SetStatus(const QString &) override {}
    void SetCardName(const QString &) override {}

    void RefreshViewer() override {}
    void ShowAddress(uint16_t Address) override { FViewAddress = uint16_t(Address & 0xFFF0); }
    uint16_t ViewAddress() const override { return FViewAddress; }

    bool UpdateCycle() const override { return FUpdateCycle; }
    void SetUpdateCycle(bool On) override { FUpdateCycle = On; }
    bool UpdateReg() const override { return FUpdateReg; }
    void SetUpdateReg(bool On) override { FUpdateReg = On; }

    void ShowSegmentDisplay() override {}
    void SetSegmentDigit(int, uint8_t) override {}

    bool ScenarioActive() const override { return false; }
    void ScenarioConsoleLine(const QString &Line) override;
    void ScenarioWait() override {}

    void ReportError(const QString &Message) override;
    void KeyWanted() override;

private:
    void KonsoleEdited(const TKonsoleEdit &Edit) override;
    void Out(const QString &S);
    bool ReadInput();
    void EndInput();

    std::FILE *FIn;
    std::FILE *FOut;
    std::FILE *FErr;
    bool FOutIsTerminal;
    bool FInIsTerminal;
    TGameMachine *FMachine = nullptr;
    TKonsoleModel FConsole;
    bool FInputEnded = false;
    bool FPrintRestoredText = true;
    bool FReadsInput = true;
    QString FLinePrefix;
    bool FAtLineStart = true;
    uint16_t FViewAddress = 0;
    bool FUpdateCycle = true;
    bool FUpdateReg = true;
};
