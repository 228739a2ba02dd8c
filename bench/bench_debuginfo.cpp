// Time to read debug information (ld65 --dbgfile) that is crafted to be
// hard: line records that each name a span over all 64 KiB, many spans over
// one another, and many C functions and symbols. Reading should grow with
// the file's size, not with the spans' lengths.
//
//   bench_debuginfo [--lines N ...]
#include "DebugInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QByteArray Crafted(int Lines) {
    QByteArray text = "version\tmajor=2,minor=0\n"
                      "file\tid=0,name=\"big.c\",size=1,mod=0\n"
                      "seg\tid=0,name=\"CODE\",start=0x0,size=0x10000,oname=\"big.bin\",ooffs=0\n";
    const int spans = 64;
    for (int s = 0; s < spans; ++s) // nested spans, the first over all of memory
        text += "span\tid=" + QByteArray::number(s) + ",seg=0,start=" + QByteArray::number(s * 16) +
                ",size=" + QByteArray::number(65536 - s * 32) + '\n';
    for (int i = 0; i < Lines; ++i)
        text += "line\tid=" + QByteArray::number(i) + ",file=0,line=" + QByteArray::number(i + 1) +
                ",type=" + QByteArray::number(i % 2) + ",span=" + QByteArray::number(i % spans) +
                '\n';
    for (int i = 0; i < Lines / 8; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "sym\tid=" + n + ",name=\"_f" + n + "\",scope=0,val=0x" +
                QByteArray::number(i % 0x10000, 16) + ",seg=0,type=lab\n";
        text += "scope\tid=" + QByteArray::number(i + 1) + ",name=\"_f" + n +
                "\",mod=0,parent=0,sym=" + n + ",size=" + QByteArray::number(100 + i) +
                ",span=" + QByteArray::number(i % spans) + '\n';
        text += "csym\tid=" + n + ",name=\"f" + n + "\",scope=0,type=0,sc=ext,sym=" + n + '\n';
    }
    return text;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes{1000, 4000, 16000, 64000};
    if (argc > 2 && std::strcmp(argv[1], "--lines") == 0) {
        sizes.clear();
        for (int i = 2; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
    }
    std::printf("%10s %10s %10s %10s\n", "lines", "bytes", "read ms", "query ms");
    for (int lines : sizes) {
        const QByteArray text = Crafted(lines);
        QElapsedTimer t;
        t.start();
        TDebugInfo info;
        QString error;
        if (!info.Parse(text, &error)) {
            std::fprintf(stderr, "bench_debuginfo: %s\n", qPrintable(error));
            return 1;
        }
        const double readMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        int found = 0; // what the debugger asks at each stop
        for (uint32_t a = 0; a < 0x10000; a += 0x400)
            found += info.FunctionAt(uint16_t(a)) >= 0;
        found += int(info.Globals().size());
        const double queryMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("%10d %10lld %10.1f %10.1f\n", lines, (long long)text.size(), readMs, queryMs);
        if (found < 0) return 1;
    }
    return 0;
}
