// The labels of the software the machine ships: the BASIC interpreter and
// the simple kernel, assembled with debug information when the program is
// built and embedded with their images. An image's labels name addresses
// only while the image is in memory, so that another program at the same
// addresses is not given names that are not its own.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class TBuiltInSymbols {
public:
    // The embedded images and their labels.
    static TBuiltInSymbols Embedded();

    // An image loaded at Base, and the linker's label file made with it.
    // Labels outside the image and the assembler's local ones ("@loop") are
    // left out.
    void Add(const QString &Name, uint16_t Base, const QByteArray &Bytes,
             const QByteArray &LabelFile);
    // Looks which images are in Memory now; true when that changed.
    bool Update(const uint8_t *Memory);
    bool IsPresent(const QString &Name) const;

    // The label at Address of an image in memory; empty when none.
    QString LabelAt(uint16_t Address) const;
    // The routine of an image in memory that Address is in: "newstt", or
    // "newstt+$0C" past its start; empty when none.
    QString RoutineAt(uint16_t Address) const;
    // A label of an image in memory.
    std::optional<uint16_t> Address(const QString &Label) const;
    // A label of the image Name, in memory or not.
    std::optional<uint16_t> AddressIn(const QString &Name, const QString &Label) const;

private:
    struct TImage {
        QString Name;
        uint16_t Base = 0;
        QByteArray Bytes;
        QHash<uint16_t, QString> Labels;
        QHash<QString, uint16_t> Addresses;
        bool Present = false;
    };
    const TImage *Image(const QString &Name) const;

    QList<TImage> FImages;
};
