// What a scenario card tells about itself before it is played: its
// description block, the text block titled "description". Its first line is
// the title, the lines after it one or two sentences about the scenario; a
// line "Progress: NAME" (not shown) names the goal the scenario marks done
// when it is passed (see TScenarioProgress). The card file is only read.
#pragma once

#include <QByteArray>
#include <QString>

struct TScenarioInfo {
    static inline const QString BlockTitle = QStringLiteral("description");

    QString Title;
    QString Text;     // the sentences, lines joined by blanks
    QString Progress; // the goal's name; empty when the card names none

    bool IsEmpty() const { return Title.isEmpty() && Text.isEmpty(); }
    // The title, an empty line and the sentences.
    QString Description() const;
};

// The description of the card in the bytes of a card file; empty when they
// are no card or the card has no description block.
TScenarioInfo CardInfo(const QByteArray &Card);
// The same for the card file CardPath.
TScenarioInfo ScenarioInfo(const QString &CardPath);
