// What the game machine needs from a screen: the main window implements it
// for the desktop, the headless runner for a terminal.
#pragma once

#include "KonsoleModel.h"

#include <QString>

#include <cstdint>

class IMachineHost {
public:
    virtual ~IMachineHost() = default;

    // The console: its text, rules and key modes.
    virtual TKonsoleModel &Console() = 0;

    // Status bar: the message panel and the card name panel.
    virtual void SetStatus(const QString &Text) = 0;
    // A hint for the user that later status messages must not hide.
    virtual void Notice(const QString &Text) { SetStatus(Text); }
    virtual void SetCardName(const QString &Name) = 0;

    // Memory viewer.
    virtual void RefreshViewer() = 0;
    virtual void ShowAddress(uint16_t Address) = 0;
    virtual uint16_t ViewAddress() const = 0;

    // The two display options (kept in save states).
    virtual bool UpdateCycle() const = 0;
    virtual void SetUpdateCycle(bool On) = 0;
    virtual bool UpdateReg() const = 0;
    virtual void SetUpdateReg(bool On) = 0;

    // Devices: the segmented display window and its digits (1..4).
    virtual void ShowSegmentDisplay() = 0;
    virtual void SetSegmentDigit(int Digit, uint8_t Value) = 0;
    // Installed devices or the BASIC load changed (menus follow the machine).
    virtual void DevicesChanged() {}

    // The scenario runner.
    virtual bool ScenarioActive() const = 0;
    virtual void ScenarioConsoleLine(const QString &Line) = 0;
    virtual void ScenarioWait() = 0;

    // An error a trap cannot hand to the 6502 program; the program goes on.
    virtual void ReportError(const QString &Message) = 0;

    // The program polls for a key while none is waiting: keys typed ahead go
    // now (the headless runner also reads its input here).
    virtual void KeyWanted() { Console().FeedKey(); }
};
