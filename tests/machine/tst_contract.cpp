// The machine's numbers as the C++ side knows them (MachineContract.h) against
// the names the 6502 software we ship gives them in its own sources: a change
// on one side that the other does not follow fails here.
#include "KonsoleMode.h"
#include "MachineContract.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

// Every "NAME = value" of a ca65 source: $hex, decimal or a name defined before.
QHash<QString, qint64> Symbols(const QString &Path) {
    // Maps each name to its value. A later line defining the same name replaces the earlier value.
    QHash<QString, qint64> symbols;
    // The path is relative to the source tree given by VANTREL_SOURCE_DIR.
    QFile file(QStringLiteral(VANTREL_SOURCE_DIR "/") + Path);
    // An unreadable file gives an empty table, which guestNamesAgree reports as "cannot be read".
    if (!file.open(QIODevice::ReadOnly)) return symbols;
    // Matches one whole line: the name, "=", then a single $hex, decimal or name token, then an
    // optional ";" comment. A line such as "FOO = $1F ; x" gives FOO = 31. Lines with expressions
    // or other syntax do not match and are skipped.
    static const QRegularExpression assignment(QStringLiteral(
        R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(\$[0-9A-Fa-f]+|[0-9]+|[A-Za-z_]\w*)\s*(;.*)?$)"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = assignment.match(QString::fromLatin1(raw));
        if (!m.hasMatch()) continue;
        const QString value = m.captured(2);
        bool ok = true;
        qint64 v;
        // "$" values are parsed as hex. A value that fails to parse leaves ok false and the name
        // is not recorded.
        if (value.startsWith(QLatin1Char('$')))
            v = value.mid(1).toLongLong(&ok, 16);
        else if (value.at(0).isDigit())
            v = value.toLongLong(&ok, 10);
        else if (symbols.contains(value))
            v = symbols.value(value);
        else
            continue;
        if (ok) symbols.insert(m.captured(1), v);
    }
    return symbols;
}

} // namespace

class TstContract : public QObject {
    Q_OBJECT

private slots:
    void guestNamesAgree_data();
    void guestNamesAgree();
};

