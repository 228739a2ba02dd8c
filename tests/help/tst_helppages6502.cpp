// Checks on the generated pages of the 6502 manual: titles, links and bookmarks
// as the help browser's text document sees them, and the generated instruction
// tables against known facts of the 6502.
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Folder holding the generated pages, fixed at build time by the HELP6502_PAGES_DIR definition.
const QString PagesDir = QStringLiteral(HELP6502_PAGES_DIR);

// Each page file with the title its document must report. This list drives which pages
// initTestCase loads, the rows of page and links, the set of valid link targets, and the links
// required on index.html.
const QList<QPair<QString, QString>> Pages = {
    {QStringLiteral("index.html"), QStringLiteral("6502 Introduction")},
    {QStringLiteral("addressing.html"), QStringLiteral("6502 Addressing Modes")},
    {QStringLiteral("algorithms.html"), QStringLiteral("6502 Algorithms")},
    {QStringLiteral("architecture.html"), QStringLiteral("6502 Architecture")},
    {QStringLiteral("instructions.html"), QStringLiteral("6502 Instructions")},
    {QStringLiteral("registers.html"), QStringLiteral("6502 Registers")},
    {QStringLiteral("reference.html"), QStringLiteral("6502 Reference")},
    {QStringLiteral("course.html"), QStringLiteral("6502 Course")},
    {QStringLiteral("debugger.html"), QStringLiteral("6502 Debugger")},
};

// The 56 instructions of the NMOS 6502 and the number of opcodes of each.
const QList<QPair<QString, int>> Instructions = {
    {"ADC", 8}, {"AND", 8}, {"ASL", 5}, {"BCC", 1}, {"BCS", 1}, {"BEQ", 1}, {"BIT", 2}, {"BMI", 1},
    {"BNE", 1}, {"BPL", 1}, {"BRK", 1}, {"BVC", 1}, {"BVS", 1}, {"CLC", 1}, {"CLD", 1}, {"CLI", 1},
    {"CLV", 1}, {"CMP", 8}, {"CPX", 3}, {"CPY", 3}, {"DEC", 4}, {"DEX", 1}, {"DEY", 1}, {"EOR", 8},
    {"INC", 4}, {"INX", 1}, {"INY", 1}, {"JMP", 2}, {"JSR", 1}, {"LDA", 8}, {"LDX", 5}, {"LDY", 5},
    {"LSR", 5}, {"NOP", 1}, {"ORA", 8}, {"PHA", 1}, {"PHP", 1}, {"PLA", 1}, {"PLP", 1}, {"ROL", 5},
    {"ROR", 5}, {"RTI", 1}, {"RTS", 1}, {"SBC", 8}, {"SEC", 1}, {"SED", 1}, {"SEI", 1}, {"STA", 7},
    {"STX", 3}, {"STY", 3}, {"TAX", 1}, {"TAY", 1}, {"TSX", 1}, {"TXA", 1}, {"TXS", 1}, {"TYA", 1},
};

using Rows = QList<QStringList>;

// Selects from the cell's first to its last position and takes the selected text. Line breaks
// inside the cell come back as QChar::LineSeparator, so they are turned into spaces and the ends
// trimmed, which makes a cell written over several lines compare as one line of words.
QString CellText(QTextTable *table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c(table->document());
    c.setPosition(cell.firstPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::LineSeparator, QLatin1Char(' ')).trimmed();
}

// Row-major copy of every cell, with the header row kept at index 0, so data rows start at 1 and
// each row has table->columns() entries.
Rows TableRows(QTextTable *table) {
    Rows rows;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columns(); ++c)
            row << CellText(table, r, c);
        rows << row;
    }
    return rows;
}

// Position of the bookmark in the document, or -1.
int AnchorPosition(const QTextDocument &Doc, const QString &Name) {
    // Walks every fragment of every block in document order and stops at the first fragment whose
    // format carries the name. A name given to several fragments yields the earliest.
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(Name))
                return it.fragment().position();
    return -1;
}

