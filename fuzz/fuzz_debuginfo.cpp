// Debug information (ld65 --dbgfile): any bytes are read or refused, and a
// file that is read answers every query a debugger asks. A place it names
// is found again by its name.
#include "FuzzSupport.h"

#include "DebugInfo.h"

#include <QSet>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const QByteArray text = FuzzBytes(Data, Size);
    TDebugInfo info;
    QString error;
    if (!info.Parse(text, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(info.IsEmpty());
        return 0;
    }
    info.ParseLabels(text); // the same bytes as a label file

    // Addresses worth asking about: where spans and labels start, and a few more.
    QSet<uint16_t> addresses{0x0000, 0x2000, 0xFFFF};
    for (const TDbgSpan &span : info.Spans())
        if (addresses.size() < 64) addresses.insert(uint16_t(span.Start));
    for (const TDbgSymbol &symbol : info.Symbols())
        if (addresses.size() < 96) addresses.insert(uint16_t(symbol.Value));
    for (uint16_t address : addresses) {
        const TSourceLine line = info.LineAt(address);
        const QString where = info.Where(address);
        FUZZ_CHECK(where.isEmpty() == !line.IsValid());
        if (info.IsLineStart(address)) FUZZ_CHECK(line.IsValid());
        const QString label = info.LabelAt(address);
        (void)label;
        const int function = info.FunctionAt(address);
        if (function >= 0) {
            (void)info.FunctionName(function);
            (void)info.FunctionStart(function);
            (void)info.Locals(function);
        }
    }
    (void)info.Globals();
    (void)info.CStackPointer();
    (void)info.RegisterBank();
    (void)info.ProgramMismatch(QStringLiteral("program.bin"), 100);

    // Each line with code is found by FILE:LINE, at its addresses.
    int asked = 0;
    for (const TDbgLine &line : info.Lines()) {
        if (++asked > 32) break;
        const TDbgFile *file = info.File(line.File);
        FUZZ_CHECK(file); // the reader refuses lines of files it does not have
        FUZZ_CHECK(line.Line >= 0);
        const int withCode = info.NextLineWithCode(line.File, line.Line);
        const QList<uint16_t> at = info.AddressesOf(line.File, withCode);
        FUZZ_CHECK(std::is_sorted(at.begin(), at.end()));
        if (line.Line < 1 || withCode == 0 || file->Name.isEmpty() || file->Name.contains(u':'))
            continue;
        if (info.FileNamed(file->Name) != line.File) continue; // two files of one name
        QString why;
        const QList<uint16_t> located =
            info.Locate(file->Name + u':' + QString::number(line.Line), &why);
        FUZZ_CHECK(located == at);
    }
    for (const TDbgSymbol &symbol : info.Symbols().mid(0, 32)) {
        QString why;
        const QList<uint16_t> located = info.Locate(symbol.Name, &why);
        FUZZ_CHECK(located.isEmpty() != why.isEmpty()); // a place, or why not
    }
    return 0;
}
