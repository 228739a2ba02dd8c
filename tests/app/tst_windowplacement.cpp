// Windows come back where they were left, inside the screen, with their
// splitters as they were.
#include "WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// A window with two splitters, one inside the other, and the names a
// placement knows it by.
struct TSplitWindow {
    std::unique_ptr<QMainWindow> Window = std::make_unique<QMainWindow>();
    QSplitter *Outer = new QSplitter(Qt::Horizontal);
    QSplitter *Inner = new QSplitter(Qt::Vertical);

    TSplitWindow() {
        Window->setObjectName(QStringLiteral("SplitWindow"));
        Outer->addWidget(new QTextEdit);
        Outer->addWidget(Inner);
        Inner->addWidget(new QTextEdit);
        Inner->addWidget(new QTextEdit);
        Window->setCentralWidget(Outer);
        Window->resize(600, 400);
    }
};

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString Settings() const { return FDir.filePath(QStringLiteral("Vantrel.ini")); }

private slots:
    void init() { QFile::remove(Settings()); }

    void fitInto_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect area(0, 0, 800, 600);
        QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
        QTest::newRow("off to the right and below")
            << QRect(5000, 4000, 300, 200) << QRect(500, 400, 300, 200);
        QTest::newRow("off to the left and above")
            << QRect(-900, -50, 300, 200) << QRect(0, 0, 300, 200);
        QTest::newRow("larger than the screen")
            << QRect(100, 100, 2000, 900) << QRect(0, 0, 800, 600);
    }
    void fitInto() {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(FitInto(frame, QRect(0, 0, 800, 600)), fitted);
    }

    // A place kept on a larger screen (or a screen no longer there) comes
    // back inside the available area.
    void restoredInsideTheScreen() {
        TWindowPlacement placement(Settings());
        {
            TSplitWindow w;
            w.Window->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.Window.get()));
            w.Window->move(5000, 5000);
            w.Window->resize(400, 300);
            w.Window->hide();
        }
        QVERIFY(QSettings(Settings(), QSettings::IniFormat)
                    .contains(TWindowPlacement::Key(TSplitWindow().Window.get())));
        TSplitWindow w;
        w.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Window.get()));
        const QRect area = w.Window->screen()->availableGeometry();
        QVERIFY2(area.contains(w.Window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w.Window->x())
                                .arg(w.Window->y())
                                .arg(w.Window->width())
                                .arg(w.Window->height())));
        QCOMPARE(w.Window->size(), QSize(400, 300));
    }

    // A window without a kept place opens in the middle of the screen.
    void firstShowInTheMiddle() {
        TWindowPlacement placement(Settings());
        TSplitWindow w;
        w.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Window.get()));
        const QRect area = w.Window->screen()->availableGeometry();
        QVERIFY(area.contains(w.Window->frameGeometry()));
        // The frame may add a few pixels on either side.
        QVERIFY((w.Window->geometry().center() - area.center()).manhattanLength() <= 8);
    }

    // A tool window (the CPU monitor, the segmented display) opens at the
    // top right of the screen, or of the window that owns it, and comes back
    // where it was left.
    void toolWindowsPlaced() {
        TWindowPlacement placement(Settings());
        const auto tool = [](QWidget *Owner) {
            auto w = std::make_unique<QWidget>(Owner, Qt::Tool);
            w->setObjectName(QStringLiteral("ToolWindow"));
            w->resize(200, 220);
            return w;
        };
        QPoint left;
        {
            auto w = tool(nullptr);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            const QRect area = w->screen()->availableGeometry();
            QVERIFY(area.contains(w->frameGeometry()));
            QVERIFY(w->geometry().right() > area.right() - 64);
            QVERIFY(w->geometry().top() < area.top() + 64);
            w->move(area.left() + 40, area.top() + 50);
            left = w->pos();
            w->hide();
        }
        {
            auto w = tool(nullptr);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QCOMPARE(w->pos(), left);
        }
        // Below an owner where the screen has room, else inside its top right.
        for (const int height : {200, 480}) {
            QFile::remove(Settings());
            QMainWindow owner;
            owner.setGeometry(100, 100, 640, height);
            owner.show();
            QVERIFY(QTest::qWaitForWindowExposed(&owner));
            auto w = tool(&owner);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            const QRect area = w->screen()->availableGeometry();
            QVERIFY(area.contains(w->frameGeometry()));
            QVERIFY(w->geometry().right() > owner.geometry().right() - 64);
            if (owner.frameGeometry().bottom() + 16 + w->frameGeometry().height() <= area.bottom())
                QVERIFY(w->geometry().top() > owner.frameGeometry().bottom());
            else
                QVERIFY(owner.geometry().contains(w->geometry()));
        }
    }

    // Each splitter of a window keeps its own divider.
    void splittersRestored() {
        TWindowPlacement placement(Settings());
        QList<int> outer, inner, fresh;
        {
            TSplitWindow w;
            w.Window->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.Window.get()));
            fresh = w.Outer->sizes();
            w.Outer->setSizes({150, 440});
            w.Inner->setSizes({90, 280});
            outer = w.Outer->sizes();
            inner = w.Inner->sizes();
            w.Window->close();
        }
        TSplitWindow w;
        w.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Window.get()));
        QTRY_COMPARE(w.Outer->sizes(), outer);
        QCOMPARE(w.Inner->sizes(), inner);
        QVERIFY(outer != fresh);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
