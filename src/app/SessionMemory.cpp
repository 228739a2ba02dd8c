#include "SessionMemory.h"

#include "EditorForm.h"
#include "SimForm.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace {
constexpr char SpeedKey[] = "Machine/Speed"; // as a timer interval (ms)
constexpr char EditorFileKey[] = "Editor/LastFile";
} // namespace

TSessionMemory::TSessionMemory(TSimForm &Sim, TEditorForm &Editor, const QString &SettingsFile,
                               QObject *parent)
    : QObject(parent), FEditor(Editor), FSettingsFile(SettingsFile) {
    Sim.Session().StartSpeed = LastSpeed(SettingsFile, Sim.Session().StartSpeed);
    // Only the user's choice counts, not the speed a state or a scenario sets.
    connect(Sim.SpeedGroup, &QActionGroup::triggered, this, [this](QAction *Item) {
        QSettings settings(FSettingsFile, QSettings::IniFormat);
        settings.setValue(QLatin1String(SpeedKey),
                          TMachineClock::IntervalOf(TSpeed(Item->data().toInt())));
    });
    Editor.installEventFilter(this);
}

TSessionMemory::~TSessionMemory() {
    KeepEditorFile();
}

TSpeed TSessionMemory::LastSpeed(const QString &SettingsFile, TSpeed Default) {
    const QSettings settings(SettingsFile, QSettings::IniFormat);
    return TMachineClock::SpeedOfStoredInterval(settings.value(QLatin1String(SpeedKey)))
        .value_or(Default);
}

bool TSessionMemory::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == &FEditor) {
        if (Event->type() == QEvent::Show && !FEditorShown) {
            FEditorShown = true;
            QTimer::singleShot(0, this, &TSessionMemory::RestoreEditorFile);
        } else if (Event->type() == QEvent::Hide) {
            KeepEditorFile();
        }
    }
    return QObject::eventFilter(Watched, Event);
}

void TSessionMemory::KeepEditorFile() {
    if (!FEditorShown) return;
    QSettings settings(FSettingsFile, QSettings::IniFormat);
    const QString file = FEditor.FileName();
    if (file.isEmpty())
        settings.remove(QLatin1String(EditorFileKey));
    else
        settings.setValue(QLatin1String(EditorFileKey), QFileInfo(file).absoluteFilePath());
}

// The last file, unless the editor already shows one; a scenario source comes
// back in scenario mode.
void TSessionMemory::RestoreEditorFile() {
    if (!FEditor.FileName().isEmpty()) return;
    const QSettings settings(FSettingsFile, QSettings::IniFormat);
    const QString file = settings.value(QLatin1String(EditorFileKey)).toString();
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    const QString scenarios =
        QDir(FEditor.SourceRoot() + QStringLiteral("Scenarios")).absolutePath() + u'/';
    QAction *mode = file.startsWith(scenarios) ? FEditor.ScenarioModeMenu : FEditor.GameModeMenu;
    if (!mode->isChecked()) mode->trigger();
    FEditor.OpenFile(file);
}
