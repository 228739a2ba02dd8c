/*
 * Formats a watchpoint's range as one address or a First-Last pair, and its kind bits as text;
 * kinds of zero read "read/write".
 */
#include "Breakpoints.h"

#include "Disassembler.h"

QString WatchRangeText(const TWatchpoint &Watch) {
    if (Watch.First == Watch.Last) return HexWord(Watch.First);
    return HexWord(Watch.First) + QLatin1Char('-') + HexWord(Watch.Last);
}

QString WatchKindText(uint8_t Kinds) {
    switch (Kinds & wkReadWrite) {
    case wkRead: return QStringLiteral("read");
    case wkWrite: return QStringLiteral("write");
    default: return QStringLiteral("read/write");
    }
}
