// What kind of file a name denotes, by its last four characters compared
// exactly (so "GAME.SAV" is no save state). The main window and vantrel-run
// open files by this one decision; they differ where a face lacks a part:
// without a scenario runner, vantrel-run boots a scenario card's bootable
// block; a name of no known kind is a card to the window and a raw binary to
// vantrel-run.
#pragma once

#include <QString>

enum TFileKind { fkSaveState, fkCard, fkScenarioCard, fkProgram, fkBinary, fkOther };

inline TFileKind FileKindOf(const QString &FileName) {
    const QString end = FileName.right(4);
    if (end == QLatin1String(".sav")) return fkSaveState;
    if (end == QLatin1String(".kmc")) return fkCard;
    if (end == QLatin1String(".smc")) return fkScenarioCard;
    if (end == QLatin1String(".prg")) return fkProgram;
    if (end == QLatin1String(".bin")) return fkBinary;
    return fkOther;
}
