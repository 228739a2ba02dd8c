// The CPU monitor and its property grid over a live CPU component.
#include "Cpu6502.h"
#include "MonitorForm.h"
#include "PropertyGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// The rows in the order shown: the property and the name a learner reads.
// The last kAdvanced are folded under "Advanced", after the others.
struct TRowName {
    // Property is both the name given to FindRow and the name read back with QObject::property.
    const char *Property;
    // Caption is the text expected in column 0 of that row.
    const char *Caption;
};
const QList<TRowName> kRows = {{"Running", "Running"},
                               {"RegA", "A (accumulator)"},
                               {"RegX", "X (index)"},
                               {"RegY", "Y (index)"},
                               {"RegP", "P (status flags)"},
                               {"RegS", "S (stack pointer)"},
                               {"RegPC", "PC (program counter)"},
                               {"VectorNMI", "NMI vector"},
                               {"VectorRST", "Reset vector"},
                               {"VectorIRQ", "IRQ/BRK vector"},
                               {"Cores", "Cores in use"},
                               {"Core", "This core"},
                               {"Tag", "Tag"}};
// Cores, Core and Tag are the last three entries of kRows.
constexpr int kAdvanced = 3;
// 13 rows less the 3 folded ones, plus the group row: 11 top-level items.
const int kTopRows = kRows.size() - kAdvanced + 1; // the group row too
// The flag rows, bit 0 first.
const QStringList kFlags = {"Carry (C)", "Zero (Z)",       "IRQ off (I)",  "Decimal (D)",
                            "Break (B)", "Unused (bit 5)", "Overflow (V)", "Negative (N)"};

// A component on a fresh binding shown in a monitor window.
struct Machine {
    // Members are destroyed in reverse order, so Form goes before the Cpu it inspects.
    T6502 Cpu;
    TMonitorForm Form;
    // Grid is not owned here; it is the form's own grid widget.
    TPropertyGrid *Grid;

    // The CPU is stopped before it is bound, so values hold still while the tests read them.
    Machine() : Grid(Form.CPUMonitor()) {
        Cpu.SetRunning(false);
        Form.SetInspected(&Cpu);
        Form.show();
    }
    // Tests that click, scroll or measure geometry wait on this first.
    bool Exposed() { return QTest::qWaitForWindowExposed(&Form); }

    // Only top-level captions: the flag rows and the rows under "Advanced" are not included.
    QStringList Names() const {
        QStringList names;
        for (int i = 0; i < Grid->topLevelItemCount(); ++i)
            names << Grid->topLevelItem(i)->text(0);
        return names;
    }
    QString Value(const QString &Name) const {
        QTreeWidgetItem *row = Grid->FindRow(Name);
        // A missing row shows as "<no row>" in a failed comparison instead of dereferencing null.
        return row ? row->text(1) : QStringLiteral("<no row>");
    }
    // The flag rows are searched by caption among RegP's children; the result is null if RegP or
    // the caption is absent.
    QTreeWidgetItem *Flag(const QString &Key) const {
        QTreeWidgetItem *p = Grid->FindRow("RegP");
        for (int i = 0; p && i < p->childCount(); ++i)
            if (p->child(i)->text(0) == Key) return p->child(i);
        return nullptr;
    }

