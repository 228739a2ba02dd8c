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

        // The build adds the debug information and labels of real programs.
        Seed("debuginfo", "small.dbg",
             "version\tmajor=2,minor=0\n"
             "info\tcsym=1,file=1,lib=0,line=2,mod=1,scope=2,seg=1,span=2,sym=1,type=0\n"
             "file\tid=0,name=\"p.c\",size=10,mtime=0x0,mod=0\n"
             "line\tid=0,file=0,line=3,type=1,span=0\n"
             "line\tid=1,file=0,line=4,type=1,span=1\n"
             "mod\tid=0,name=\"p.o\",file=0\n"
             "seg\tid=0,name=\"CODE\",start=0x002000,size=0x0008,addrsize=absolute,type=ro,"
             "oname=\"p.bin\",ooffs=0\n"
             "span\tid=0,seg=0,start=0,size=4\n"
             "span\tid=1,seg=0,start=4,size=4\n"
             "scope\tid=0,name=\"\",mod=0,size=8\n"
             "scope\tid=1,name=\"_main\",mod=0,type=scope,size=8,parent=0,sym=0,span=0+1\n"
             "sym\tid=0,name=\"_main\",addrsize=absolute,size=8,scope=0,def=0,val=0x2000,seg=0,"
             "type=lab\n"
             "csym\tid=0,name=\"main\",scope=1,type=0,sc=ext,sym=0\n");
        Seed("labelfile", "small.lbl",
             "al 002000 .start\nal 00200A .loop\nal 000000 .__ZP_START__\n");
        Seed("cdeclarations", "small.c",
             "int a, *p, v[4];\nstatic unsigned char t[2][3];\n"
             "long f(char c, int q[]) { register int r; char s[8]; return r; }\n");
        n = 0;
        for (const char *text :
             {"A=$20", "X>=10 and ($1000)<>0", "C=1 || PC=0x2000 && [$FF]==3", "N = 1 or S < $F0"})
            Seed("breakcondition", QString::number(n++),
                 QByteArray("\x20\x0A\x03\x81\xFD\x00\x20\x00", 8) + QByteArray(16, '\x03') + text);
        Seed("progress", "two.json", "{\"done\": [\"Course 1\", \"Course 2\"]}\n");
        Seed("progress", "empty.json", "{\"done\": []}");
        Seed("settings", "Vantrel.ini",
             "[Preferences]\ncc65=/usr/bin/\nConsoleLines=5000\nDebugInfo=false\n"
             "[Machine]\nSpeed=100\n"
             "[RecentFiles]\nFiles=/home/a/Cards/one.kmc, /home/a/States/two.sav\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vantrel-fuzzseeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
