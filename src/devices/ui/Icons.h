// Pictures drawn in code: the tool bar images, the program icon, the About
// box picture, the file pictures of the editor and the card explorer, and the
// block pictures of the card explorer.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

// Images of the main window's tool bar, in image list order.
enum TToolImage : int { tiNew, tiOpen, tiSave, tiPlay, tiStop, tiCodeEditor, ToolImageCount };

// File pictures, in image list order.
enum TFileImage : int {
    fiFolder,     // closed folder
    fiUnknown,    // blank page with a question mark
    fiHeader,     // page labelled .h
    fiCSource,    // page labelled C
    fiAsmSource,  // page labelled hex
    fiOpenFolder, // open folder
    fiListing,    // page with list lines
    fiConfig,     // page with a gear
    fiBinary,     // gear
    fiMemCard,    // memory card
    fiMachine,    // machine box
    fiScenario,   // scenario card: a memory card with a play mark
    FileImageCount
};

// Block pictures, in image list order.
enum TBlockImage : int {
    biBootable, // bootable program
    biBlank,    // blank block
    biScenario, // scenario program
    biOther,    // any other block
    biCFFA1,    // data saved by the CFFA1 device
    biProgram,  // program
    BlockImageCount
};

// A tool bar image at 16x16 (and 32x32); a null icon for an unknown index.
QIcon ToolIcon(int Index);
// The program's icon at 16x16 and 32x32.
QIcon AppIcon();
// The About box picture: a 6502 chip on a key ring.
QPixmap AboutPicture(const QSize &Size);
// A file picture at 16 x 16 (FileImage) or 16 x 16 and 32 x 32 (FileIcon);
// null for an unknown index.
QPixmap FileImage(int Index);
QIcon FileIcon(int Index);
// A block picture at 32 x 32; null for an unknown index.
QPixmap BlockImage(int Index);
QIcon BlockIcon(int Index);

// Pictures for the desktop's icon theme: the program's icon and the pictures
// of the files it opens, drawn at Size x Size.
enum TDesktopPicture : int { dpProgram, dpMemCard, dpScenarioCard, dpSaveState };
QImage DesktopPicture(TDesktopPicture Picture, int Size);
