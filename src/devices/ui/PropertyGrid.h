// A two-column grid listing the readable properties of a QObject through its
// meta-object, with in-place editing written back through setProperty.
#pragma once

#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

#include <vector>

class TPropertyGrid : public QTreeWidget {
    Q_OBJECT

public:
    explicit TPropertyGrid(QWidget *parent = nullptr);

    // How one property is shown and edited.
    struct TRowStyle {
        // Above 0: the value is shown as "$" and this many hexadecimal digits,
        // and a number typed without "$" or "0x" is read as hexadecimal too.
        int HexDigits = 0;
        bool ReadOnly = false; // shown (in grey), never edited
        QString ToolTip;
        // Flags: the shown name of each bit, bit 0 first, and its letter in
        // the value's summary (a blank leaves the bit out). Empty: the keys.
        QStringList FlagNames;
        QString FlagLetters;
        // The name shown (empty: the property's own) and the folded group
        // row it is listed under (empty: none). Groups follow the other rows.
        QString Caption;
        QString Group;
    };
    // Takes effect at the next SetInspected.
    void SetRowStyle(const QString &Property, const TRowStyle &Style);

    // Rebuilds the rows for Object (nullptr empties the grid).
    void SetInspected(QObject *Object);
    QObject *Inspected() const { return FObject; }

    // Re-reads every value; rows, expansion, scrolling and an open editor
    // are kept. Only rows whose value changed are touched.
    void Refresh();

    // The row of the named property (in a group or not), or nullptr.
    QTreeWidgetItem *FindRow(const QString &Name) const;
    // The row of a group, or nullptr.
    QTreeWidgetItem *FindGroup(const QString &Group) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    class TValueDelegate;
    enum class TKind { Integer, Boolean, Flags, FlagBit, Enumeration, Other, Tag };

    struct TRow {
        QString Name; // the property's (empty for flag children)
        QTreeWidgetItem *Item = nullptr;
        TKind Kind = TKind::Other;
        QMetaProperty Prop; // invalid for Tag and flag children
        int Parent = -1;    // flag children: index of the flags row
        int Mask = 0;       // flag children: the flag's bits
        QVariant Last;      // value shown (top-level rows)
        TRowStyle Style;    // flag children: their flags row's
    };

    const TRow *RowOf(QTreeWidgetItem *Item) const;
    const TRow *RowOf(const QModelIndex &Index) const;
    // Choice texts for a value (Booleans, flags, enumerations); empty for
    // a value typed as text.
    QStringList Choices(const TRow &Row) const;
    // Parses Text and writes it; text that does not parse or is out of
    // range is ignored. The shown values are re-read either way.
    void CommitText(const TRow &Row, const QString &Text);
    void AddRow(TRow Row, const QString &Name, QTreeWidgetItem *Parent);
    QTreeWidgetItem *GroupRow(const QString &Group);
    QVariant ReadValue(const TRow &Row) const;
    // Shows Value on row Index (and its flag rows), leaving Keep alone.
    void ShowValue(int Index, const QVariant &Value, QTreeWidgetItem *Keep);
    void StartEdit(QTreeWidgetItem *Item);
    void Update(bool KeepEditedRow);

    QHash<QString, TRowStyle> FStyles;
    QPointer<QObject> FObject;
    QMetaObject::Connection FDestroyed;
    std::vector<TRow> FRows;
    QHash<QString, QTreeWidgetItem *> FGroups;
    QPersistentModelIndex FEditing; // value cell with an open editor
};
