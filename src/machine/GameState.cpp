// Saving the game to a save-state file and applying a loaded one.
#include "GameMachine.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

namespace {

QString AbsoluteClean(const QString &Path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(Path));
}

// A state names its card by file name only: it is looked for in "Cards",
// whatever folder the stored name points to.
QString StateCardPath(const QString &Stored) {
    const QString name = QFileInfo(HostPath(Stored)).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QChar(0)))
        return TGameMachine::DefaultCard;
    return QStringLiteral("Cards/") + name;
}

} // namespace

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
    FMemcard->Flush(); // the state and its card are saved together
    const QString error = WriteFileAtomically(FileName, CaptureState().Encode());
    if (!error.isEmpty())
        throw ELoadError(QStringLiteral("Cannot save the game to \"%1\": %2").arg(FileName, error));
}

void TGameMachine::ApplyState(const TSaveState &State) {
    const QString stored = QString::fromUtf8(State.CardName);
    const QString card = StateCardPath(stored);
    QStringList notes;
    if (AbsoluteClean(HostPath(stored)) != AbsoluteClean(card))
        notes << QStringLiteral("The save state names the card \"%1\", which is not in the Cards "
                                "folder; \"%2\" is used instead.")
                     .arg(stored, card);
    // What can fail comes first: the open card's changes reach its file, and
    // the card the device will use is read and checked. Loading never
    // creates or writes the named card.
    FMemcard->Flush();
    std::unique_ptr<TMemCard> opened;
    if (State.CFFA1) {
        if (QFileInfo::exists(card))
            opened = std::make_unique<TMemCard>(card, FMemcard->Blocksize());
        else
            notes << QStringLiteral("The card \"%1\" named by the save state does not exist; it "
                                    "was not created (the CFFA1 device creates it when a "
                                    "program uses it).")
                         .arg(card);
    }

    FHost.ShowAddress(State.ViewAddress);
    FClock->SetSpeed(TMachineClock::SpeedOfInterval(State.Interval));
    FHost.SetUpdateCycle(State.UpdateCycle);
    FHost.SetUpdateReg(State.UpdateReg);
    TKonsoleModel &console = FHost.Console();
    if (State.KonsoleMode >= kmCommand && State.KonsoleMode <= kmRaw)
        console.SetMode(TKonsoleMode(State.KonsoleMode));
    console.SetEnforceCaps(State.EnforceCaps);
    *FCpu->Registers() = State.Registers;
    FProgramEnded = false;
    if (opened) {
        FMemcard->Open(std::move(opened));
    } else {
        FMemcard->SetActive(false); // written above: no write here
        FMemcard->SetFilename(card);
    }
    FHost.SetCardName(card);
    if (State.CFFA1) InstallCFFA1();
    console.SetText(QString::fromLatin1(State.ConsoleText));
    std::memcpy(FCpu->Memory(), State.Memory.constData(), TSaveState::MemorySize);
    emit ProgramReplaced();
    FHost.RefreshViewer();
    if (!notes.isEmpty()) FHost.ReportError(notes.join(QLatin1Char('\n')));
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
    try {
        ApplyState(state);
    } catch (const EInvalidMemcard &e) {
        throw ELoadError(QStringLiteral("Cannot load the save state \"%1\": %2")
                             .arg(FileName, QString::fromLocal8Bit(e.what())));
    } catch (const ECardFileError &e) {
        throw ELoadError(QStringLiteral("Cannot load the save state \"%1\": %2")
                             .arg(FileName, QString::fromLocal8Bit(e.what())));
    }
}
