// vantrel-mkcard: makes a fresh memory card from files, one block each.
//
//   vantrel-mkcard OUT.smc [--block-size 4096] --block TYPE:TITLE:LOADADDR:FILE ...
//
// Program blocks (types 26, 27, 28) get the load address in front of the file;
// other types store the file as it is and take an empty LOADADDR.
#include "MemCard.h"
#include "ParseNumber.h"
#include "ProgramBlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace {

struct TBlockSpec {
    quint8 Type = 0;
    QString Title;
    int Load = -1; // -1: no load address
    QString File;
};

[[noreturn]] void Fail(const QString &Message) {
    throw std::runtime_error(Message.toStdString());
}

uint Number(const QString &Text, const QString &What, uint Max) {
    const std::optional<uint64_t> v = ParseUnsigned(Text, Max);
    if (!v) Fail(QStringLiteral("bad %1: \"%2\"").arg(What, Text));
    return uint(*v);
}

TBlockSpec ParseBlock(const QString &Arg) {
    const QStringList parts = Arg.split(QLatin1Char(':'));
    if (parts.size() < 4)
        Fail(QStringLiteral("--block wants TYPE:TITLE:LOADADDR:FILE, got \"%1\"").arg(Arg));
    TBlockSpec b;
    b.Type = quint8(Number(parts.at(0), QStringLiteral("block type"), 255));
    b.Title = parts.at(1);
    b.File = parts.mid(3).join(QLatin1Char(':'));
    if (b.Title.isEmpty() || b.Title.size() > CardTitleMax)
        Fail(QStringLiteral("title \"%1\" must have 1 to %2 characters")
                 .arg(b.Title)
                 .arg(CardTitleMax));
    if (IsProgramType(b.Type))
        b.Load = int(Number(parts.at(2), QStringLiteral("load address"), 0xFFFF));
    else if (!parts.at(2).isEmpty())
        Fail(QStringLiteral("block type %1 takes no load address").arg(b.Type));
    return b;
}

// Every file is read and checked before the card is made, so a failure
// leaves no half-made card behind.
void MakeCard(const QString &Out, int BlockSize, const QList<TBlockSpec> &Blocks) {
    if (Blocks.isEmpty()) Fail(QStringLiteral("no --block given"));
    if (Blocks.size() > CardLastDataBlock)
        Fail(QStringLiteral("%1 blocks given; a card holds %2")
                 .arg(Blocks.size())
                 .arg(CardLastDataBlock));
    QList<QByteArray> datas;
    for (const TBlockSpec &b : Blocks) {
        QFile f(b.File);
        if (!f.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("cannot read %1: %2").arg(b.File, f.errorString()));
        const QByteArray content = f.readAll();
        QByteArray data;
        if (b.Load >= 0) data.append(char(b.Load & 0xFF)).append(char(b.Load >> 8));
        data.append(content);
        if (data.size() > BlockSize || content.size() > 0xFFFF)
            Fail(QStringLiteral("%1: %2 bytes do not fit in a block of %3 bytes (%4 with the "
                                "load address)")
                     .arg(b.File)
                     .arg(content.size())
                     .arg(BlockSize)
                     .arg(data.size()));
        datas.append(data);
    }
    if (QFile::exists(Out) && !QFile::remove(Out))
        Fail(QStringLiteral("cannot replace %1").arg(Out));
    TMemCard card(Out, BlockSize);
    for (qsizetype i = 0; i < Blocks.size(); ++i) {
        const TBlockSpec &b = Blocks.at(i);
        QByteArray data = datas.at(i);
        TBlockHeader header;
        header.Title = b.Title;
        header.BlockType = b.Type;
        header.AppType = atVantrel;
        header.DataSize = quint16(data.size() - (b.Load >= 0 ? 2 : 0));
        data.resize(card.BlockSize(), '\0');
        card.WriteBlockAndHeader(CardFirstDataBlock + int(i), data, header);
    }
    card.Close();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        QString out;
        int blockSize = 4096;
        QList<TBlockSpec> blocks;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args.at(i);
            const bool hasValue = i + 1 < args.size();
            if (a == QLatin1String("--block-size") && hasValue) {
                blockSize =
                    int(Number(args.at(++i), QStringLiteral("block size"), 255 * CardSizeUnit));
                if (blockSize < CardSizeUnit || blockSize % CardSizeUnit)
                    Fail(QStringLiteral("block size must be a multiple of 512 from 512 to %1")
                             .arg(255 * CardSizeUnit));
            } else if (a == QLatin1String("--block") && hasValue) {
                blocks.append(ParseBlock(args.at(++i)));
            } else if (!a.startsWith(QLatin1String("--")) && out.isEmpty()) {
                out = a;
            } else {
                Fail(QStringLiteral("unexpected argument \"%1\"").arg(a));
            }
        }
        if (out.isEmpty()) Fail(QStringLiteral("no output card given"));
        MakeCard(out, blockSize, blocks);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vantrel-mkcard: %s\n", e.what());
        std::fprintf(stderr, "usage: vantrel-mkcard OUT.smc [--block-size 4096] "
                             "--block TYPE:TITLE:LOADADDR:FILE ...\n");
        return 1;
    }
    return 0;
}
