// The help address rules, as a table.
#include "HelpUrl.h"

#include <QtTest>

class TestHelpUrl : public QObject {
    Q_OBJECT
private slots:
    // Expected resource names, empty where the address maps to none. Only the hosts 6502 and
    // EhBASIC map, spelled exactly as here; EhBASIC's index.html maps to bindex, while any other
    // document maps to its own name under either host.
    void resourceName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("6502 start") << "help://6502/index.html"
                                    << "index";
        QTest::newRow("BASIC start") << "help://EhBASIC/index.html"
                                     << "bindex";
        QTest::newRow("BASIC page") << "help://EhBASIC/usr.html"
                                    << "usr";
        QTest::newRow("bindex under 6502") << "help://6502/bindex.html"
                                           << "bindex";
        QTest::newRow("6502 page under BASIC") << "help://EhBASIC/instructions.html"
                                               << "instructions";
        QTest::newRow("host case matters") << "help://ehbasic/index.html"
                                           << "";
        QTest::newRow("host case matters, 6502 page") << "help://EHBASIC/usr.html"
                                                      << "";
        QTest::newRow("other host") << "help://other/index.html"
                                    << "";
        // The last five characters are dropped without being checked: registers.htm has 13, so 8
        // remain, register.
        QTest::newRow("five characters go whatever they are") << "help://6502/registers.htm"
                                                              << "register";
        QTest::newRow("empty document") << "help://6502/"
                                        << "";
        QTest::newRow("no path") << "help://6502"
                                 << "";
        // abc is shorter than the five characters that are dropped, so no name is left.
        QTest::newRow("short document") << "help://6502/abc"
                                        << "";
        QTest::newRow("deeper path: last segment") << "help://6502/a/b/reference.html"
                                                   << "reference";
        QTest::newRow("bookmark ignored") << "help://6502/registers.html#Z"
                                          << "registers";
        QTest::newRow("query ignored") << "help://6502/registers.html?x=1"
                                       << "registers";
        QTest::newRow("port and user ignored") << "help://me@6502:8080/addressing.html"
                                               << "addressing";
        QTest::newRow("escapes decoded") << "help://6502/re%67isters.html"
                                         << "registers";
        // A scheme-relative address is read with the host after //, so it maps as the help address
        // would.
        QTest::newRow("no scheme means help") << "//6502/registers.html"
                                              << "registers";
        QTest::newRow("relative link has no host") << "registers.html"
                                                   << "";
        // The scheme is not checked here; CanHandleHelpUrl is what keeps other schemes out.
        QTest::newRow("other scheme still maps") << "http://6502/index.html"
                                                 << "index";
    }
    void resourceName() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(URLToResourceName(url), name);
    }

    // Help addresses and links with no scheme are handled, including a bare bookmark. Any other
    // scheme is refused, and the help scheme must be lower case.
    void canHandle_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handled");
        QTest::newRow("help") << "help://6502/index.html" << true;
        QTest::newRow("relative") << "registers.html#Z" << true;
        QTest::newRow("bookmark only") << "#LDA" << true;
        QTest::newRow("web") << "http://example.org/" << false;
        QTest::newRow("mail") << "mailto:someone@example.org" << false;
        QTest::newRow("scheme case matters") << "HELP://6502/index.html" << false;
    }
    void canHandle() {
        QFETCH(QString, url);
        QFETCH(bool, handled);
        QCOMPARE(CanHandleHelpUrl(url), handled);
    }

    // The browser's form keeps the host's case and resolves links against it.
    void browserForm_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("relative") << "help://EhBASIC/index.html"
                                  << "usr.html"
                                  << "help://EhBASIC/usr.html";
        QTest::newRow("with bookmark") << "help://6502/index.html"
                                       << "registers.html#Z"
                                       << "help://6502/registers.html#Z";
        QTest::newRow("bookmark only") << "help://EhBASIC/language.html"
                                       << "#PRINT"
                                       << "help://EhBASIC/language.html#PRINT";
        QTest::newRow("climbing above the host") << "help://6502/index.html"
                                                 << "../x.html"
                                                 << "help://x.html";
    }
    // First checks that the browser form gives back the page unchanged. It then resolves the link
    // against that form and converts back, so both directions of the conversion are tested.
    void browserForm() {
        QFETCH(QString, page);
        QFETCH(QString, link);
        QFETCH(QString, resolved);
        const QUrl base = ToBrowserUrl(page);
        QCOMPARE(FromBrowserUrl(base), page);
        const QString result = FromBrowserUrl(base.resolved(QUrl(link)));
        QCOMPARE(result, resolved);
    }
};

// Runs without a GUI application, since only string and URL handling is tested.
QTEST_GUILESS_MAIN(TestHelpUrl)
#include "tst_helpurl.moc"
