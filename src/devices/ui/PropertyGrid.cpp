/*
 * A two-column tree that lists a QObject's readable properties, read through Qt's meta-object
 * system, and writes typed text back to them. SetInspected builds one TRow per property into
 * FRows, with child rows for each flag bit and a Tag row when the class has none; each item stores
 * its FRows index under kRowRole. Update reads every row and redraws only values that differ from
 * the row's Last. Editing runs StartEdit, then TValueDelegate::createEditor and setModelData, then
 * CommitText, which parses by row kind, writes the property and re-reads all rows; FEditing marks
 * the open editor so Refresh leaves its text alone.
 */
#include "PropertyGrid.h"

#include "HexText.h"
#include "ParseNumber.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaEnum>
#include <QStyledItemDelegate>

#include <limits>
#include <optional>

namespace {

const QColor kValueColor(128, 0, 0);     // maroon
const QColor kReadOnlyColor(96, 96, 96); // a value that cannot be edited

// The row's index in FRows; group items carry none, which is how SetInspected and RowOf tell them
// apart.
constexpr int kRowRole = Qt::UserRole;

// Min is signed and Max unsigned, so the full ranges of both qint64 and quint64 fit.
struct TRange {
    qint64 Min;
    quint64 Max;
};

template <typename T> constexpr TRange RangeOf() {
    // For example unsigned char gives {0, 255} and qint64 gives {-2^63, 2^63 - 1}.
    return {qint64(std::numeric_limits<T>::min()), quint64(std::numeric_limits<T>::max())};
}

// The value range of an integer meta-type, or nothing for other types.
std::optional<TRange> IntegerRange(int TypeId) {
    switch (TypeId) {
    // Whether plain char includes negatives depends on the platform.
    case QMetaType::Char: return RangeOf<char>();
    case QMetaType::SChar: return RangeOf<signed char>();
    case QMetaType::UChar: return RangeOf<unsigned char>();
    case QMetaType::Short: return RangeOf<short>();
    case QMetaType::UShort: return RangeOf<unsigned short>();
    case QMetaType::Int: return RangeOf<int>();
    case QMetaType::UInt: return RangeOf<unsigned int>();
    case QMetaType::Long: return RangeOf<long>();
    case QMetaType::ULong: return RangeOf<unsigned long>();
    case QMetaType::LongLong: return RangeOf<qint64>();
    case QMetaType::ULongLong: return RangeOf<quint64>();
    default: return std::nullopt;
    }
}

bool IsUnsigned(int TypeId) {
    switch (TypeId) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

// A whole number (see ParseNumber.h) as a QVariant of type qint64 (negative)
// or quint64; invalid when the text is no number or lies outside Range.
QVariant ParseInteger(const QString &Text, TRange Range) {
    const std::optional<TParsedNumber> n = ParseNumberText(Text);
    if (!n) return {};
    // A minus sign on zero is ignored: "-0" gives an unsigned 0.
    if (!n->Negative || n->Magnitude == 0) {
        if (n->Magnitude > Range.Max) return {};
        return QVariant::fromValue(quint64(n->Magnitude));
    }
    // Any negative number is refused for an unsigned range; otherwise the check works on magnitude
    // - 1 to avoid overflow: for int, -(Min + 1) is 2147483647, so 2147483648 passes and
    // 2147483649 does not.
    if (Range.Min >= 0 || n->Magnitude - 1 > quint64(-(Range.Min + 1))) return {};
    // Built as -(m - 1) - 1 so that a magnitude of 2^63 becomes the qint64 minimum without
    // overflowing.
    return QVariant::fromValue(qint64(-qint64(n->Magnitude - 1) - 1));
}

std::optional<bool> ParseBool(const QString &Text) {
    const QString s = Text.trimmed();
    // Case and surrounding spaces are ignored, so " true " parses.
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// A typed number of a hexadecimal row: bare digits are hexadecimal too.
QString AsHexInput(const QString &Text) {
    // Text that already names its radix or carries a sign is left as typed: "0x10" and "-1" pass
    // unchanged, "FF" becomes "$FF".
    const QString s = Text.trimmed();
    if (s.isEmpty() || s.startsWith(u'$') || s.startsWith(u'-') || s.startsWith(u'+') ||
        s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return Text;
    return u'$' + s;
}

QString HexText(quint64 Value, int Digits) {
    return u'$' + Hex(Value, Digits);
}

// The number of the highest set bit: a mask of 0x80 gives 7; 0, 1 and negative masks give 0.
int BitIndex(int Mask) {
    int bit = 0;
    while (Mask > 1) {
        Mask >>= 1;
        ++bit;
    }
    return bit;
}

QString BoolText(bool Value) {
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

// The value converted to the property's own type, or invalid.
QVariant ToType(QVariant Value, QMetaType Type) {
    if (!Value.isValid() || !Value.convert(Type)) return {};
    return Value;
}

} // namespace

// Opens a line edit for typed values and a drop-down for choices; the text is
// handed to the grid, which parses and writes it.
class TPropertyGrid::TValueDelegate : public QStyledItemDelegate {
public:
    explicit TValueDelegate(TPropertyGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                          const QModelIndex &Index) const override {
        const TRow *row = FGrid->RowOf(Index);
        // Only the value column edits; a null editor leaves the name column alone.
        if (!row || Index.column() != 1) return nullptr;
        QWidget *editor = nullptr;
        const QStringList choices = FGrid->Choices(*row);
        // Booleans, flag bits and enumerations get a drop-down; every other kind gets a frameless
        // line edit.
        if (!choices.isEmpty()) {
            auto *combo = new QComboBox(Parent);
            combo->addItems(choices);
            auto *self = const_cast<TValueDelegate *>(this);
            // Choosing an entry commits and closes at once, without Enter.
            connect(combo, &QComboBox::activated, self, [self, combo] {
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
            editor = combo;
        } else {
            auto *edit = new QLineEdit(Parent);
            edit->setFrame(false);
            editor = edit;
        }
        // Recorded so that a refresh does not overwrite the editor's item; cleared again in
        // destroyEditor.
        FGrid->FEditing = Index;
        return editor;
    }

    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override {
        const QString text = Index.data().toString();
        if (auto *combo = qobject_cast<QComboBox *>(Editor)) {
            // A shown text that is no entry, such as an enumeration value shown as a number, gives
            // index -1 and no selection.
            combo->setCurrentIndex(combo->findText(text));
        } else if (auto *edit = qobject_cast<QLineEdit *>(Editor)) {
            edit->setText(text);
            // Everything selected so typing replaces the old value.
            edit->selectAll();
        }
    }

    void setModelData(QWidget *Editor, QAbstractItemModel *,
                      const QModelIndex &Index) const override {
        const TRow *row = FGrid->RowOf(Index);
        if (!row) return;
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(Editor))
            text = combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(Editor))
            text = edit->text();
        else
            return;
        // The model is not written here: the grid parses and writes the property, and the item's
        // text comes from the re-read value.
        FGrid->CommitText(*row, text);
    }

    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override {
        // Cleared only when it is this editor's index, in case another editor has opened
        // meanwhile.
        if (FGrid->FEditing == Index) FGrid->FEditing = QPersistentModelIndex();
        QStyledItemDelegate::destroyEditor(Editor, Index);
    }

private:
    TPropertyGrid *FGrid;
};

TPropertyGrid::TPropertyGrid(QWidget *parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({tr("Property"), tr("Value")});
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 96);
    setIndentation(12);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // Editing starts only through StartEdit (double-click, F2).
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TValueDelegate(this));
}

void TPropertyGrid::SetRowStyle(const QString &Property, const TRowStyle &Style) {
    // Replaces any earlier style for the name; rows already built keep theirs until the next
    // SetInspected.
    FStyles.insert(Property, Style);
}

void TPropertyGrid::SetInspected(QObject *Object) {
    // The old object's connection goes first, so its destruction cannot clear a later inspection.
    if (FDestroyed) disconnect(FDestroyed);
    FDestroyed = {};
    FEditing = QPersistentModelIndex();
    clear();
    FRows.clear();
    FGroups.clear();
    FObject = Object;
    if (!Object) return;
    // A destroyed object empties the grid, so no row is read from it afterwards.
    FDestroyed = connect(Object, &QObject::destroyed, this, [this] { SetInspected(nullptr); });

    const QMetaObject *mo = Object->metaObject();
    // QObject itself only publishes objectName, which is not listed.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty prop = mo->property(i);
        if (!prop.isReadable()) continue;
        TRow row;
        row.Name = QString::fromLatin1(prop.name());
        row.Prop = prop;
        row.Style = FStyles.value(row.Name);
        const int type = prop.metaType().id();
        // Flags are tested first, so a flag property never falls into Enumeration.
        if (prop.isFlagType())
            row.Kind = TKind::Flags;
        else if (prop.isEnumType())
            row.Kind = TKind::Enumeration;
        else if (type == QMetaType::Bool)
            row.Kind = TKind::Boolean;
        else if (IntegerRange(type))
            row.Kind = TKind::Integer;
        else
            row.Kind = TKind::Other;
        // The index the property's row is about to get, kept so its bit rows can name it as
        // Parent; the bits follow it directly in FRows, which ShowValue relies on.
        const int parent = int(FRows.size());
        AddRow(row, row.Name, GroupRow(row.Style.Group));
        if (row.Kind != TKind::Flags) continue;
        const QMetaEnum flags = prop.enumerator();
        for (int k = 0; k < flags.keyCount(); ++k) {
            // A zero key would always count as set, so it gets no row.
            if (flags.value(k) == 0) continue;
            TRow bit;
            bit.Kind = TKind::FlagBit;
            bit.Prop = prop;
            bit.Parent = parent;
            bit.Mask = flags.value(k);
            bit.Style = row.Style;
            // A name missing from FlagNames, or empty there, falls back to the enumeration's key.
            const QString name = row.Style.FlagNames.value(BitIndex(bit.Mask));
            AddRow(bit, name.isEmpty() ? QString::fromLatin1(flags.key(k)) : name,
                   FRows[parent].Item);
        }
    }
    // A component's Tag: kept as a dynamic property when the class has none.
    if (mo->indexOfProperty("Tag") < 0) {
        TRow tag;
        tag.Name = QStringLiteral("Tag");
        tag.Kind = TKind::Tag;
        tag.Style = FStyles.value(tag.Name);
        AddRow(tag, tag.Name, GroupRow(tag.Style.Group));
    }
    // The groups after the rows of their own.
    QList<QTreeWidgetItem *> groups;
    // Groups were created where their first row appeared; collecting them before moving keeps
    // their order when they go to the end.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!topLevelItem(i)->data(0, kRowRole).isValid()) groups << topLevelItem(i);
    for (QTreeWidgetItem *group : groups) {
        addTopLevelItem(takeTopLevelItem(indexOfTopLevelItem(group)));
        // Spanning is set after the move, once the item is back in the tree.
        group->setFirstColumnSpanned(true);
    }
    // All Last values are invalid, so every row gets its text.
    Update(false);
}

QTreeWidgetItem *TPropertyGrid::GroupRow(const QString &Group) {
    if (Group.isEmpty()) return nullptr;
    // A reference into the map: the first use of a name inserts a null entry, which is filled
    // below.
    QTreeWidgetItem *&group = FGroups[Group];
    if (!group) {
        group = new QTreeWidgetItem(this);
        group->setText(0, Group);
        // A group can be unfolded but neither selected nor edited.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = font();
        bold.setBold(true);
        group->setFont(0, bold);
    }
    return group;
}

void TPropertyGrid::AddRow(TRow Row, const QString &Name, QTreeWidgetItem *Parent) {
    auto *item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(this);
    // Flag bit rows share the parent's style, so its caption would otherwise name every bit.
    item->setText(0, Row.Style.Caption.isEmpty() || Row.Kind == TKind::FlagBit ? Name
                                                                               : Row.Style.Caption);
    item->setData(0, kRowRole, int(FRows.size()));
    if (!Row.Style.ToolTip.isEmpty()) {
        item->setToolTip(0, Row.Style.ToolTip);
        item->setToolTip(1, Row.Style.ToolTip);
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A ReadOnly style always wins; a Flags row is edited through its bits, and Tag needs no
    // writable property because it is set dynamically.
    const bool editable =
        !Row.Style.ReadOnly &&
        (Row.Kind == TKind::Tag || (Row.Kind != TKind::Flags && Row.Prop.isWritable()));
    // A Flags row keeps the value colour although it cannot be edited, since its bits can.
    item->setForeground(1, editable || Row.Kind == TKind::Flags ? kValueColor : kReadOnlyColor);
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    Row.Item = item;
    FRows.push_back(std::move(Row));
}

QTreeWidgetItem *TPropertyGrid::FindRow(const QString &Name) const {
    for (const TRow &row : FRows)
        if (row.Kind != TKind::FlagBit && row.Name == Name) return row.Item;
    return nullptr;
}

QTreeWidgetItem *TPropertyGrid::FindGroup(const QString &Group) const {
    return FGroups.value(Group);
}

const TPropertyGrid::TRow *TPropertyGrid::RowOf(QTreeWidgetItem *Item) const {
    if (!Item) return nullptr;
    bool ok = false;
    const int i = Item->data(0, kRowRole).toInt(&ok);
    // Rejects items that carry no index, such as groups, and items whose index points at a
    // different row.
    if (!ok || i < 0 || i >= int(FRows.size()) || FRows[i].Item != Item) return nullptr;
    return &FRows[i];
}

const TPropertyGrid::TRow *TPropertyGrid::RowOf(const QModelIndex &Index) const {
    return RowOf(itemFromIndex(Index));
}

QVariant TPropertyGrid::ReadValue(const TRow &Row) const {
    if (!FObject) return {};
    if (Row.Kind == TKind::Tag) {
        const QVariant tag = FObject->property("Tag");
        // A Tag never set reads as 0.
        return tag.isValid() ? tag : QVariant(0);
    }
    return Row.Prop.read(FObject);
}

void TPropertyGrid::Refresh() {
    Update(true);
}

void TPropertyGrid::Update(bool KeepEditedRow) {
    if (!FObject) return;
    // The item whose editor is open, left alone below; Update(false) redraws it too.
    QTreeWidgetItem *keep = KeepEditedRow && FEditing.isValid() ? itemFromIndex(FEditing) : nullptr;
    for (int i = 0; i < int(FRows.size()); ++i) {
        TRow &row = FRows[i];
        if (row.Kind == TKind::FlagBit) continue;
        const QVariant value = ReadValue(row);
        // Unchanged values are skipped, so a refresh while the machine runs touches only rows that
        // changed.
        if (row.Last.isValid() && value == row.Last) continue;
        ShowValue(i, value, keep);
    }
}

void TPropertyGrid::ShowValue(int Index, const QVariant &Value, QTreeWidgetItem *Keep) {
    TRow &row = FRows[Index];
    bool kept = false;
    // Writes only text that differs, and never over the item whose editor is open.
    auto put = [&](QTreeWidgetItem *item, const QString &text) {
        if (item == Keep)
            kept = true;
        else if (item->text(1) != text)
            item->setText(1, text);
    };
    switch (row.Kind) {
    case TKind::Integer:
    case TKind::Tag:
        // A negative value is shown in decimal even on a hexadecimal row.
        if (row.Style.HexDigits > 0 && Value.toLongLong() >= 0)
            put(row.Item, HexText(Value.toULongLong(), row.Style.HexDigits));
        else
            put(row.Item, IsUnsigned(Value.metaType().id()) ? QString::number(Value.toULongLong())
                                                            : QString::number(Value.toLongLong()));
        break;
    case TKind::Boolean: put(row.Item, BoolText(Value.toBool())); break;
    case TKind::Enumeration: {
        // A value that names no key is shown as its number.
        const char *key = row.Prop.enumerator().valueToKey(Value.toInt());
        put(row.Item, key ? QString::fromLatin1(key) : QString::number(Value.toInt()));
        break;
    }
    case TKind::Flags: {
        const qint64 bits = Value.toLongLong();
        const QString &letters = row.Style.FlagLetters;
        QStringList set;
        // A flag row's bits are the rows directly after it whose Parent is its index.
        for (int i = Index + 1; i < int(FRows.size()) && FRows[i].Parent == Index; ++i) {
            // Every bit of the mask must be set for the row to be on.
            const bool on = (bits & FRows[i].Mask) == FRows[i].Mask;
            if (on) {
                const int bit = BitIndex(FRows[i].Mask);
                if (letters.isEmpty())
                    set << FRows[i].Item->text(0);
                else if (bit < letters.size() && !letters[bit].isSpace())
                    set.prepend(letters[bit]); // the highest bit first, as P is written
            }
            put(FRows[i].Item, BoolText(on));
        }
        const QString list = u'[' + set.join(u',') + u']';
        // With HexDigits the hexadecimal value comes first, as in "$30 [B]" for a flag row whose
        // only named set bit is B.
        put(row.Item, row.Style.HexDigits > 0
                          ? HexText(quint64(bits), row.Style.HexDigits) + u' ' + list
                          : list);
        break;
    }
    case TKind::FlagBit: break;
    case TKind::Other: put(row.Item, Value.toString()); break;
    }
    // A row left alone for its editor is shown again at the next refresh.
    row.Last = kept ? QVariant() : Value;
}

QStringList TPropertyGrid::Choices(const TRow &Row) const {
    switch (Row.Kind) {
    case TKind::Boolean:
    // A flag bit is chosen like a boolean and written back into its parent's value in CommitText.
    case TKind::FlagBit: return {BoolText(false), BoolText(true)};
    case TKind::Enumeration: {
        QStringList keys;
        const QMetaEnum e = Row.Prop.enumerator();
        for (int k = 0; k < e.keyCount(); ++k)
            keys << QString::fromLatin1(e.key(k));
        return keys;
    }
    default: return {};
    }
}

void TPropertyGrid::CommitText(const TRow &Target, const QString &Text) {
    if (!FObject) return;
    // Writing a property may run a setter that rebuilds FRows, which would leave a reference to
    // Target dangling.
    const TRow row = Target; // a setter may change the grid
    QVariant value;
    switch (row.Kind) {
    case TKind::Integer: {
        const QMetaType type = row.Prop.metaType();
        const QString text = row.Style.HexDigits > 0 ? AsHexInput(Text) : Text;
        // IntegerRange always has a value here, since only integer types got the Integer kind; on
        // a hexadecimal byte row "100" becomes $100 = 256, above 255, so nothing is written.
        value = ToType(ParseInteger(text, *IntegerRange(type.id())), type);
        break;
    }
    case TKind::Tag: {
        const QString text = row.Style.HexDigits > 0 ? AsHexInput(Text) : Text;
        // Tag is limited to int whatever it currently holds.
        value = ToType(ParseInteger(text, RangeOf<int>()), QMetaType::fromType<int>());
        break;
    }
    case TKind::Boolean:
        if (const auto b = ParseBool(Text)) value = QVariant(*b);
        break;
    case TKind::FlagBit:
        if (const auto b = ParseBool(Text)) {
            // The parent's value is read afresh so the other bits keep their current state.
            const qint64 bits = ReadValue(FRows[row.Parent]).toLongLong();
            const qint64 next = *b ? bits | row.Mask : bits & ~qint64(row.Mask);
            value = ToType(QVariant(int(next)), row.Prop.metaType());
        }
        break;
    case TKind::Enumeration: {
        const QMetaEnum e = row.Prop.enumerator();
        bool ok = false;
        // A key name is tried first, then a number, which must itself name a key.
        int v = e.keyToValue(Text.trimmed().toLatin1().constData(), &ok);
        if (!ok) {
            const QVariant n = ParseInteger(Text, RangeOf<int>());
            ok = n.isValid() && e.valueToKey(n.toInt()) != nullptr;
            v = n.toInt();
        }
        if (ok) value = ToType(QVariant(v), row.Prop.metaType());
        break;
    }
    // Any other type relies on QVariant's conversion from text; text it cannot convert writes
    // nothing.
    case TKind::Other: value = ToType(QVariant(Text), row.Prop.metaType()); break;
    case TKind::Flags: break;
    }
    if (value.isValid()) {
        if (row.Kind == TKind::Tag)
            FObject->setProperty("Tag", value);
        else
            row.Prop.write(FObject, value);
    }
    // Setters may ignore or adjust a value, or change other properties.
    Update(false);
}

void TPropertyGrid::StartEdit(QTreeWidgetItem *Item) {
    // Groups, read-only rows and null items open no editor.
    if (!Item || !(Item->flags() & Qt::ItemIsEditable)) return;
    // Column 1 is made current so the editor opens on the value.
    setCurrentItem(Item, 1);
    editItem(Item, 1);
}

void TPropertyGrid::mouseDoubleClickEvent(QMouseEvent *Event) {
    QTreeWidgetItem *item = itemAt(Event->position().toPoint());
    if (item && (item->flags() & Qt::ItemIsEditable)) {
        StartEdit(item);
        Event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(Event);
}

void TPropertyGrid::keyPressEvent(QKeyEvent *Event) {
    // Only a bare F2 starts editing; with modifiers the key goes to the tree.
    if (Event->key() == Qt::Key_F2 && Event->modifiers() == Qt::NoModifier) {
        StartEdit(currentItem());
        Event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(Event);
}