// Every bookmark name anywhere in the document; names used more than once appear once.
QSet<QString> AnchorNames(const QTextDocument &Doc) {
    QSet<QString> names;
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString &n : it.fragment().charFormat().anchorNames())
                names.insert(n);
    return names;
}

// The first top-level table after a position with a column of that header.
QTextTable *TableAfter(const QTextDocument &Doc, int Position, const QString &Header) {
    // Only direct children of the root frame are searched, in document order, so a table nested
    // inside another frame is never found. A table starting at or before Position is skipped, and
    // the header must equal the trimmed text of a first-row cell exactly.
    for (QTextFrame *f : Doc.rootFrame()->childFrames()) {
        auto *t = qobject_cast<QTextTable *>(f);
        if (!t || t->firstPosition() <= Position) continue;
        for (int c = 0; c < t->columns(); ++c)
            if (CellText(t, 0, c) == Header) return t;
    }
    return nullptr;
}

// Index of a column by its header text.
int Column(const Rows &Table, const QString &Header) {
    // -1 when the table is empty or no header cell matches. The cast narrows the qsizetype index
    // from indexOf.
    return Table.isEmpty() ? -1 : int(Table.first().indexOf(Header));
}

} // namespace

// initTestCase loads every page once; each test then reads the raw bytes or the parsed document.
class TstHelpPages6502 : public QObject {
    Q_OBJECT

private:
    // Raw bytes of each page by file name, for byte-level checks: ASCII only, images, leftover
    // markers and href text.
    std::map<QString, QByteArray> FHtml;
    // Parsed document per page, each owned through a unique_ptr because QTextDocument cannot be
    // copied.
    std::map<QString, std::unique_ptr<QTextDocument>> FDocs;

    // map::at throws for a page not in Pages, so this works only for pages loaded by initTestCase.
    const QTextDocument &Doc(const QString &Page) { return *FDocs.at(Page); }

    // Rows of the first table with that column after a bookmark, header first.
    Rows TableAt(const QString &Page, const QString &Anchor, const QString &Header) {
        // An unknown bookmark or a missing table gives empty Rows. Column then returns -1, so
        // callers fail on their column check rather than reading out of range.
        const int pos = AnchorPosition(Doc(Page), Anchor);
        if (pos < 0) return {};
        QTextTable *t = TableAfter(Doc(Page), pos, Header);
        return t ? TableRows(t) : Rows();
    }

private slots:
    // A page that fails to open makes QVERIFY2 return early, and a failing initTestCase stops the
    // whole test run. Each document is parsed from the same bytes that were stored, decoded as
    // UTF-8.
    void initTestCase() {
        for (const auto &[file, title] : Pages) {
            QFile f(PagesDir + QLatin1Char('/') + file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            FHtml[file] = f.readAll();
            auto doc = std::make_unique<QTextDocument>();
            doc->setHtml(QString::fromUtf8(FHtml[file]));
            FDocs[file] = std::move(doc);
        }
    }

    // One row per page, named by its file name.
    void page_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        for (const auto &[file, title] : Pages)
            QTest::newRow(qPrintable(file)) << file << title;
    }

