// vantrel-fuzzseeds DIR: writes the small valid inputs each fuzz target
// starts from into DIR/<target>/.
#include "MemCard.h"
#include "SaveState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

QDir Out;

void Seed(const QString &Target, const QString &Name, const QByteArray &Bytes) {
    if (!Out.mkpath(Target)) throw std::runtime_error("cannot make the seed folder");
    QFile f(Out.filePath(Target + QLatin1Char('/') + Name));
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        throw std::runtime_error("cannot write a seed");
}

QByteArray State(bool CFFA1, const QByteArray &Card, const QByteArray &Program) {
    TSaveState s;
    s.CFFA1 = CFFA1;
    s.CardName = Card;
    s.ConsoleText = "READY\nLINE";
    s.Registers = {0x01, 0x02, 0x03, 0x20, 0xFF, 0, 0x2000};
    s.Memory = QByteArray(TSaveState::MemorySize, '\0');
    s.Memory.replace(0x2000, Program.size(), Program);
    if (CFFA1) s.Memory.replace(0xAFDC, 2, "\xCF\xFA");
    return s.Encode();
}

QByteArray Card(int BlockSize, bool WithFiles) {
    const QString path = QDir::temp().filePath(QStringLiteral("vantrel-seed.kmc"));
    QFile::remove(path);
    QByteArray bytes;
    {
        TMemCard card(path, BlockSize);
        if (WithFiles) {
            TBlockHeader rec;
            QByteArray data(BlockSize, '\0');
            data.replace(0, 5, QByteArray("\x00\x20\xEA\xEA\x00", 5)); // $2000: NOP NOP BRK
            rec.Title = QStringLiteral("boot.bin");
            rec.BlockType = btBootable;
            rec.AppType = atVantrelCompiler;
            rec.DataSize = 3;
            card.WriteBlockAndHeader(1, data, rec);
            rec.Title = QStringLiteral("NOTES");
            rec.BlockType = btBasic;
            rec.AppType = atCFFA1;
            rec.DataSize = 5;
            card.WriteBlockAndHeader(2, QByteArray("hello") + QByteArray(BlockSize, '\0'), rec);
        }
        card.Close();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    QFile::remove(path);
    return bytes;
}

// One call of the device target: command selector, buffer, length, name length.
QByteArray Call(uint8_t Selector, uint16_t Buffer, uint8_t Length, uint8_t NameLength) {
    const char c[8] = {char(Selector),
                       char(Buffer & 0xFF),
                       char(Buffer >> 8),
                       char(Length),
                       0,
                       0,
                       char(NameLength),
                       0};
    return QByteArray(c, 8);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-fuzzseeds DIR\n");
        return 2;
    }
    try {
        Out = QDir(QString::fromLocal8Bit(argv[1]));
        // LDX #$20; JSR $900C; BRK (a device call), and an endless loop.
        const QByteArray deviceCall("\xA2\x20\x20\x0C\x90\x00", 6);
        Seed("savestate", "plain.sav", State(false, "Cards/sandbox.kmc", "\x4C\x00\x20"));
        Seed("savestate", "device.sav", State(true, "Cards/fuzz.kmc", deviceCall));
        Seed("savestate", "outside.sav", State(true, "../outside.kmc", deviceCall));

        Seed("cardfile", "empty512.kmc", Card(512, false));
        Seed("cardfile", "files512.kmc", Card(512, true));
        Seed("cardfile", "files1024.kmc", Card(1024, true));

        // Selectors: 3 write, 4 read, 1 list start, 2 next, 5 format, 0 error.
        const QByteArray names = "NOTES\0HELLO.TXT\0" + QByteArray(24, 'x');
        Seed("cffa1", "write-read",
             QByteArray(1, 1) + Call(3, 0x3000, 16, 5) + Call(4, 0x4000, 0, 5) + Call(0, 0, 0, 0) +
                 names);
        Seed("cffa1", "list",
             QByteArray(1, 7) + Call(3, 0x3000, 8, 9) + Call(1, 0, 0, 0) + Call(2, 0, 0, 0) +
                 Call(2, 0, 0, 0) + names);
        Seed("cffa1", "format-loop",
             QByteArray(1, 0) + Call(5, 0, 0, 0) +
                 QByteArray("\xA2\x2E\x20\x0C\x90\x4C\x00\x60", 8));

        Seed("helpurl", "page", "help://6502/registers.html#Z");
        Seed("helpurl", "basic", "help://EhBASIC/index.html");
        Seed("helpurl", "browser", "help:/EhBASIC/commands.html?x=1#top");
        Seed("helpurl", "other", "https://user@host:80/a/b.html");

        int n = 0;
        for (const char *text : {"123", "-5", "$FF", "0x10", " 42 ", "2147483648", "$FFFFFFFF"})
            Seed("parsenumber", QString::number(n++), text);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vantrel-fuzzseeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
