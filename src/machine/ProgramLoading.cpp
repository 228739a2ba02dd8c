// Getting programs into memory: the bootable block of a card, programs the
// editor builds, and the BASIC image.
#include "GameMachine.h"

#include "BootProgram.h"
#include "ProgramBlock.h"

#include <QFileInfo>

using namespace MemoryMap;

bool TGameMachine::BootFromCard() {
    ActivateCard();
    const int block = FMemcard->FindBlock(btBootable);
    if (block == 0) return false;
    // A program in parts loads them through the device.
    if (BootProgramBlocks(*FMemcard).size() > 1 && !FCFFA1Installed) EnableCFFA1();
    FMemcard->SetBlockID(quint8(block));
    StartProgram(ReadProgramBlock(*FMemcard));
    return true;
}

void TGameMachine::StartProgram(const TProgramBlock &Program) {
    FCpu->Binding()->WriteString(Program.Code, Program.Load);
    FCpu->SetVectorIRQ(Halt); // BRK ends the program
    FCpu->SetVectorRST(Program.Load);
    FCpu->Reset();
    FProgramEnded = false;
    emit ProgramReplaced();
}

void TGameMachine::LoadProgramFile(const QString &FileName, uint16_t LoadAddress) {
    StartProgram(ReadProgramFile(FileName, LoadAddress));
}

void TGameMachine::WriteProgramToCard(const QString &FileName, uint16_t LoadAddress) {
    ActivateCard();
    if (FMemcard->FindBlock(btBootable) == 0 && FMemcard->FindFreeBlock() == 0)
        throw ELoadError(QStringLiteral("The card \"%1\" has neither a bootable nor a free block.")
                             .arg(FMemcard->Filename()));
    const TProgramBlock program = ReadProgramFile(FileName, LoadAddress);
    StoreBootProgram(*FMemcard, QFileInfo(FileName).fileName(), atVantrelCompiler, program);
}

void TGameMachine::LoadBasic() {
    if (FBasicImage.isEmpty())
        throw ELoadError(QStringLiteral("The BASIC image is not part of this build."));
    FCpu->Binding()->WriteString(FBasicImage, BasicLoad);
    FCpu->SetVectorRST(BasicLoad);
    FCpu->Reset();
    FProgramEnded = false;
    FBasicLoaded = true;
    FHost.DevicesChanged();
    emit ProgramReplaced();
}

void TGameMachine::RestartProgram() {
    FProgramEnded = false;
    FCpu->Reset();
}