    // Title as the browser reads it; plain ASCII; no pictures; every marker replaced.
    void page() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        // The title comes from the HTML <title>, as the text document reads it.
        QCOMPARE(Doc(file).metaInformation(QTextDocument::DocumentTitle), title);
        const QByteArray &html = FHtml.at(file);
        // The loop stops at the first byte of 0x80 or above.
        for (char c : html)
            QVERIFY2(uchar(c) < 0x80, "page is not plain ASCII");
        QVERIFY(!html.contains("<img"));
        // A marker is an HTML comment opening followed by an upper-case word and then a space or a
        // hyphen. So "<!-- NAME -->" and "<!--NAME-->" both match and fail the test, while "<!--
        // see below -->" does not, because it starts in lower case.
        const QRegularExpression marker(QStringLiteral("<!--\\s*[A-Z][A-Z0-9-]*[\\s-]"));
        QVERIFY2(!marker.match(QString::fromLatin1(html)).hasMatch(), "marker left over");
    }

    // Reuses page_data's columns and rows, so links runs once per page.
    void links_data() { page_data(); }

    // Every link is a lower-case page of this manual, its bookmark exists there.
    void links() {
        QFETCH(QString, file);
        // Captures the value of each double-quoted href in the raw HTML.
        const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
        // A valid link is a file name of lower-case letters and digits ending in .html, optionally
        // followed by a bookmark of letters, digits, underscores or hyphens. So "registers.html#Z"
        // passes, while "#Z", "Registers.html", "../index.html" and any http address fail.
        const QRegularExpression form(QStringLiteral("^([a-z0-9]+\\.html)(#([A-Za-z0-9_-]+))?$"));
        QSet<QString> pageNames;
        for (const auto &[name, title] : Pages)
            pageNames.insert(name);
        int count = 0;
        // Each link must have the allowed form, name a page in Pages, and, if it has a bookmark,
        // that bookmark must exist in the target page's parsed document.
        for (const auto &m : href.globalMatch(QString::fromLatin1(FHtml.at(file)))) {
            const QString link = m.captured(1);
            const auto parts = form.match(link);
            QVERIFY2(parts.hasMatch(), qPrintable(QStringLiteral("bad link ") + link));
            const QString target = parts.captured(1);
            QVERIFY2(pageNames.contains(target), qPrintable(QStringLiteral("no page ") + link));
            // Capture 3 is the bookmark without its '#'.
            if (!parts.captured(3).isEmpty())
                QVERIFY2(AnchorNames(Doc(target)).contains(parts.captured(3)),
                         qPrintable(QStringLiteral("no bookmark ") + link));
            ++count;
        }
        // A page without a single link fails.
        QVERIFY(count > 0);
    }

    // The text searched for is exactly href="file" with no bookmark, so a link that points only to
    // a bookmark in another page does not count.
    void indexLinksEveryPage() {
        const QString html = QString::fromLatin1(FHtml.at(QStringLiteral("index.html")));
        for (const auto &[file, title] : Pages)
            if (file != QLatin1String("index.html"))
                QVERIFY2(html.contains(QStringLiteral("href=\"") + file + QLatin1Char('"')),
                         qPrintable(file));
    }

    // Bookmarks each page must define: registers and flags, addressing modes, architecture topics,
    // and every one of the 56 mnemonics from Instructions.
    void bookmarks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("flags") << "registers.html"
                               << QStringList{"A", "X", "Y", "S", "P", "PC", "N",
                                              "V", "U", "B", "D", "I", "Z",  "C"};
        QTest::newRow("modes") << "addressing.html"
                               << QStringList{"implied",  "accumulator",     "immediate",
                                              "zeropage", "zeropagex",       "zeropagey",
                                              "absolute", "absolutex",       "absolutey",
                                              "indirect", "indexedindirect", "indirectindexed",
                                              "relative", "pagecross",       "zpwrap"};
        QTest::newRow("architecture")
            << "architecture.html"
            << QStringList{"stack",   "interrupts", "reset",   "decimal", "jmpbug",
                           "machine", "memorymap",  "console", "halt",    "kernelcall",
                           "strout",  "segments",   "cffa1",   "kernel",  "programs"};
        QStringList mnemonics;
        for (const auto &[name, count] : Instructions)
            mnemonics << name;
        QTest::newRow("instructions") << "instructions.html" << mnemonics;
    }

    // Only presence is checked; the page may hold more bookmarks than listed.
    void bookmarks() {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        const QSet<QString> anchors = AnchorNames(Doc(file));
        for (const QString &n : names)
            QVERIFY2(anchors.contains(n), qPrintable(n));
    }

    // Cells are compared as exact text, so the expected cycle strings, such as "4+1" or the BNE
    // wording, must match the generated page character for character.
    void opcodeRow_data() {
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QString>("opcode");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("cycles");
        // Known timings of the NMOS 6502.
        QTest::newRow("LDA #") << "LDA"
                               << "A9"
                               << "Immediate"
                               << "2"
                               << "2";
        QTest::newRow("LDA abs") << "LDA"
                                 << "AD"
                                 << "Absolute"
                                 << "3"
                                 << "4";
        QTest::newRow("LDA abs,X") << "LDA"
                                   << "BD"
                                   << "Absolute,X"
                                   << "3"
                                   << "4+1";
        QTest::newRow("LDA (zp),Y") << "LDA"
                                    << "B1"
                                    << "Indirect indexed (zp),Y"
                                    << "2"
                                    << "5+1";
        QTest::newRow("LDA (zp,X)") << "LDA"
                                    << "A1"
                                    << "Indexed indirect (zp,X)"
                                    << "2"
                                    << "6";
        QTest::newRow("LDX zp,Y") << "LDX"
                                  << "B6"
                                  << "Zero page,Y"
                                  << "2"
                                  << "4";
        QTest::newRow("LDX abs,Y") << "LDX"
                                   << "BE"
                                   << "Absolute,Y"
                                   << "3"
                                   << "4+1";
        QTest::newRow("STA abs,X") << "STA"
                                   << "9D"
                                   << "Absolute,X"
                                   << "3"
                                   << "5";
        QTest::newRow("STA (zp),Y") << "STA"
                                    << "91"
                                    << "Indirect indexed (zp),Y"
                                    << "2"
                                    << "6";
        QTest::newRow("ASL A") << "ASL"
                               << "0A"
                               << "Accumulator"
                               << "1"
                               << "2";
        QTest::newRow("ASL abs,X") << "ASL"
                                   << "1E"
                                   << "Absolute,X"
                                   << "3"
                                   << "7";
        QTest::newRow("INC zp") << "INC"
                                << "E6"
                                << "Zero page"
                                << "2"
                                << "5";
        QTest::newRow("JMP abs") << "JMP"
                                 << "4C"
                                 << "Absolute"
                                 << "3"
                                 << "3";
        QTest::newRow("JMP (ind)") << "JMP"
                                   << "6C"
                                   << "Indirect"
                                   << "3"
                                   << "5";
        QTest::newRow("JSR") << "JSR"
                             << "20"
                             << "Absolute"
                             << "3"
                             << "6";
        QTest::newRow("RTS") << "RTS"
                             << "60"
                             << "Implied"
                             << "1"
                             << "6";
        QTest::newRow("RTI") << "RTI"
                             << "40"
                             << "Implied"
                             << "1"
                             << "6";
        QTest::newRow("BRK") << "BRK"
                             << "00"
                             << "Implied"
                             << "1"
                             << "7";
        QTest::newRow("PHA") << "PHA"
                             << "48"
                             << "Implied"
                             << "1"
                             << "3";
        QTest::newRow("PLP") << "PLP"
                             << "28"
                             << "Implied"
                             << "1"
                             << "4";
        QTest::newRow("NOP") << "NOP"
                             << "EA"
                             << "Implied"
                             << "1"
                             << "2";
        QTest::newRow("BNE") << "BNE"
                             << "D0"
                             << "Relative"
                             << "2"
                             << "2 (3 if taken, 4 if taken to another page)";
    }

    // The addressing-mode table under the instruction's bookmark.
    void opcodeRow() {
        QFETCH(QString, mnemonic);
        QFETCH(QString, opcode);
        QFETCH(QString, mode);
        QFETCH(QString, bytes);
        QFETCH(QString, cycles);
        // The table is the first one with an Opcode column after the mnemonic's bookmark.
        const Rows table =
            TableAt(QStringLiteral("instructions.html"), mnemonic, QStringLiteral("Opcode"));
        const int op = Column(table, QStringLiteral("Opcode"));
        const int md = Column(table, QStringLiteral("Addressing mode"));
        const int by = Column(table, QStringLiteral("Bytes"));
        const int cy = Column(table, QStringLiteral("Cycles"));
        // This also fails when the table is empty, since each Column call then returns -1.
        QVERIFY(op >= 0 && md >= 0 && by >= 0 && cy >= 0);
        // Finds the row whose Opcode cell equals the expected hex, such as "A9". The header row
        // holds "Opcode" in that column, so it is never matched.
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const QStringList &r) { return r.at(op) == opcode; });
        QVERIFY2(row != table.end(), qPrintable(opcode));
        QCOMPARE(row->at(md), mode);
        QCOMPARE(row->at(by), bytes);
        QCOMPARE(row->at(cy), cycles);
    }

    // Every instruction has its table, with all its opcodes and no others.
    void everyInstructionTable() {
        // Reads each instruction's table and checks its row count against the count in
        // Instructions.
        int total = 0;
        for (const auto &[name, count] : Instructions) {
            const Rows table =
                TableAt(QStringLiteral("instructions.html"), name, QStringLiteral("Opcode"));
            const int op = Column(table, QStringLiteral("Opcode"));
            QVERIFY2(op >= 0, qPrintable(name));
            // The header row is subtracted; for example, LDA expects 8 opcodes, so its table has 9
            // rows.
            QCOMPARE(table.size() - 1, count);
            total += count;
        }
        // The per-instruction counts in Instructions must add up to 151.
        QCOMPARE(total, 151);
    }

    // Expected text after "Flags changed: ", with "none" when no flag is changed.
    void flags_data() {
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QString>("flags");
        QTest::newRow("LDA") << "LDA"
                             << "N Z";
        QTest::newRow("ADC") << "ADC"
                             << "N V Z C";
        QTest::newRow("SBC") << "SBC"
                             << "N V Z C";
        QTest::newRow("BIT") << "BIT"
                             << "N V Z";
        QTest::newRow("CMP") << "CMP"
                             << "N Z C";
        QTest::newRow("ASL") << "ASL"
                             << "N Z C";
        QTest::newRow("INX") << "INX"
                             << "N Z";
        QTest::newRow("STA") << "STA"
                             << "none";
        QTest::newRow("TXS") << "TXS"
                             << "none";
        QTest::newRow("TSX") << "TSX"
                             << "N Z";
        QTest::newRow("JSR") << "JSR"
                             << "none";
        QTest::newRow("PLP") << "PLP"
                             << "N V D I Z C";
        QTest::newRow("RTI") << "RTI"
                             << "N V D I Z C";
        QTest::newRow("BRK") << "BRK"
                             << "I";
        QTest::newRow("CLV") << "CLV"
                             << "V";
        QTest::newRow("SED") << "SED"
                             << "D";
        QTest::newRow("BEQ") << "BEQ"
                             << "none";
    }

    // The flags line between the instruction's heading and its table.
    void flags() {
        QFETCH(QString, mnemonic);
        QFETCH(QString, flags);
        // The flags line is located through the instruction's bookmark and then checked against
        // that instruction's table.
        const QTextDocument &doc = Doc(QStringLiteral("instructions.html"));
        const int pos = AnchorPosition(doc, mnemonic);
        QVERIFY(pos >= 0);
        // Searches forward from the bookmark for the first "Flags changed:".
        const QTextCursor found = doc.find(QStringLiteral("Flags changed:"), pos);
        QVERIFY(!found.isNull());
        const QTextTable *table = TableAfter(doc, pos, QStringLiteral("Opcode"));
        // The found line must come before the next Opcode table, so it belongs to this instruction
        // and not to the one after it.
        QVERIFY(table && found.position() < table->firstPosition());
        // The whole block text is compared, so any extra word on the line fails.
        QCOMPARE(found.block().text(), QStringLiteral("Flags changed: ") + flags);
    }

    // Rows cover documented and undocumented opcodes, each given as an int with its expected
    // mnemonic and status.
    void opcodeMap_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<bool>("documented");
        QTest::newRow("00") << 0x00 << "BRK" << true;
        QTest::newRow("02") << 0x02 << "JAM" << false;
        QTest::newRow("20") << 0x20 << "JSR" << true;
        QTest::newRow("6C") << 0x6C << "JMP" << true;
        QTest::newRow("9A") << 0x9A << "TXS" << true;
        QTest::newRow("A7") << 0xA7 << "LAX" << false;
        QTest::newRow("A9") << 0xA9 << "LDA" << true;
        QTest::newRow("CB") << 0xCB << "SBX" << false;
        QTest::newRow("EA") << 0xEA << "NOP" << true;
        QTest::newRow("EB") << 0xEB << "SBC" << false;
        QTest::newRow("1A") << 0x1A << "NOP" << false;
        QTest::newRow("FF") << 0xFF << "ISC" << false;
    }

    // The opcode matrix cell and the row of the full list.
    void opcodeMap() {
        QFETCH(int, opcode);
        QFETCH(QString, mnemonic);
        QFETCH(bool, documented);
        const QString page = QStringLiteral("reference.html");
        // The matrix is found as the first table after the "matrix" bookmark that has a "-0"
        // header cell.
        const Rows matrix = TableAt(page, QStringLiteral("matrix"), QStringLiteral("-0"));
        // 17 rows: the header plus 16 rows.
        QCOMPARE(matrix.size(), 17);
        // Row is the high nibble + 1 and column the low nibble + 1, skipping the header row and
        // the first column. For example, 0xA9 gives row 11, column 10.
        const QString cell = matrix.at(1 + (opcode >> 4)).at(1 + (opcode & 15));
        // The cell must start with the mnemonic followed by a space, for example "NOP " for 0x1A.
        QVERIFY2(cell.startsWith(mnemonic + QLatin1Char(' ')), qPrintable(cell));

        const Rows list = TableAt(page, QStringLiteral("list"), QStringLiteral("Opcode"));
        // 257 rows: the header plus one row per opcode value, so opcode n sits in row n + 1.
        QCOMPARE(list.size(), 257);
        const QStringList &row = list.at(1 + opcode);
        // Two upper-case hex digits with zero padding, so 0x02 gives "02" and 0x6C gives "6C".
        const QString hex = QStringLiteral("%1").arg(opcode, 2, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(row.at(Column(list, QStringLiteral("Opcode"))), hex);
        // Only the start of the instruction text is checked, so text after the mnemonic may vary.
        QVERIFY(row.at(Column(list, QStringLiteral("Instruction"))).startsWith(mnemonic));
        QCOMPARE(row.at(Column(list, QStringLiteral("Status"))),
                 documented ? QStringLiteral("documented") : QStringLiteral("undocumented"));
    }

    // 151 documented opcodes, the other 105 listed as undocumented.
    void undocumentedCount() {
        // Counts the two Status values over the full list.
        const Rows list = TableAt(QStringLiteral("reference.html"), QStringLiteral("list"),
                                  QStringLiteral("Opcode"));
        const int status = Column(list, QStringLiteral("Status"));
        QVERIFY(status >= 0);
        // Both counts start at begin() + 1 to skip the header row.
        const auto documented = std::count_if(list.begin() + 1, list.end(), [&](const auto &r) {
            return r.at(status) == QLatin1String("documented");
        });
        const auto undocumented = std::count_if(list.begin() + 1, list.end(), [&](const auto &r) {
            return r.at(status) == QLatin1String("undocumented");
        });
        // 151 + 105 = 256, so every data row must hold one of the two statuses exactly.
        QCOMPARE(int(documented), 151);
        QCOMPARE(int(undocumented), 105);
    }
};

QTEST_MAIN(TstHelpPages6502)
#include "tst_helppages6502.moc"
