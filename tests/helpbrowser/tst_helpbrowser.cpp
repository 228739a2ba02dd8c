// The help browser window on the offscreen platform.
#include "HelpBrowserForm.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

// The first link in the page whose target is another page with a bookmark.
QTextCursor FindLinkWithBookmark(QTextDocument *Doc, QString &Href) {
    // Walks the fragments of each block in order and takes the first anchor whose href contains
    // '#' but does not start with it, which skips links to bookmarks on the same page.
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString href = f.charFormat().anchorHref();
            if (f.charFormat().isAnchor() && href.contains(QLatin1Char('#')) &&
                !href.startsWith(QLatin1Char('#'))) {
                // Href receives the link exactly as written; it is left unchanged when nothing is
                // found.
                Href = href;
                QTextCursor c(Doc);
                // Placing the cursor in the middle of the fragment makes the click point, taken
                // from this cursor's rectangle, land inside the link.
                c.setPosition(f.position() + f.length() / 2);
                return c;
            }
        }
    }
    // A null cursor means no such link exists.
    return {};
}

} // namespace

// Each test builds its own THelpBrowserForm and drives it through its public members and through
// simulated input.
class TestHelpBrowser : public QObject {
    Q_OBJECT
private slots:
    void startPages() {
        THelpBrowserForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Help Browser"));
        QVERIFY(form.windowFlags() & Qt::Window);
        form.Show6502Help();
        QVERIFY(form.isVisible());
        QCOMPARE(form.HTMLBrowser->documentTitle(), QStringLiteral("6502 Introduction"));
        QCOMPARE(form.CurrentUrl(), QStringLiteral("help://6502/index.html"));
        form.ShowBASICHelp();
        QCOMPARE(form.HTMLBrowser->documentTitle(), QStringLiteral("Trinket Enhanced BASIC"));
        QCOMPARE(form.CurrentUrl(), QStringLiteral("help://EhBASIC/index.html"));
        // The BASIC page's document must use a 12-point default font.
        QCOMPARE(form.HTMLBrowser->document()->defaultFont().pointSize(), 12);

        // Closing only hides the window.
        form.close();
        QVERIFY(form.isHidden());
        form.Show6502Help();
        QVERIFY(form.isVisible());
    }

    // A click on a relative link with a bookmark opens the page and scrolls;
    // Alt+Left and Alt+Right go back and forward.
    void followLinkAndGoBack() {
        THelpBrowserForm form;
        // The window is kept small so the link may start out of view; ensureCursorVisible below
        // then scrolls it on screen.
        form.resize(700, 300);
        form.Show6502Help();
        form.activateWindow();
        // The window must be active before simulated clicks and key presses are sent to it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QString href;
        const QTextCursor link = FindLinkWithBookmark(form.HTMLBrowser->document(), href);
        QVERIFY2(!link.isNull(), "the start page has a link with a bookmark");
        form.HTMLBrowser->setTextCursor(link);
        // Scrolls the view so the link is on screen before it is clicked.
        form.HTMLBrowser->ensureCursorVisible();
        // cursorRect gives viewport coordinates, which is why the click below goes to the
        // viewport.
        const QPoint at = form.HTMLBrowser->cursorRect(link).center();
        QTest::mouseClick(form.HTMLBrowser->viewport(), Qt::LeftButton, {}, at);
        // The expected address is the manual's base plus the href as written, so the link found
        // must be relative.
        const QString expected = QStringLiteral("help://6502/") + href;
        // QTRY_COMPARE polls until the address matches or its timeout runs out, which allows the
        // navigation to finish after the click.
        QTRY_COMPARE(form.CurrentUrl(), expected);
        QVERIFY(form.BackBtn->isEnabled());

        // Alt+Left goes back, after which Forward must be enabled and Alt+Right must return to the
        // linked page.
        QTest::keyClick(form.HTMLBrowser, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(form.CurrentUrl(), QStringLiteral("help://6502/index.html"));
        QVERIFY(form.ForwardBtn->isEnabled());
        QTest::keyClick(form.HTMLBrowser, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(form.CurrentUrl(), expected);
    }

    // Each row is a link that must be refused, with the start of the status message it should
    // produce.
    void refusedLinksKeepThePage_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing page") << "nothere.html"
                                      << "No such help page";
        QTest::newRow("outside address") << "http://example.org/"
                                         << "Outside addresses";
        QTest::newRow("above the host") << "../index.html"
                                        << "No such help page";
    }
    void refusedLinksKeepThePage() {
        QFETCH(QString, link);
        QFETCH(QString, message);
        THelpBrowserForm form;
        form.Show6502Help();
        // The page's HTML before and after must be equal, so a refused link changes neither the
        // address nor the content.
        const QString before = form.HTMLBrowser->toHtml();
        form.FollowLink(link);
        QCOMPARE(form.CurrentUrl(), QStringLiteral("help://6502/index.html"));
        QCOMPARE(form.HTMLBrowser->toHtml(), before);
        // Only the start of the status text is checked.
        QVERIFY2(form.StatusLabel->text().startsWith(message),
                 qPrintable(form.StatusLabel->text()));
    }

    // Link targets are used as written, and the host of an address is matched exactly, including
    // its case.
    void exactHostRule() {
        THelpBrowserForm form;
        // An absolute link in a page is taken as written, not resolved.
        form.Show6502Help();
        form.FollowLink(QStringLiteral("help://6502/registers.html#Z"));
        QCOMPARE(form.CurrentUrl(), QStringLiteral("help://6502/registers.html#Z"));
        QCOMPARE(form.HTMLBrowser->documentTitle(), QStringLiteral("6502 Registers"));
        // This address must open a page titled "6502 Instructions".
        QVERIFY(form.OpenUrl(QStringLiteral("help://EhBASIC/instructions.html")));
        QCOMPARE(form.HTMLBrowser->documentTitle(), QStringLiteral("6502 Instructions"));
        // The lower-case host "ehbasic" is refused, OpenUrl returns false, and the page shown
        // stays the same.
        QVERIFY(!form.OpenUrl(QStringLiteral("help://ehbasic/index.html")));
        QCOMPARE(form.HTMLBrowser->documentTitle(), QStringLiteral("6502 Instructions"));
    }
};

QTEST_MAIN(TestHelpBrowser)
#include "tst_helpbrowser.moc"
