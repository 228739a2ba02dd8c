// Which picture the card explorer shows for a block.
#pragma once

#include "Icons.h"

#include <QString>
#include <QtGlobal>

// The picture of a block: by its type, blank for any block titled "NONAME".
int BlockImageIndex(const QString &Title, quint8 BlockType);
