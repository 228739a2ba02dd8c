// A screen for the game machine that records everything it is told, around
// the real console model.
#pragma once

#include "GameMachine.h"
#include "MachineHost.h"

#include <QMap>
#include <QQueue>
#include <QString>
#include <QStringList>

class FakeHost : public IMachineHost, private IKonsoleObserver {
public:
    // Console: the real console model; every edit counts as a change.
    TKonsoleModel Konsole;
    // Status bar.
    QString Status;
    QString CardName;
    // Viewer.
    uint16_t View = 0;
    int Refreshes = 0;
    // Display options.
    bool Cycle = false;
    bool Reg = false;
    // Devices.
    int SegmentShown = 0;
    QMap<int, uint8_t> Digits;
    int DeviceChanges = 0;
    // Scenario runner.
    bool Scenario = false;
    QStringList ScenarioLines;
    int ScenarioWaits = 0;
    // Errors the machine could not hand to the program.
    QStringList Errors;
    // Keys handed to the machine when the program polls with none waiting.
    QQueue<char> PendingKeys;
    TGameMachine *Machine = nullptr;
    int KeysWanted = 0;
    // Every call that changes something here counts.
    int Changes = 0;

    FakeHost() { Konsole.SetObserver(this); }
    ~FakeHost() override { Konsole.SetObserver(nullptr); }

    // The console's keys and command lines go to the machine, as in a window.
    void Wire(TGameMachine *M) {
        Machine = M;
        Konsole.OnCharacter = [M](char &Key) { M->KonsoleCharacter(Key); };
        Konsole.OnCommand = [M](const QString &cmd, const QString &params) {
            M->KonsoleCommand(cmd, params);
        };
    }

    QStringList Lines() const { return Konsole.Lines(); }
    void SetLines(const QStringList &L) { Konsole.SetText(L.join(QLatin1Char('\n'))); }

    TKonsoleModel &Console() override { return Konsole; }

    void SetStatus(const QString &Text) override {
        ++Changes;
        Status = Text;
    }
    void SetCardName(const QString &Name) override {
        ++Changes;
        CardName = Name;
    }

    void RefreshViewer() override {
        ++Changes;
        ++Refreshes;
    }
    void ShowAddress(uint16_t Address) override {
        ++Changes;
        View = Address;
    }
    uint16_t ViewAddress() const override { return View; }

    bool UpdateCycle() const override { return Cycle; }
    void SetUpdateCycle(bool On) override {
        ++Changes;
        Cycle = On;
    }
    bool UpdateReg() const override { return Reg; }
    void SetUpdateReg(bool On) override {
        ++Changes;
        Reg = On;
    }

    void ShowSegmentDisplay() override {
        ++Changes;
        ++SegmentShown;
    }
    void SetSegmentDigit(int Digit, uint8_t Value) override {
        ++Changes;
        Digits[Digit] = Value;
    }
    void DevicesChanged() override {
        ++Changes;
        ++DeviceChanges;
    }

    bool ScenarioActive() const override { return Scenario; }
    void ScenarioConsoleLine(const QString &Line) override {
        ++Changes;
        ScenarioLines.append(Line);
    }
    void ScenarioWait() override {
        ++Changes;
        ++ScenarioWaits;
    }

    void ReportError(const QString &Message) override {
        ++Changes;
        Errors.append(Message);
    }

    void KeyWanted() override {
        ++KeysWanted;
        if (Machine && !PendingKeys.isEmpty()) {
            char key = PendingKeys.dequeue();
            Machine->KonsoleCharacter(key);
            return;
        }
        Konsole.FeedKey();
    }

private:
    void KonsoleEdited(const TKonsoleEdit &) override { ++Changes; }
};
