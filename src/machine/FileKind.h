// What kind of file a name denotes. The main window and vantrel-run open
// files by this one decision; they differ where a face lacks a part: without
// a scenario runner, vantrel-run boots a scenario card's bootable block; a
// file of no known kind is a card to the window and a raw binary to
// vantrel-run.
#pragma once

#include <QString>

enum TFileKind { fkSaveState, fkCard, fkScenarioCard, fkProgram, fkBinary, fkOther };

// By the name's ending, in any letter case (".sav", ".kmc", ".smc", ".prg",
// ".bin").
TFileKind FileKindOfName(const QString &FileName);

// A file that begins as a save state is one, whatever its name; one that
// begins as a card is a card (a scenario card when named so). Anything else,
// or a file that cannot be read, goes by its name.
TFileKind FileKindOf(const QString &FileName);
