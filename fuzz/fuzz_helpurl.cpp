// Help addresses: any text through the address rules and the browser's form.
#include "FuzzSupport.h"

#include "HelpUrl.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const QString url = QString::fromUtf8(FuzzBytes(Data, Size));
    const THelpUrlParts parts = SplitHelpUrl(url);
    FUZZ_CHECK(CanHandleHelpUrl(url) == (parts.Scheme == QLatin1String("help")));
    const QString name = URLToResourceName(url);
    // Only the two help hosts name pages.
    FUZZ_CHECK(name.isEmpty() || parts.Host == QLatin1String("6502") ||
               parts.Host == QLatin1String("EhBASIC"));
    const QUrl browser = ToBrowserUrl(url);
    FromBrowserUrl(browser);
    return 0;
}