    // Opens the value editor of Item as a user would: select and press F2,
    // or double-click the row.
    QWidget *OpenEditor(QTreeWidgetItem *Item, bool DoubleClick = false) {
        if (!Item) return nullptr;
        // The row must be on screen before its centre can be clicked.
        Grid->scrollToItem(Item);
        if (DoubleClick) {
            const QPoint at = Grid->visualItemRect(Item).center();
            // The first click selects the row, so the double-click acts on a current item.
            QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, at);
        } else {
            Grid->setCurrentItem(Item, 0);
            QTest::keyClick(Grid, Qt::Key_F2);
        }
        // The editor, if one opened, sits at the current index; null means no editor.
        return Grid->indexWidget(Grid->currentIndex());
    }
    // Types Text into Item's line editor and presses Return.
    bool Type(QTreeWidgetItem *Item, const QString &Text, bool DoubleClick = false) {
        auto *edit = qobject_cast<QLineEdit *>(OpenEditor(Item, DoubleClick));
        if (!edit) return false;
        QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
        // Success means the editor has closed after Return.
        QCoreApplication::processEvents(); // the delegate commits queued
        return !Grid->indexWidget(Grid->currentIndex());
    }
    // Picks Choice in Item's drop-down by typing its first letter; Return
    // commits when the choice is the one already shown.
    bool Choose(QTreeWidgetItem *Item, const QString &Choice) {
        // QPointer, because the key click may commit and delete the combo; the later checks then
        // see null instead of a stale pointer.
        QPointer<QComboBox> combo = qobject_cast<QComboBox *>(OpenEditor(Item));
        if (!combo || combo->findText(Choice) < 0) return false;
        // "T" or "F" selects True or False. If that changes the shown choice the edit may end
        // right away, so Return is sent only while the combo is still up.
        QTest::keyClick(combo, Choice.at(0).toLatin1());
        if (combo && combo->isVisible()) {
            QTest::keyClick(combo, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        return !Grid->indexWidget(Grid->currentIndex());
    }
};

} // namespace

class TestMonitor : public QObject {
    Q_OBJECT

private slots:
    // FreeM6502 runs before each test function.
    void init() { FreeM6502(); }
    // It runs after each test function as well, including one that failed.
    void cleanup() { FreeM6502(); }

    void monitorWindow() {
        Machine m;
        QVERIFY(m.Exposed());
        QCOMPARE(m.Form.windowTitle(), QString("CPU Monitor"));
        QCOMPARE(m.Form.windowType(), Qt::Tool);
        QVERIFY(m.Form.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(m.Grid->objectName(), QString("CPUMonitor"));
        // The grid is expected to fill the whole client area of the form.
        QCOMPARE(m.Grid->geometry(), m.Form.rect());
        QCOMPARE(m.Form.Inspected(), &m.Cpu);
        QCOMPARE(m.Grid->indentation(), 12);
        // Every row is in sight at the first showing, the flags unfolded,
        // names and the widest value uncut.
        m.Cpu.SetRegP(TCPUFlags(0xFF));
        m.Form.RefreshValues();
        QTreeWidgetItem *regP = m.Grid->FindRow("RegP");
        QVERIFY(regP->isExpanded());
        const QRect view = m.Grid->viewport()->rect();
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < m.Grid->topLevelItemCount(); ++i)
            items << m.Grid->topLevelItem(i);
        for (int i = 0; i < regP->childCount(); ++i)
            items << regP->child(i);
        // 11 top-level items plus 8 flag rows: 19 rows that must all be in sight.
        QCOMPARE(items.size(), kTopRows + kFlags.size());
        // The machine's internals are folded away, and fit their names when unfolded.
        QTreeWidgetItem *advanced = m.Grid->FindGroup(QStringLiteral("Advanced"));
        QVERIFY(advanced && !advanced->isExpanded());
        QCOMPARE(advanced->childCount(), kAdvanced);
        const QFontMetrics metrics(m.Grid->font());
        for (QTreeWidgetItem *item : items) {
            QVERIFY2(view.contains(m.Grid->visualItemRect(item)), qPrintable(item->text(0)));
            const QRect name = m.Grid->visualRect(m.Grid->indexFromItem(item, 0));
            QVERIFY2(metrics.horizontalAdvance(item->text(0)) < name.width(),
                     qPrintable(item->text(0)));
            const QRect value = m.Grid->visualRect(m.Grid->indexFromItem(item, 1));
            QVERIFY2(metrics.horizontalAdvance(item->text(1)) < value.width(),
                     qPrintable(item->text(1)));
        }
        // A scroll range of 0 means nothing is hidden below.
        QCOMPARE(m.Grid->verticalScrollBar()->maximum(), 0);
        // Unfolded, the window grows to keep every row in sight.
        advanced->setExpanded(true);
        // QTRY waits for the window to grow, which is expected to happen only after events run.
        QTRY_COMPARE(m.Grid->verticalScrollBar()->maximum(), 0);
        for (int i = 0; i < advanced->childCount(); ++i) {
            QTreeWidgetItem *item = advanced->child(i);
            QVERIFY2(m.Grid->viewport()->rect().contains(m.Grid->visualItemRect(item)),
                     qPrintable(item->text(0)));
            const QRect name = m.Grid->visualRect(m.Grid->indexFromItem(item, 0));
            QVERIFY2(metrics.horizontalAdvance(item->text(0)) < name.width(),
                     qPrintable(item->text(0)));
        }
    }