void TstContract::guestNamesAgree_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("value");

    using namespace MemoryMap;
    // Rows are named "file name", so a failure names the source file and symbol at once.
    const auto row = [](const char *File, const char *Name, qint64 Value) {
        QTest::addRow("%s %s", File, Name)
            << QString::fromLatin1(File) << QString::fromLatin1(Name) << Value;
    };
    // The C++ value each guest source must give the name, one block of rows per source file.
    const char *game = "guest/clib/game/machine.inc";
    row(game, "CHROUT", CharOut);
    row(game, "KEYRDY", KeyReady);
    row(game, "KEYIN", KeyIn);
    row(game, "TERMMODE", TerminalMode);
    row(game, "SEGDIGITS", SegmentDigit1);
    row(game, "MODE_RAW", kmRaw);
    row(game, "CLEARCHAR", ClearScreenChar);
    row(game, "CFFA1_API", CFFA1::Entry);
    row(game, "CFFA1_ID", CFFA1::Id);
    row(game, "CFFA1_BUFFER", CFFA1::BufferPtr);
    row(game, "CFFA1_NAME", CFFA1::NamePtr);
    row(game, "CFFA1_LENGTH", CFFA1::FileLength);
    row(game, "CFFA1_ENTRY", CFFA1::EntryPtr);
    row(game, "CFFA1_OPENDIR", CFFA1::cmdDirStart);
    row(game, "CFFA1_READDIR", CFFA1::cmdDirNext);
    row(game, "CFFA1_WRITE", CFFA1::cmdWrite);
    row(game, "CFFA1_READ", CFFA1::cmdRead);
    row(game, "CFFA1_DELETE", CFFA1::cmdDelete);

    const char *scenario = "guest/clib/scenario/scenario.inc";
    row(scenario, "GAMESPEED", ScenarioMap::GameSpeed);
    row(scenario, "ARGPTR", ScenarioMap::ArgPointer);
    row(scenario, "SCCALL", ScenarioMap::ScenarioCall);
    row(scenario, "GAMECALL", ScenarioMap::GameCall);
    row(scenario, "MEMADDR", ScenarioMap::MemAddr);
    row(scenario, "MONADDR", ScenarioMap::MonitorAddress);
    row(scenario, "VECNMI", ScenarioMap::VectorNMI);
    row(scenario, "VECRST", ScenarioMap::VectorRST);
    row(scenario, "VECIRQ", ScenarioMap::VectorIRQ);
    row(scenario, "PRINT", ScenarioMap::PrintCall);
    row(scenario, "SETTITLE", ScenarioMap::TitleCall);
    row(scenario, "ENDSC", ScenarioMap::EndCall);
    row(scenario, "SC_LOADPRG", scLoadPRG);
    row(scenario, "SC_LOADBLOCK", scLoadBlock);
    row(scenario, "SC_LOADBLOCKTO", scLoadBlockInto);
    row(scenario, "SC_SETBYTE", scSetByte);
    row(scenario, "SC_GETBYTE", scGetByte);
    row(scenario, "SC_COPYMEM", scCopyMem);
    row(scenario, "SC_CPURESET", scCPUReset);
    row(scenario, "GC_UPDATEVIEWER", gcUpdateViewer);
    row(scenario, "GC_LOADBASIC", gcLoadBasic);
    row(scenario, "GC_SETMEMCARD", gcSetMemcard);
    row(scenario, "GC_CPUSTART", gcCPUStart);
    row(scenario, "GC_CPUSTOP", gcCPUStop);
    row(scenario, "GC_CPUWAIT", gcCPUWait);
    row(scenario, "GC_LOADCFFA1", gcLoadCFFA1);
    row(scenario, "GC_SEGDEVICE", gcEnableSegDevice);

    const char *kernel = "guest/kernel/kernel.s";
    row(kernel, "CHROUT", CharOut);
    row(kernel, "HEXOUT", HexOut);
    row(kernel, "STROUT", StrOut);
    row(kernel, "KEYRDY", KeyReady);
    row(kernel, "TERMMODE", TerminalMode);
    row(kernel, "CMDBUF", CommandBuffer);
    row(kernel, "HALT", Halt);
    row(kernel, "CFFA1", CFFA1::Entry);
    row(kernel, "CFFA1ID", CFFA1::Id);
    row(kernel, "CF_ERROR", CFFA1::cmdShowError);
    row(kernel, "CF_DIR", CFFA1::cmdDirStart);
    row(kernel, "CF_NEXT", CFFA1::cmdDirNext);
    row(kernel, "CF_WRITE", CFFA1::cmdWrite);
    row(kernel, "CF_READ", CFFA1::cmdRead);
    row(kernel, "CF_BUF", CFFA1::BufferPtr);
    row(kernel, "CF_NAME", CFFA1::NamePtr);
    row(kernel, "CF_LEN", CFFA1::FileLength);
    row(kernel, "CF_ENTRY", CFFA1::EntryPtr);
    row(kernel, "BASIC", BasicLoad);

    const char *basic = "guest/basic/zp.inc";
    row(basic, "CHROUT", CharOut);
    row(basic, "KEYRDY", KeyReady);
    row(basic, "KEYIN", KeyIn);
    row(basic, "UPCASE", UpperCaseInput);
    row(basic, "NMIVEC", VectorNMI);
    row(basic, "IRQVEC", VectorIRQ);
    row(basic, "CFID", CFFA1::Id);
    row(basic, "CFAPI", CFFA1::Entry);
    row(basic, "curlin", BasicPointers::CurrentLine);
    row(basic, "txttab", BasicPointers::ProgramStart);
    row(basic, "vartab", BasicPointers::VarsStart);
    row(basic, "arytab", BasicPointers::ArraysStart);
    row(basic, "strend", BasicPointers::ArraysEnd);
    row(basic, "fretop", BasicPointers::StringsStart);
    row(basic, "inbuf", BasicPointers::InputBuffer);
    const char *device = "guest/basic/dev.s";
    row(device, "CF_ERROR", CFFA1::cmdShowError);
    row(device, "CF_DIR", CFFA1::cmdDirStart);
    row(device, "CF_NEXT", CFFA1::cmdDirNext);
    row(device, "CF_WRITE", CFFA1::cmdWrite);
    row(device, "CF_READ", CFFA1::cmdRead);
    row(device, "CF_BUF", CFFA1::BufferPtr);
    row(device, "CF_NAME", CFFA1::NamePtr);
    row(device, "CF_LEN", CFFA1::FileLength);
    row(device, "CF_ENTRY", CFFA1::EntryPtr);
}

// Three separate checks, so a failure says whether the file was unreadable, the name undefined or
// the value different.
void TstContract::guestNamesAgree() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(qint64, value);
    // The file is parsed again for every row.
    const QHash<QString, qint64> symbols = Symbols(file);
    QVERIFY2(!symbols.isEmpty(), qPrintable(file + QStringLiteral(" cannot be read")));
    QVERIFY2(symbols.contains(name), qPrintable(name + QStringLiteral(" is not defined")));
    QCOMPARE(symbols.value(name), value);
}

// Only reads files and compares numbers, so no application object is created.
QTEST_APPLESS_MAIN(TstContract)
#include "tst_contract.moc"
