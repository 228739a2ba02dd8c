/*
 * Turns a source name into the ordered cc65, ca65 and ld65 runs and gives a relinked plan for
 * oversized programs. It also measures a built image against the room it has and reads tool
 * output: exit codes, line splitting and the file-and-line place a message names. These are pure
 * functions with no shared state; a caller runs PlanBuild's list in order and consults the rest on
 * each tool's result.
 */
#include "BuildPipeline.h"

#include <QLocale>
#include <QRegularExpression>

TSourceKind SourceKindOf(const QString &Name) {
    if (Name.endsWith(QStringLiteral(".c"))) return skC;
    if (Name.endsWith(QStringLiteral(".s"))) return skAsm;
    return skNone;
}

QList<TToolInvocation> PlanBuild(const QString &Name, TCodeMode Mode, bool GenerateMap,
                                 bool GenerateList, const QString &CC65Directory,
                                 const QString &CurrentDir, bool DebugInfo) {
    const TSourceKind kind = SourceKindOf(Name);
    if (kind == skNone) return {};
    // Both kinds end in a two-character suffix, so "hello.c" gives base "hello" and intermediate
    // "build/hello".
    const QString base = Name.chopped(2);
    const QString intermediate = QLatin1String(BuildFolder) + u'/' + base;
    const QString object = intermediate + QStringLiteral(".o");
    const QString clib = CurrentDir + QStringLiteral("/clib/");
    // Any mode other than cmScenario links with the game configuration and library.
    const QString target = Mode == cmScenario ? QStringLiteral("scenario") : QStringLiteral("game");

    QList<TToolInvocation> runs;
    TToolInvocation assemble{tlAssembler, CC65Directory + QStringLiteral("ca65"), {}};
    if (DebugInfo) assemble.Arguments << QStringLiteral("-g");
    if (GenerateList) assemble.Arguments << QStringLiteral("-l") << base + QStringLiteral(".lst");
    // For C, cc65 writes build/hello.s and ca65 then assembles that file rather than the source.
    if (kind == skC) {
        // The compiler's output never lands on a source of the same name.
        const QString assembly = intermediate + QStringLiteral(".s");
        TToolInvocation compile{tlCompiler, CC65Directory + QStringLiteral("cc65"), {}};
        if (DebugInfo) compile.Arguments << QStringLiteral("-g");
        compile.Arguments << QStringLiteral("-O") << QStringLiteral("-o") << assembly << Name;
        runs.append(compile);
        assemble.Arguments << QStringLiteral("-o") << object << assembly;
    } else {
        assemble.Arguments << QStringLiteral("-o") << object << Name;
    }
    runs.append(assemble);

    TToolInvocation link{tlLinker, CC65Directory + QStringLiteral("ld65"), {}};
    // For example "CurrentDir/clib/game.cfg"; BigProgramLink later looks for exactly this "-C"
    // pair.
    link.Arguments << QStringLiteral("-C") << clib + target + QStringLiteral(".cfg");
    if (GenerateMap) link.Arguments << QStringLiteral("-m") << base + QStringLiteral(".map");
    // The label file adds the names of the library's routines, which were
    // built without debug information.
    if (DebugInfo)
        link.Arguments << QStringLiteral("--dbgfile") << base + QStringLiteral(".dbg")
                       << QStringLiteral("-Ln") << base + QStringLiteral(".lbl");
    // The object comes after "-o N.bin", and for C the library follows it, so the library is named
    // after the object.
    link.Arguments << QStringLiteral("-o") << base + QStringLiteral(".bin") << object;
    if (kind == skC) link.Arguments << clib + target + QStringLiteral(".lib");
    runs.append(link);
    return runs;
}

bool OverflowsCardBlock(const QStringList &LinkerLines) {
    for (const QString &line : LinkerLines)
        if (line.contains(QLatin1String("overflows memory area 'CARDBLOCK'"))) return true;
    return false;
}

TToolInvocation BigProgramLink(const TToolInvocation &Link) {
    TToolInvocation big = Link;
    const qsizetype at = big.Arguments.indexOf(QStringLiteral("-C"));
    // The config path must end in "/game.cfg". chopped(8) removes "game.cfg", keeping ".../clib/"
    // for the new name.
    if (at >= 0 && at + 1 < big.Arguments.size() &&
        big.Arguments.at(at + 1).endsWith(QLatin1String("/game.cfg")))
        big.Arguments[at + 1] = big.Arguments.at(at + 1).chopped(8) + QStringLiteral("gamebig.cfg");
    return big;
}

TProgramRoom ProgramRoom(const QByteArray &Image) {
    constexpr int oneBlock = 4094, area = 0x6000, start = 0x2000;
    // A program of up to 4094 bytes reports its own length out of one block.
    if (Image.size() <= oneBlock) return {int(Image.size()), oneBlock};
    int used = int(Image.size());
    if (Image.size() >= 5 && uint8_t(Image.at(0)) == 0x4C) { // JMP over the end word
        // The end word is little-endian in bytes 3 and 4. An end of $4E24 gives 0x4E24 - 0x2000 =
        // 11,812 used.
        const int end = uint8_t(Image.at(3)) | uint8_t(Image.at(4)) << 8;
        // The word is used only if it reaches at least the image's length and stays within the
        // 24,576-byte area; otherwise the image size stands.
        if (end - start >= used && end - start <= area) used = end - start;
    }
    return {used, area};
}

QString ProgramSizeLine(const TProgramRoom &Room) {
    // Fixed English grouping gives "11,812" whatever the system locale.
    const QLocale english(QLocale::English);
    return QStringLiteral("Program size: %1 of %2 bytes.")
        .arg(english.toString(Room.Used), english.toString(Room.Size));
}

bool ToolStopsBuild(TTool Tool, int ExitCode) {
    return Tool == tlLinker ? ExitCode != 0 : ExitCode > 0;
}

QStringList SplitToolOutput(const QByteArray &Output) {
    if (Output.isEmpty()) return {};
    // A line ends at CR LF, CR or, as the tools here write it, a bare LF.
    QString text = QString::fromLocal8Bit(Output);
    // Folding to CR first keeps CR LF as one break: "a\r\nb\nc" splits into a, b and c. A trailing
    // break leaves an empty last line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
    return text.split(u'\r');
}

TMessagePlace MessagePlace(const QString &Line) {
    static const QRegularExpression place(
        QStringLiteral(R"(^\s*([^\s(:][^():]*)(?:\((\d+)\)|:(\d+):))"));
    const QRegularExpressionMatch m = place.match(Line);
    if (!m.hasMatch()) return {};
    const int line = (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3)).toInt();
    if (line < 1) return {};
    return {m.captured(1).trimmed(), line};
}
