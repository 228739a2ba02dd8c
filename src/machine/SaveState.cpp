#include "SaveState.h"

#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <limits>

namespace {
constexpr char Magic[4] = {'S', 'T', 'Z', '*'};

void AppendString(QByteArray &out, const QByteArray &s) {
    char len[4];
    qToLittleEndian<qint32>(qint32(s.size()), len);
    out.append(len, 4).append(s);
}

QByteArray Deflate(const QByteArray &data) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("Cannot start the compressor.");
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("Cannot compress the memory image.");
    return out;
}

// The stream must end, yield exactly `size` bytes and use all of `data`.
QByteArray Inflate(const char *data, qsizetype length, qsizetype size) {
    if (quint64(length) > std::numeric_limits<uInt>::max())
        throw ESaveStateError("the file is too large");
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) throw ESaveStateError("cannot start the decompressor");
    QByteArray out(size + 1, '\0'); // one spare byte shows an over-long stream
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(length);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    const uInt unused = z.avail_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw ESaveStateError("the memory image is damaged or cut short");
    if (unused != 0)
        throw ESaveStateError(std::to_string(unused) + " bytes follow the memory image");
    if (produced != uLong(size))
        throw ESaveStateError("the memory image holds " + std::to_string(produced) +
                              " bytes instead of " + std::to_string(size));
    out.resize(size);
    return out;
}

class Reader {
public:
    explicit Reader(const QByteArray &d) : FData(d) {}
    QByteArray String(const char *what) {
        if (Remaining() < 4)
            throw ESaveStateError(std::string("the length of the ") + what + " is missing");
        const qint32 len = qFromLittleEndian<qint32>(FData.constData() + FPos);
        FPos += 4;
        if (len < 0 || len > Remaining())
            throw ESaveStateError(std::string("the ") + what + " is cut short");
        const QByteArray s = FData.mid(FPos, len);
        FPos += len;
        return s;
    }
    qsizetype Remaining() const { return FData.size() - FPos; }
    qsizetype Pos() const { return FPos; }
    void Skip(qsizetype n) { FPos += n; }

private:
    const QByteArray &FData;
    qsizetype FPos = 0;
};
} // namespace

QByteArray TSaveState::Encode() const {
    if (Memory.size() != MemorySize)
        throw std::logic_error("a save state needs 65536 memory bytes");
    QByteArray out(HeaderSize, '\0');
    char *h = out.data();
    std::memcpy(h, Magic, 4);
    qToLittleEndian<quint16>(ViewAddress, h + 4);
    qToLittleEndian<quint16>(Interval, h + 6);
    h[8] = UpdateCycle;
    h[9] = UpdateReg;
    h[10] = EnforceCaps;
    h[11] = CFFA1;
    qToLittleEndian<qint32>(KonsoleMode, h + 12);
    static_assert(sizeof(TCPURegisters) == 8);
    std::memcpy(h + 16, &Registers, 8);
    AppendString(out, CardName);
    AppendString(out, ConsoleText);
    out.append(Deflate(Memory));
    return out;
}

bool TSaveState::HasSignature(const QByteArray &Start) {
    return Start.size() >= 4 && std::memcmp(Start.constData(), Magic, 4) == 0;
}

TSaveState TSaveState::Decode(const QByteArray &File) {
    if (!HasSignature(File)) throw ESaveStateError("it is not a save state file");
    if (File.size() < HeaderSize) throw ESaveStateError("the header is cut short");
    const char *h = File.constData();
    TSaveState s;
    s.ViewAddress = qFromLittleEndian<quint16>(h + 4);
    s.Interval = qFromLittleEndian<quint16>(h + 6);
    s.UpdateCycle = h[8] != 0;
    s.UpdateReg = h[9] != 0;
    s.EnforceCaps = h[10] != 0;
    s.CFFA1 = h[11] != 0;
    s.KonsoleMode = qFromLittleEndian<qint32>(h + 12);
    if (s.KonsoleMode < kmCommand || s.KonsoleMode > kmRaw)
        throw ESaveStateError("the console mode " + std::to_string(s.KonsoleMode) +
                              " is none of 0 (command), 1 (echo) and 2 (raw)");
    std::memcpy(&s.Registers, h + 16, 8);
    Reader r(File);
    r.Skip(HeaderSize);
    s.CardName = r.String("card name");
    s.ConsoleText = r.String("console text");
    s.Memory = Inflate(File.constData() + r.Pos(), r.Remaining(), MemorySize);
    return s;
}
