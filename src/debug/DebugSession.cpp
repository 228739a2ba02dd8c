/*
 * Builds a debugging session over the game machine and turns places typed by a user into
 * addresses, breakpoints and a one-line stop description. Locate tries the forms in a fixed order:
 * a BASIC line "#n", then a plain number, then the loaded debug information, then the built-in
 * BASIC and kernel routines. AddBreakpoint and StopText both refresh the built-in labels before
 * they use them. The constructor registers both cores' devices with the debugger and drops loaded
 * source information when the machine reports a replaced program.
 */
#include "DebugSession.h"

#include "GameMachine.h"
#include "ParseNumber.h"

namespace {

// The highest number Locate accepts after "#"; for example "#64000" is refused.
constexpr int LastBasicLine = 63999;

} // namespace

// Members are built in declaration order, so the debugger exists before FSource and FBasic are
// built from it, and the devices exist before the debugger records through them.
TDebugSession::TDebugSession(TGameMachine &Machine, QObject *parent)
    : QObject(parent), FGameDevices(Machine), FDebugger(Machine.Clock()), FSource(FDebugger),
      FBasic(FDebugger, FSource.BuiltIn()) {
    FDebugger.SetDevices(csGame, &FGameDevices);
    FDebugger.SetDevices(csScenario, &FScenarioDevices);
    connect(&Machine, &TGameMachine::ProgramReplaced, this, [this] {
        if (FSource.IsLoaded()) FSource.Clear();
    });
}

TDebugSession::~TDebugSession() = default;

std::optional<TPlace> TDebugSession::Locate(const QString &Text, QString *Error) const {
    const auto fail = [Error](const QString &Message) {
        if (Error) *Error = Message;
        return std::optional<TPlace>();
    };
    const QString text = Text.trimmed();
    if (text.isEmpty()) return fail(QStringLiteral("no place given"));
    if (text.startsWith(u'#')) {
        bool ok = false;
        const int line = text.mid(1).toInt(&ok);
        if (!ok || line < 0 || line > LastBasicLine)
            return fail(QStringLiteral("\"%1\" is not a BASIC line number (#0 to #%2)")
                            .arg(text)
                            .arg(LastBasicLine));
        const auto hook = FSource.BuiltIn().Address(QStringLiteral("line_begins"));
        if (!hook || !FBasic.IsPresent())
            return fail(QStringLiteral("the built-in BASIC is not in memory"));
        return TPlace{{*hook}, line};
    }
    // Any text ParseUnsigned accepts as a value up to $FFFF is taken as an address before any
    // label is looked up.
    if (const std::optional<uint64_t> address = ParseUnsigned(text, 0xFFFF))
        return TPlace{{uint16_t(*address)}, -1};
    QString error;
    // Debug information read from a file answers even when it holds nothing.
    if (FSource.IsLoaded() || !FSource.Info().Path().isEmpty()) {
        // The error from the debug information is kept, not returned yet: a built-in routine of
        // the same name may still answer.
        const QList<uint16_t> addresses = FSource.Info().Locate(text, &error);
        if (!addresses.isEmpty()) return TPlace{addresses, -1};
    }
    if (const auto routine = FSource.BuiltIn().Address(text)) return TPlace{{*routine}, -1};
    // The debug information's reason, such as a line with no code, is preferred over the generic
    // message.
    if (!error.isEmpty()) return fail(error);
    return fail(QStringLiteral("\"%1\" is not an address or a known label").arg(text));
}

bool TDebugSession::AddBreakpoint(const QString &Text, const QString &Condition, int HitCount,
                                  QString *Error) {
    FSource.UpdateBuiltIn(); // the built-in BASIC or kernel may have come or gone
    const std::optional<TPlace> place = Locate(Text, Error);
    if (!place) return false;
    if (place->BasicLine >= 0) {
        if (!Condition.trimmed().isEmpty()) {
            if (Error) *Error = QStringLiteral("a BASIC line's breakpoint takes no condition");
            return false;
        }
        // FBasic makes the debugger breakpoint for the line; its id is then looked up so that the
        // hit count can be applied while its condition text is kept.
        FBasic.SetBreakpoint(place->BasicLine, true);
        const int id = FBasic.BreakpointId(place->BasicLine);
        for (const TBreakpoint &b : FDebugger.Breakpoints())
            if (b.Id == id) return FDebugger.EditBreakpoint(id, b.Condition.Text(), HitCount);
        return id != 0;
    }
    QString error;
    // A source line can yield several addresses, and one breakpoint is added at each. The first
    // failure stops the loop, and its parse error is given the prefix "condition: ".
    for (uint16_t address : place->Addresses)
        if (!FDebugger.AddBreakpoint(FDebugger.Core(), address, Condition, HitCount, &error)) {
            if (Error) *Error = QStringLiteral("condition: ") + error;
            return false;
        }
    return true;
}

QString TDebugSession::StopText() {
    if (FDebugger.Running()) return QStringLiteral("Running");
    FSource.UpdateBuiltIn();
    const TStopInfo &stop = FDebugger.StopInfo();
    QString text = stop.Text;
    // The core's name is added only when the stop happened on a core other than the one being
    // debugged.
    if (stop.Core != FDebugger.Core())
        text = (stop.Core == csGame ? QStringLiteral("Game core: ")
                                    : QStringLiteral("Scenario core: ")) +
               text;
    // A watchpoint stops after the instruction that made the access: its line is named.
    const uint16_t at = stop.Core == FDebugger.Core() ? stop.Address : FDebugger.Registers().PC;
    // A source line from the debug information comes first; when there is none, the name of the
    // built-in routine at that address is used.
    QString where = FSource.IsLoaded() ? FSource.Info().Where(at) : QString();
    if (where.isEmpty()) where = FSource.BuiltIn().RoutineAt(at);
    if (!where.isEmpty()) text += QStringLiteral(" (%1)").arg(where);
    const int line = FBasic.CurrentLine();
    if (line >= 0)
        text += (FBasic.AtLineStart() ? QStringLiteral(", before BASIC line %1")
                                      : QStringLiteral(", in BASIC line %1"))
                    .arg(line);
    return text;
}
