/*
 * Keeps each embedded image with its labels and works out from memory whether the image is loaded.
 * Update compares each image byte for byte against memory and records the result; LabelAt,
 * RoutineAt and Address consult only images found present, in the order they were added, while
 * AddressIn ignores presence.
 */
#include "BuiltInSymbols.h"

#include "DebugInfo.h"
#include "HexText.h"
#include "MachineContract.h"
#include "Resources.h"

#include <cstring>

TBuiltInSymbols TBuiltInSymbols::Embedded() {
    TBuiltInSymbols symbols;
    symbols.Add(QStringLiteral("BASIC"), MemoryMap::BasicLoad, Resource(QStringLiteral("BASIC")),
                Resource(QStringLiteral("symbols/basic.lbl")));
    symbols.Add(QStringLiteral("kernel"), MemoryMap::ProgramLoad,
                Resource(QStringLiteral("symbols/kernel.bin")),
                Resource(QStringLiteral("symbols/kernel.lbl")));
    return symbols;
}

void TBuiltInSymbols::Add(const QString &Name, uint16_t Base, const QByteArray &Bytes,
                          const QByteArray &LabelFile) {
    // Bytes past $FFFF are cut off, so the image fits above Base and Update's comparison stays
    // inside 64 KiB.
    TImage image{Name, Base, Bytes.left(0x10000 - Base), {}, {}, false};
    for (const TLinkerLabel &label : ReadLabelFile(LabelFile)) {
        if (label.Name.startsWith(u'@') || label.Address < Base ||
            label.Address - Base >= image.Bytes.size())
            continue;
        // A name maps to its address, the last one read winning; an address keeps the first name
        // read for it, which LabelAt and RoutineAt show.
        image.Addresses.insert(label.Name, label.Address);
        if (!image.Labels.contains(label.Address)) image.Labels.insert(label.Address, label.Name);
    }
    FImages.append(image);
}

bool TBuiltInSymbols::Update(const uint8_t *Memory) {
    bool changed = false;
    for (TImage &image : FImages) {
        const bool present =
            !image.Bytes.isEmpty() && std::memcmp(Memory + image.Base, image.Bytes.constData(),
                                                  size_t(image.Bytes.size())) == 0;
        changed |= present != image.Present;
        image.Present = present;
    }
    return changed;
}

bool TBuiltInSymbols::IsPresent(const QString &Name) const {
    const TImage *image = Image(Name);
    return image && image->Present;
}

QString TBuiltInSymbols::LabelAt(uint16_t Address) const {
    for (const TImage &image : FImages)
        if (image.Present) {
            const auto it = image.Labels.constFind(Address);
            if (it != image.Labels.constEnd()) return *it;
        }
    return {};
}

QString TBuiltInSymbols::RoutineAt(uint16_t Address) const {
    for (const TImage &image : FImages) {
        if (!image.Present || Address < image.Base || Address - image.Base >= image.Bytes.size())
            continue;
        // Walks back from Address to the image's start for the nearest label: a label at $1000 and
        // Address $100C give that label plus "+$0C". The int index lets the loop end even when
        // Base is 0.
        for (int at = Address; at >= image.Base; --at) {
            const auto it = image.Labels.constFind(uint16_t(at));
            if (it == image.Labels.constEnd()) continue;
            return at == Address
                       ? *it
                       : *it + QStringLiteral("+$") + Hex(unsigned(Address - at), 2);
        }
    }
    return {};
}

std::optional<uint16_t> TBuiltInSymbols::Address(const QString &Label) const {
    for (const TImage &image : FImages)
        if (image.Present && image.Addresses.contains(Label)) return image.Addresses.value(Label);
    return std::nullopt;
}

std::optional<uint16_t> TBuiltInSymbols::AddressIn(const QString &Name,
                                                   const QString &Label) const {
    const TImage *image = Image(Name);
    if (!image || !image->Addresses.contains(Label)) return std::nullopt;
    return image->Addresses.value(Label);
}

const TBuiltInSymbols::TImage *TBuiltInSymbols::Image(const QString &Name) const {
    for (const TImage &image : FImages)
        if (image.Name == Name) return &image;
    return nullptr;
}
