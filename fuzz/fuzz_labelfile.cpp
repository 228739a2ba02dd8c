// The linker's label files (ld65 -Ln): any bytes give labels of 16-bit
// addresses, and those labels written as a label file read back the same.
#include "FuzzSupport.h"

#include "DebugInfo.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const QByteArray text = FuzzBytes(Data, Size);
    const QList<TLinkerLabel> labels = ReadLabelFile(text);
    QByteArray again;
    for (const TLinkerLabel &label : labels) {
        FUZZ_CHECK(!label.Name.startsWith(QLatin1String("__")));
        again += "al " + QByteArray::number(label.Address, 16).rightJustified(6, '0') + " ." +
                 label.Name.toLatin1() + '\n';
    }
    const QList<TLinkerLabel> read = ReadLabelFile(again);
    FUZZ_CHECK(read.size() == labels.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        FUZZ_CHECK(read[i].Name == labels[i].Name && read[i].Address == labels[i].Address);

    // Beside debug information, each label is found by its name.
    TDebugInfo info;
    if (!info.Parse("version\tmajor=2,minor=0\n")) std::abort();
    info.ParseLabels(text);
    for (const TLinkerLabel &label : labels.mid(0, 64))
        FUZZ_CHECK(info.SymbolAddress(label.Name).has_value());
    return 0;
}