    void rowsInOrderWithValues() {
        Machine m;
        m.Cpu.SetCores(2);
        m.Cpu.SetRegA(171);
        m.Cpu.SetRegX(0);
        m.Cpu.SetRegY(255);
        m.Cpu.SetRegP(TCPUFlags(0x24));
        m.Cpu.SetRegS(253);
        m.Cpu.SetRegPC(0x1234);
        m.Cpu.SetVectorNMI(0x0102);
        m.Cpu.SetVectorRST(0xE000);
        m.Cpu.SetVectorIRQ(0xFFFF);
        // Binding again after setting the registers builds the rows from these values without
        // calling RefreshValues.
        m.Form.SetInspected(&m.Cpu);
        // Plain names, the internals last under "Advanced".
        QStringList top, advanced;
        for (int i = 0; i < kRows.size(); ++i)
            (i < kRows.size() - kAdvanced ? top : advanced) << kRows[i].Caption;
        QCOMPARE(m.Names(), top + QStringList{"Advanced"});
        QTreeWidgetItem *group = m.Grid->FindGroup(QStringLiteral("Advanced"));
        QStringList grouped;
        for (int i = 0; i < group->childCount(); ++i)
            grouped << group->child(i)->text(0);
        QCOMPARE(grouped, advanced);
        // The group row itself must not open an editor.
        QVERIFY(!(group->flags() & Qt::ItemIsEditable));
        // Registers and addresses in hexadecimal, as everywhere else.
        const QStringList values = {"False", "$AB",   "$00",   "$FF", "$24 [I]", "$FD", "$1234",
                                    "$0102", "$E000", "$FFFF", "2",   "0",       "0"};
        for (int i = 0; i < kRows.size(); ++i) {
            const QString property = QLatin1String(kRows[i].Property);
            QTreeWidgetItem *row = m.Grid->FindRow(property);
            QVERIFY2(row, kRows[i].Property);
            QCOMPARE(row->text(0), QLatin1String(kRows[i].Caption));
            QCOMPARE(row->parent(), i < kRows.size() - kAdvanced ? nullptr : group);
            QCOMPARE(m.Value(property), values[i]);
            // Each says what it is; the fixed rows are grey, the editable ones maroon.
            QVERIFY2(!row->toolTip(0).isEmpty(), kRows[i].Property);
            const bool fixed = property == "Cores" || property == "Core";
            // Grey (96,96,96) marks the two binding rows and maroon (128,0,0) every other row.
            QCOMPARE(row->foreground(1).color(), fixed ? QColor(96, 96, 96) : QColor(128, 0, 0));
            // Only the flags row has child rows.
            QCOMPARE(row->childCount(), property == "RegP" ? 8 : 0);
        }
    }

    void flagRows_data() {
        QTest::addColumn<int>("p");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0x00 << "$00 []";
        QTest::newRow("I and bit 5") << 0x24 << "$24 [I]";
        // 0x81 sets bits 7 and 0, and the letters run from the high bit down: N,C.
        QTest::newRow("C and N") << 0x81 << "$81 [N,C]";
        // 0x4A sets bits 6, 3 and 1: V,D,Z.
        QTest::newRow("Z D V") << 0x4A << "$4A [V,D,Z]";
        // All eight bits give seven letters, because bit 5 never gets one.
        QTest::newRow("all") << 0xFF << "$FF [N,V,B,D,I,Z,C]";
    }
    void flagRows() {
        QFETCH(int, p);
        QFETCH(QString, shown);
        Machine m;
        m.Cpu.SetRegP(TCPUFlags(p));
        m.Form.RefreshValues();
        QCOMPARE(m.Value("RegP"), shown);
        QTreeWidgetItem *regP = m.Grid->FindRow("RegP");
        QCOMPARE(regP->childCount(), kFlags.size());
        for (int bit = 0; bit < 8; ++bit) {
            QCOMPARE(regP->child(bit)->text(0), kFlags[bit]);
            // Child index equals the bit number, so child 0 shows bit 0 (Carry).
            QCOMPARE(regP->child(bit)->text(1), QString(p & (1 << bit) ? "True" : "False"));
        }
    }

