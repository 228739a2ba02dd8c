#include "BlockPropForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <iterator>

namespace {

// List items in order; the codes of items 1, 6 and 7 are all 255.
constexpr quint8 kItemTypes[] = {btFreeSpace, btUnknown, btAnsiString, btBootable, btProgram,
                                 btScenario,  btUnknown, btUnknown,    btBasic};
constexpr int kItemCount = int(std::size(kItemTypes));
constexpr int kUnknownItem = 1;

bool IsProgramItem(int Index) {
    return Index == 3 || Index == 4 || Index == 5;
}

} // namespace

TBlockPropForm::TBlockPropForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BlockPropForm"));
    setWindowTitle(QStringLiteral("Block Properties"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(330, 230);

    auto label = [this](const char *Name, const QString &Text, int Y) {
        auto *l = new QLabel(Text, this);
        l->setObjectName(QLatin1String(Name));
        l->setGeometry(12, Y, 110, 21);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Block Title:"), 12);
    Label2 = label("Label2", QStringLiteral("Application Type:"), 42);
    Label3 = label("Label3", QStringLiteral("Block Type:"), 72);
    Label4 = label("Label4", QStringLiteral("Data Size:"), 102);
    Label5 = label("Label5", QStringLiteral("Load Address:"), 132);

    BlockIcon = new QLabel(this);
    BlockIcon->setObjectName(QStringLiteral("BlockIcon"));
    BlockIcon->setGeometry(286, 12, 32, 32);

    BlockTitle = new QLineEdit(this);
    BlockTitle->setObjectName(QStringLiteral("BlockTitle"));
    BlockTitle->setGeometry(124, 12, 150, 23);

    AppType = new QLabel(this);
    AppType->setObjectName(QStringLiteral("AppType"));
    AppType->setGeometry(124, 42, 150, 21);

    BlockType = new QComboBox(this);
    BlockType->setObjectName(QStringLiteral("BlockType"));
    BlockType->addItems({QStringLiteral("Free Space"), QStringLiteral("Unknown"),
                         QStringLiteral("AnsiString"), QStringLiteral("Bootable 6502"),
                         QStringLiteral("6502 Program"), QStringLiteral("6502 Scenario"),
                         QStringLiteral("6502 Binary"), QStringLiteral("6502 Text"),
                         BlockTypeName(btBasic)});
    BlockType->setGeometry(124, 72, 150, 23);

    DataSize = new QProgressBar(this);
    DataSize->setObjectName(QStringLiteral("DataSize"));
    DataSize->setGeometry(124, 102, 194, 20);
    DataSize->setTextVisible(true); // the number, not a bar alone
    DataSize->setRange(0, 100);

    LoadAddr = new QLabel(this);
    LoadAddr->setObjectName(QStringLiteral("LoadAddr"));
    LoadAddr->setGeometry(124, 132, 80, 21);

    Bootable = new QCheckBox(QStringLiteral("Bootable"), this);
    Bootable->setObjectName(QStringLiteral("Bootable"));
    Bootable->setGeometry(124, 160, 120, 21);

    SaveBtn = new QPushButton(QStringLiteral("Save"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setGeometry(152, 194, 80, 26);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(238, 194, 80, 26);
    connect(SaveBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

int TBlockPropForm::TypeToIndex(quint8 Type) {
    switch (Type) {
    case btFreeSpace: return 0;
    case btAnsiString: return 2;
    case btBootable: return 3;
    case btProgram: return 4;
    case btScenario: return 5;
    case btBasic: return 8;
    default: return kUnknownItem;
    }
}

quint8 TBlockPropForm::IndexToType(int Index) {
    return Index >= 0 && Index < kItemCount ? kItemTypes[Index] : btUnknown;
}

void TBlockPropForm::LoadFromHeader(const TBlockHeader &Rec) {
    BlockTitle->setText(Rec.Title);
    AppType->setText(AppTypeName(Rec.AppType));
    BlockType->setCurrentIndex(TypeToIndex(Rec.BlockType));
    // The bar shows a size past its maximum as full; its text and hint tell
    // the truth.
    DataSize->setValue(qMin(int(Rec.DataSize), DataSize->maximum()));
    DataSize->setFormat(
        QStringLiteral("%1 of %2 bytes").arg(Rec.DataSize).arg(DataSize->maximum()));
    DataSize->setToolTip(QString::number(Rec.DataSize) + QStringLiteral(" bytes"));
    Bootable->setChecked(Rec.BlockType == btBootable);
}

void TBlockPropForm::SaveToHeader(TBlockHeader &Rec) const {
    Rec.Title = BlockTitle->text().left(CardTitleMax);
    Rec.BlockType = Bootable->isChecked() ? btBootable : IndexToType(BlockType->currentIndex());
}

void TBlockPropForm::showEvent(QShowEvent *event) {
    const bool program = IsProgramItem(BlockType->currentIndex());
    Label5->setVisible(program);
    LoadAddr->setVisible(program);
    Bootable->setVisible(program);
    QDialog::showEvent(event);
}
