// Saving the game to a save-state file and applying a loaded one.
#include "GameMachine.h"

#include "AtomicFile.h"

#include <QFile>

#include <cstring>

TSaveState TGameMachine::CaptureState() const {
    TSaveState s;
    s.ViewAddress = FHost.ViewAddress();
    s.Interval = FClock->Interval();
    s.UpdateCycle = FHost.UpdateCycle();
    s.UpdateReg = FHost.UpdateReg();
    s.EnforceCaps = FHost.Console().EnforceCaps();
    s.CFFA1 = FCFFA1.Present();
    s.KonsoleMode = FHost.Console().Mode();
    s.Registers = *FCpu->Registers();
    s.CardName = FMemcard->Filename().toUtf8();
    s.ConsoleText = FHost.Console().Text().toLatin1();
    s.Memory = QByteArray(reinterpret_cast<const char *>(FCpu->Memory()), TSaveState::MemorySize);
    return s;
}

void TGameMachine::SaveState(const QString &FileName) const {
    const QString error = WriteFileAtomically(FileName, CaptureState().Encode());
    if (!error.isEmpty())
        throw ELoadError(QStringLiteral("Cannot save the game to \"%1\": %2").arg(FileName, error));
}

void TGameMachine::ApplyState(const TSaveState &State) {
    FHost.ShowAddress(State.ViewAddress);
    FClock->SetSpeed(TMachineClock::SpeedOfInterval(State.Interval));
    FHost.SetUpdateCycle(State.UpdateCycle);
    FHost.SetUpdateReg(State.UpdateReg);
    TKonsoleModel &console = FHost.Console();
    if (State.KonsoleMode >= kmCommand && State.KonsoleMode <= kmRaw)
        console.SetMode(TKonsoleMode(State.KonsoleMode));
    console.SetEnforceCaps(State.EnforceCaps);
    *FCpu->Registers() = State.Registers;
    const QString card = QString::fromUtf8(State.CardName);
    FMemcard->SetActive(false);
    FMemcard->SetFilename(card);
    FHost.SetCardName(card);
    if (State.CFFA1) EnableCFFA1();
    console.SetText(QString::fromLatin1(State.ConsoleText));
    std::memcpy(FCpu->Memory(), State.Memory.constData(), TSaveState::MemorySize);
    FHost.RefreshViewer();
}

void TGameMachine::LoadState(const QString &FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ELoadError(QStringLiteral("Cannot read the save state \"%1\": %2")
                             .arg(FileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    TSaveState state;
    try {
        state = TSaveState::Decode(bytes);
    } catch (const ESaveStateError &e) {
        throw ELoadError(QStringLiteral("Cannot load the save state \"%1\": %2.")
                             .arg(FileName, QString::fromStdString(e.what())));
    }
    ApplyState(state);
}