    void typedValue_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("expected"); // the component's value afterwards
        QTest::addColumn<QString>("shown");
        // Initial values: RegPC $1234, RegA $11, RegS $FD, Tag 0. Registers
        // take hexadecimal, with or without "$".
        QTest::newRow("PC bare hex") << "RegPC"
                                     << "2000" << 0x2000LL << "$2000";
        QTest::newRow("PC $hex") << "RegPC"
                                 << "$2000" << 0x2000LL << "$2000";
        QTest::newRow("PC 0xhex") << "RegPC"
                                  << "0xFFFF" << 0xFFFFLL << "$FFFF";
        // A 16-bit value is shown with four digits, so 0 becomes $0000.
        QTest::newRow("PC zero") << "RegPC"
                                 << "0" << 0LL << "$0000";
        QTest::newRow("A top, lower case") << "RegA"
                                           << "ff" << 255LL << "$FF";
        // Spaces around the number are expected to be ignored.
        QTest::newRow("S spaces") << "RegS"
                                  << " 12 " << 0x12LL << "$12";
        QTest::newRow("vector") << "VectorIRQ"
                                << "C000" << 0xC000LL << "$C000";
        // Tag takes decimal and shows no "$".
        QTest::newRow("Tag") << "Tag"
                             << "7" << 7LL << "7";
        QTest::newRow("Tag negative") << "Tag"
                                      << "-3" << -3LL << "-3";
        // Rejected: the value stays and is shown again.
        QTest::newRow("PC too big") << "RegPC"
                                    << "10000" << 0x1234LL << "$1234";
        QTest::newRow("PC negative") << "RegPC"
                                     << "-1" << 0x1234LL << "$1234";
        QTest::newRow("PC letters") << "RegPC"
                                    << "xyz" << 0x1234LL << "$1234";
        QTest::newRow("PC empty") << "RegPC"
                                  << "" << 0x1234LL << "$1234";
        QTest::newRow("PC bad hex") << "RegPC"
                                    << "$12G" << 0x1234LL << "$1234";
        // $100 is 256, one past what 8 bits hold.
        QTest::newRow("A too big") << "RegA"
                                   << "100" << 0x11LL << "$11";
        QTest::newRow("A fraction") << "RegA"
                                    << "1.5" << 0x11LL << "$11";
        QTest::newRow("A two numbers") << "RegA"
                                       << "1 2" << 0x11LL << "$11";
        // 2147483648 is one above the largest int, so Tag keeps 0.
        QTest::newRow("Tag too big") << "Tag"
                                     << "2147483648" << 0LL << "0";
    }
    void typedValue() {
        QFETCH(QString, row);
        QFETCH(QString, text);
        QFETCH(qlonglong, expected);
        QFETCH(QString, shown);
        Machine m;
        QVERIFY(m.Exposed());
        m.Cpu.SetRegPC(0x1234);
        m.Cpu.SetRegA(0x11);
        m.Cpu.SetRegS(0xFD);
        m.Form.RefreshValues();
        QVERIFY(m.Type(m.Grid->FindRow(row), text));
        // The property is read back by name; an invalid variant counts as 0.
        const QVariant now = m.Cpu.property(row.toLatin1());
        QCOMPARE(now.isValid() ? now.toLongLong() : 0LL, expected);
        QCOMPARE(m.Value(row), shown);
        // Nothing else moved.
        if (row != "RegA") QCOMPARE(m.Cpu.RegA(), quint8(0x11));
        if (row != "RegPC") QCOMPARE(m.Cpu.RegPC(), quint16(0x1234));
    }

    // The machine runs the game on core 0 and the scenario on core 1: the
    // monitor does not let the user rebind or resize that (Cores 9, Core 7).
    void bindingRowsAreFixed() {
        Machine m;
        QVERIFY(m.Exposed());
        m.Cpu.SetCores(2);
        m.Form.RefreshValues();
        for (const char *name : {"Cores", "Core"}) {
            QTreeWidgetItem *row = m.Grid->FindRow(name);
            QVERIFY(!(row->flags() & Qt::ItemIsEditable));
            QVERIFY(!row->toolTip(1).isEmpty());
            // Neither F2 nor a double-click may open an editor on a fixed row.
            QCOMPARE(m.OpenEditor(row), nullptr);
            QCOMPARE(m.OpenEditor(row, /*DoubleClick=*/true), nullptr);
        }
        QCOMPARE(m.Cpu.Cores(), quint8(2));
        QCOMPARE(m.Cpu.Core(), quint8(0));
        // They still follow the machine.
        m.Cpu.SetCores(3);
        m.Form.RefreshValues();
        QCOMPARE(m.Value("Cores"), QString("3"));
    }

    void editedPCIsWhereTheNextStepStarts() {
        Machine m;
        QVERIFY(m.Exposed());
        uint8_t *mem = m.Cpu.Memory();
        // Whichever instruction runs shows where Step began: LDX would set X to 1, while LDA sets
        // A to $42.
        mem[0x1000] = 0xA2; // LDX #$01 at the old PC
        mem[0x1001] = 0x01;
        mem[0x2000] = 0xA9; // LDA #$42 at the new one
        mem[0x2001] = 0x42;
        m.Cpu.SetRegPC(0x1000);
        m.Form.RefreshValues();

        QVERIFY(m.Type(m.Grid->FindRow("RegPC"), "2000", /*DoubleClick=*/true));
        QCOMPARE(m.Cpu.RegPC(), quint16(0x2000));
        QVERIFY(m.Choose(m.Grid->FindRow("Running"), "True"));
        QCOMPARE(m.Cpu.Running(), true);
        QCOMPARE(m.Value("Running"), QString("True"));

        m.Cpu.Step();
        QCOMPARE(m.Cpu.RegA(), quint8(0x42));
        QCOMPARE(m.Cpu.RegX(), quint8(0));
        // LDA immediate is two bytes long, so PC moves from $2000 to $2002.
        QCOMPARE(m.Cpu.RegPC(), quint16(0x2002));
        m.Form.RefreshValues();
        QCOMPARE(m.Value("RegPC"), QString("$2002"));
        QCOMPARE(m.Value("RegA"), QString("$42"));

        QVERIFY(m.Choose(m.Grid->FindRow("Running"), "False"));
        QCOMPARE(m.Cpu.Running(), false);
        m.Cpu.Step();
        // Once Running is False, Step is expected to leave PC where it was.
        QCOMPARE(m.Cpu.RegPC(), quint16(0x2002));
    }

    void flagEdit_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("after");
        // 0x24 with bit 0 set gives 0x25.
        QTest::newRow("set C") << "Carry (C)" << 0x24 << "True" << 0x25;
        // 0x24 with bit 2 cleared gives 0x20.
        QTest::newRow("clear I") << "IRQ off (I)" << 0x24 << "False" << 0x20;
        QTest::newRow("set N") << "Negative (N)" << 0x00 << "True" << 0x80;
        // 0xFF with bit 6 cleared gives 0xBF.
        QTest::newRow("clear V") << "Overflow (V)" << 0xFF << "False" << 0xBF;
        // True is already shown, so Choose takes the Return path and P stays 0x08.
        QTest::newRow("keep D") << "Decimal (D)" << 0x08 << "True" << 0x08;
    }
    void flagEdit() {
        QFETCH(QString, flag);
        QFETCH(int, before);
        QFETCH(QString, choice);
        QFETCH(int, after);
        Machine m;
        QVERIFY(m.Exposed());
        m.Cpu.SetRegP(TCPUFlags(before));
        m.Form.RefreshValues();
        // Unfolding RegP puts the flag rows on screen so their editors can open.
        m.Grid->FindRow("RegP")->setExpanded(true);
        QVERIFY(m.Choose(m.Flag(flag), choice));
        QCOMPARE(int(m.Cpu.Registers()->P), after);
        QCOMPARE(m.Flag(flag)->text(1), choice);
        // "Carry (C)" has 9 characters, so mid(7, 1) is "C".
        const QString letter = flag.mid(flag.size() - 2, 1); // "Carry (C)": C
        QCOMPARE(m.Value("RegP").contains(letter), choice == "True");
        // P is printed as two upper-case hex digits, for example 0x25 as "$25 ".
        QVERIFY(m.Value("RegP").startsWith(
            QStringLiteral("$%1 ").arg(after, 2, 16, QChar('0')).toUpper()));
    }

    void refreshKeepsRowsAndState() {
        Machine m;
        QVERIFY(m.Exposed());
        // At a height of 120 the rows no longer fit, so the grid can scroll.
        m.Form.resize(m.Form.width(), 120); // small enough to scroll
        QTreeWidgetItem *regP = m.Grid->FindRow("RegP");
        regP->setExpanded(true);
        const QList<QTreeWidgetItem *> before = {m.Grid->FindRow("RegA"), regP, m.Flag("Zero (Z)")};
        m.Grid->verticalScrollBar()->setValue(m.Grid->verticalScrollBar()->maximum());
        const int scrolled = m.Grid->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        m.Cpu.SetRegA(7);
        m.Cpu.SetRegP(TCPUFlags(0x02));
        // The grid still shows the value it read at bind time until RefreshValues runs.
        QCOMPARE(m.Value("RegA"), QString("$00")); // not re-read yet
        m.Form.RefreshValues();
        QCOMPARE(m.Value("RegA"), QString("$07"));
        QCOMPARE(m.Value("RegP"), QString("$02 [Z]"));
        QCOMPARE(m.Flag("Zero (Z)")->text(1), QString("True"));
        const QList<QTreeWidgetItem *> after = {m.Grid->FindRow("RegA"), m.Grid->FindRow("RegP"),
                                                m.Flag("Zero (Z)")};
        // Refresh updates the same items in place rather than rebuilding them.
        QCOMPARE(after, before);
        QVERIFY(regP->isExpanded());
        QCOMPARE(m.Grid->verticalScrollBar()->value(), scrolled);

        // An open editor keeps what the user typed across refreshes; its row
        // shows the live value once the edit ends.
        auto *edit = qobject_cast<QLineEdit *>(m.OpenEditor(m.Grid->FindRow("RegX")));
        QVERIFY(edit);
        QTest::keyClicks(edit, "12");
        m.Cpu.SetRegX(99);
        m.Cpu.SetRegY(98);
        m.Form.RefreshValues();
        QCOMPARE(m.Grid->indexWidget(m.Grid->currentIndex()), edit);
        QCOMPARE(edit->text(), QString("12"));
        // 98 is $62; the rows without an editor still refresh.
        QCOMPARE(m.Value("RegY"), QString("$62"));
        QTest::keyClick(edit, Qt::Key_Escape);
        m.Form.RefreshValues();
        QCOMPARE(m.Cpu.RegX(), quint8(99));
        // Escape drops "12", so the row shows the live value 99, which is $63.
        QCOMPARE(m.Value("RegX"), QString("$63"));
    }

    void inspectedObjectGoesAway() {
        TMonitorForm form;
        auto cpu = std::make_unique<T6502>();
        form.SetInspected(cpu.get());
        QCOMPARE(form.CPUMonitor()->topLevelItemCount(), kTopRows);
        // Destroying the CPU is expected to clear the binding and empty the grid on its own.
        cpu.reset();
        QCOMPARE(form.Inspected(), nullptr);
        QCOMPARE(form.CPUMonitor()->topLevelItemCount(), 0);
        // A refresh or a null binding with nothing inspected leaves the grid empty.
        form.RefreshValues();
        form.SetInspected(nullptr);
        QCOMPARE(form.CPUMonitor()->topLevelItemCount(), 0);
    }
};

// A full application is created, since these tests show widgets.
QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
