// The embedded manuals: every page has its title, is reachable from its
// manual's start page, and no link points to a missing page or bookmark.
#include "HelpUrl.h"
#include "Resources.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Returns an empty string when the address maps to no resource, and manuals() reports that as a
// missing page; an empty resource would read the same.
QString PageText(const QString &Url) {
    const QString name = URLToResourceName(Url);
    return HasResource(name) ? QString::fromUtf8(Resource(name)) : QString();
}

// Takes the first title element, case-insensitively and across line breaks, and trims it.
// "<TITLE>\n 6502 Registers </title>" gives "6502 Registers", and a page without a title gives an
// empty string.
QString Title(const QString &Html) {
    static const QRegularExpression re(QStringLiteral("<title>(.*?)</title>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return re.match(Html).captured(1).trimmed();
}

// Collects only double-quoted href values, in document order; single-quoted or unquoted links are
// not seen, so they are never checked.
QStringList Links(const QString &Html) {
    static const QRegularExpression re(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (const QRegularExpressionMatch &m : re.globalMatch(Html))
        links << m.captured(1);
    return links;
}

// The bookmark is escaped so that it matches literally, then searched for as a name or id
// attribute anywhere in the page; the attribute name itself must be lower case, because the
// pattern has no case option.
bool HasAnchor(const QString &Html, const QString &Name) {
    const QString quoted = QRegularExpression::escape(Name);
    const QRegularExpression re(QStringLiteral("(name|id)\\s*=\\s*\"%1\"").arg(quoted));
    return re.match(Html).hasMatch();
}

} // namespace

class TestHelpPages : public QObject {
    Q_OBJECT
private slots:
    void manuals_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("pages"); // resource name: title
        QTest::newRow("6502") << "help://6502/index.html"
                              << QStringList{"INDEX:6502 Introduction",
                                             "ADDRESSING:6502 Addressing Modes",
                                             "ALGORITHMS:6502 Algorithms",
                                             "ARCHITECTURE:6502 Architecture",
                                             "INSTRUCTIONS:6502 Instructions",
                                             "REGISTERS:6502 Registers",
                                             "REFERENCE:6502 Reference",
                                             "COURSE:6502 Course"};
        QTest::newRow("BASIC") << "help://EhBASIC/index.html"
                               << QStringList{"BINDEX:Trinket Enhanced BASIC",
                                              "LANGUAGE:Trinket Enhanced BASIC language reference",
                                              "STARTING:Trinket Enhanced BASIC, starting",
                                              "USING:Trinket Enhanced BASIC on your system",
                                              "USR:Trinket Enhanced BASIC, using USR()",
                                              "CALL:Trinket Enhanced BASIC, extending CALL",
                                              "ADVANCED:Trinket Enhanced BASIC, advanced examples",
                                              "INTERNALS:Trinket Enhanced BASIC internals",
                                              "REQUIREMENTS:Trinket Enhanced BASIC requirements",
                                              "ROUTINES:Trinket Enhanced BASIC, useful routines"};
    }
    // Walks the manual breadth first from its start page and checks every link of every page
    // reached. It then requires each listed page to have been reached and to carry its listed
    // title.
    void manuals() {
        QFETCH(QString, start);
        QFETCH(QStringList, pages);
        QSet<QString> reached;
        QStringList queue{start};
        while (!queue.isEmpty()) {
            const QString url = queue.takeFirst();
            // Resource names are compared upper-cased, the form the data rows use, so a page
            // reached by two links is visited once and link cycles end.
            const QString name = URLToResourceName(url).toUpper();
            if (reached.contains(name)) continue;
            reached.insert(name);
            const QString html = PageText(url);
            QVERIFY2(!html.isEmpty(), qPrintable(url + QStringLiteral(" has no page")));
            for (const QString &link : Links(html)) {
                // Only links this browser handles that contain no "//" are allowed, so even an
                // absolute help link with a host is refused; relative pages and bare bookmarks
                // pass.
                QVERIFY2(CanHandleHelpUrl(link) && !link.contains(QLatin1String("//")),
                         qPrintable(name + QStringLiteral(": outside link ") + link));
                const QString target = FromBrowserUrl(ToBrowserUrl(url).resolved(QUrl(link)));
                // With no '#', indexOf gives -1 and left(-1) returns the whole string, so page is
                // always the target without its bookmark.
                const QString page = target.left(target.indexOf(QLatin1Char('#')));
                const QString targetName = URLToResourceName(page);
                QVERIFY2(!targetName.isEmpty() && HasResource(targetName),
                         qPrintable(name + QStringLiteral(": missing page ") + link));
                // The bookmark is taken from the link as written and looked up in the target page,
                // so a bare "#PRINT" checks the current page.
                const int hash = link.indexOf(QLatin1Char('#'));
                if (hash >= 0)
                    QVERIFY2(HasAnchor(PageText(page), link.mid(hash + 1)),
                             qPrintable(name + QStringLiteral(": missing bookmark ") + link));
                // Queued without the bookmark; duplicates are dropped when they are taken off the
                // queue, not here.
                queue << page;
            }
        }
        for (const QString &entry : pages) {
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            QVERIFY2(reached.contains(name), qPrintable(name + QStringLiteral(" not reached")));
            // section(':', 1) keeps everything after the first colon, so a title may itself
            // contain colons.
            QCOMPARE(Title(QString::fromUtf8(Resource(name))), entry.section(QLatin1Char(':'), 1));
        }
    }
};

QTEST_GUILESS_MAIN(TestHelpPages)
#include "tst_helppages.moc"
