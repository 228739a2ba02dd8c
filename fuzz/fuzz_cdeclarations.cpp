// C declarations read from a source file: any text gives declarations whose
// types have sensible sizes, and each is found again by its name.
#include "FuzzSupport.h"

#include "CDeclarations.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    TCDeclarations declarations;
    declarations.Parse(QString::fromUtf8(FuzzBytes(Data, Size)));
    for (const TCDeclaration &d : declarations.All()) {
        FUZZ_CHECK(!d.Name.isEmpty());
        FUZZ_CHECK(d.Type.Elements >= 0);
        FUZZ_CHECK(d.Type.Pointers >= 0);
        const int element = d.Type.ElementSize();
        FUZZ_CHECK(element >= 0 && element <= 4);
        FUZZ_CHECK(d.Type.Size() >= 0);
        if (d.Type.Array && element > 0) FUZZ_CHECK(d.Type.Size() >= d.Type.Elements);
        FUZZ_CHECK(!d.Type.Text().isEmpty());
        const TCDeclaration *found = d.Function.isEmpty() ? declarations.Global(d.Name)
                                                          : declarations.Local(d.Function, d.Name);
        FUZZ_CHECK(found && found->Name == d.Name && found->Function == d.Function);
    }
    return 0;
}
