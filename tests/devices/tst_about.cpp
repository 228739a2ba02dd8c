// The About box and the pictures drawn in code.
#include "AboutForm.h"
#include "Icons.h"
#include "Version.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

namespace {

// Only direct children of W are searched, so a label nested inside another widget of the box comes
// back null and the caller's check fails.
QLabel *Label(const QWidget &W, const char *Name) {
    return W.findChild<QLabel *>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly);
}

// Opaque pixels and the number of distinct colours among them.
struct TInk {
    // Pixels with alpha of at least 128; Colours counts the distinct RGB values among them.
    int Opaque = 0;
    int Colours = 0;
};
// Every pixel is read once; those with alpha below 128 are skipped, and the rest get full alpha
// before going into the set, so one colour at alpha 200 and at 255 counts once. An empty image
// gives zero for both.
TInk Ink(const QImage &Image) {
    TInk ink;
    QSet<QRgb> colours;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb px = Image.pixel(x, y);
            if (qAlpha(px) < 128) continue;
            ++ink.Opaque;
            colours.insert(px | 0xFF000000u);
        }
    ink.Colours = int(colours.size());
    return ink;
}

// The hue band holding most strongly coloured pixels.
QString MainHue(const QImage &Image) {
    // Counts per band name; QMap keeps the names sorted by key, which decides ties below.
    QMap<QString, int> bands;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = QColor::fromRgba(Image.pixel(x, y));
            // Transparent, pale or dark pixels are skipped: saturation under 120 or value under
            // 100, both out of 255. A grey pixel has hue -1, but its saturation of 0 stops it
            // here, before any band is chosen.
            if (c.alpha() < 128 || c.hsvSaturation() < 120 || c.value() < 100) continue;
            const int h = c.hsvHue();
            // The hue in degrees picks a band, and red wraps round 0: 350 and 10 are both red, 15
            // is yellow, 340 is red and 339 is other.
            const char *band = h < 15 || h >= 340 ? "red"
                               : h < 70           ? "yellow"
                               : h < 160          ? "green"
                               : h < 260          ? "blue"
                                                  : "other";
            ++bands[band];
        }
    QString best;
    // The first band with the highest count is kept, so on a tie the alphabetically first name
    // wins. With no strongly coloured pixel the result is an empty string, which matches no
    // expected hue.
    for (auto it = bands.cbegin(); it != bands.cend(); ++it)
        if (best.isEmpty() || it.value() > bands[best]) best = it.key();
    return best;
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void windowAndControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at");
        // Each row gives a label's object name, its expected text and its top-left in the dialog;
        // a null text means the text depends on the build.
        QTest::newRow("title") << "ApplicationTitle"
                               << "6502 Trinket" << QPoint(248, 16);
        QTest::newRow("author") << "Label1"
                                << "Vantrel developers" << QPoint(248, 48);
        QTest::newRow("build") << "Label2"
                               << "Build Info:" << QPoint(248, 80);
        QTest::newRow("compiler") << "Label3"
                                  << "Compiler Version:" << QPoint(248, 136);
        QTest::newRow("date") << "BuildDate" << QString() << QPoint(248, 107);
        QTest::newRow("time") << "BuildTime" << QString() << QPoint(336, 107);
        QTest::newRow("version") << "CompilerVersion" << QString() << QPoint(360, 136);
        QTest::newRow("target") << "CPUTarget" << QString() << QPoint(248, 168);
        QTest::newRow("program version") << "Version"
                                         << "Version " VANTREL_VERSION << QPoint(248, 188);
    }
    void windowAndControls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        // The second argument becomes the title label's text.
        TAboutForm about(nullptr, "6502 Trinket");
        QCOMPARE(about.windowTitle(), QString("About..."));
        QCOMPARE(about.size(), QSize(438, 252));
        QCOMPARE(about.windowType(), Qt::Dialog);
        auto *label = Label(about, name.toLatin1().constData());
        QVERIFY(label);
        QCOMPARE(label->pos(), at);
        QVERIFY(!label->text().isEmpty());
        // Null rather than empty marks rows whose text is not fixed, so only the non-empty check
        // applies to them.
        if (!text.isNull()) QCOMPARE(label->text(), text);
    }

    void buildLineIsThisBuild() {
        TAboutForm about;
        const QString date = Label(about, "BuildDate")->text();
        const QString time = Label(about, "BuildTime")->text();
        const QString compiler = Label(about, "CompilerVersion")->text();
        const QString cpu = Label(about, "CPUTarget")->text();

        QVERIFY2(QRegularExpression("^\\d{4}/\\d{2}/\\d{2}$").match(date).hasMatch(),
                 qPrintable(date));
        // The pattern above already pins the separators, so this parse fails only on an impossible
        // day or month. The date may be at most one day ahead of today.
        const QDate built = QDate::fromString(date, "yyyy/MM/dd");
        QVERIFY(built.isValid());
        QVERIFY(built <= QDate::currentDate().addDays(1));
        QVERIFY(built > QDate(2023, 4, 21));
        QVERIFY2(QRegularExpression("^\\d{2}:\\d{2}:\\d{2}$").match(time).hasMatch(),
                 qPrintable(time));
        QVERIFY(QTime::fromString(time, "hh:mm:ss").isValid());

        // This test is compiled by the same compiler as the box.
#if defined(__clang__)
        QCOMPARE(compiler, QString("Clang %1.%2.%3")
                               .arg(__clang_major__)
                               .arg(__clang_minor__)
                               .arg(__clang_patchlevel__));
#elif defined(__GNUC__)
        QCOMPARE(
            compiler,
            QString("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__));
#endif
        QVERIFY(compiler != "3.2.0");
        // QSysInfo reports the architecture the Qt library was built for, so the label must name
        // the same.
        QCOMPARE(cpu, QSysInfo::buildCpuArchitecture());
#if defined(__x86_64__)
        QCOMPARE(cpu, QString("x86_64"));
#endif
    }

    void titleDefaultsToApplicationName() {
        const QString saved = QCoreApplication::applicationName();
        // The old name is put back right after construction, before any check can return early, so
        // later tests see it; the label keeps the text it read when the box was built.
        QCoreApplication::setApplicationName("6502 Trinket");
        TAboutForm about;
        QCoreApplication::setApplicationName(saved);
        QCOMPARE(Label(about, "ApplicationTitle")->text(), QString("6502 Trinket"));
    }

    void pictureAndCloseButton() {
        TAboutForm about;
        auto *image = Label(about, "Image1");
        QVERIFY(image);
        QCOMPARE(image->geometry(), QRect(16, 16, 208, 176));
        QVERIFY(image->hasScaledContents());
        // The label stretches the pixmap to its 208 by 176 area. The image must be more than half
        // opaque and have over 50 colours, so a blank picture or a flat fill fails.
        const QImage picture = image->pixmap().toImage();
        QVERIFY(!picture.isNull());
        const TInk ink = Ink(picture);
        QVERIFY(ink.Opaque > picture.width() * picture.height() / 2);
        QVERIFY(ink.Colours > 50);

        auto *close = about.findChild<QPushButton *>("CloseBtn");
        QVERIFY(close);
        QCOMPARE(close->text(), QString("Close"));
        QCOMPARE(close->geometry(), QRect(350, 211, 73, 24));
    }

    void note() {
        TAboutForm plain;
        QVERIFY(!Label(plain, "NoteLabel"));

        TAboutForm about;
        // Shown before AddNote, so the visibility check tests that a note added to a box already
        // on screen is visible.
        about.show();
        about.AddNote("Pre-release BETA Build.");
        auto *note = Label(about, "NoteLabel");
        QVERIFY(note);
        QCOMPARE(note->text(), QString("Pre-release BETA Build."));
        QCOMPARE(note->pos(), QPoint(32, 206));
        QVERIFY(note->isVisible());
    }

    void closeEndsTheModalBox() {
        TAboutForm about;
        QPointer<QPushButton> close = about.findChild<QPushButton *>("CloseBtn");
        bool clicked = false;
        // A zero-delay timer fires once exec has started its event loop. QPointer becomes null if
        // the button is deleted, and then nothing is clicked and `clicked` stays false.
        QTimer::singleShot(0, &about, [&] {
            if (!about.isVisible() || !close) return;
            clicked = true;
            QTest::mouseClick(close, Qt::LeftButton);
        });
        // A box the button fails to close would be ended by the guard below
        // and the check on `clicked` alone would not catch it.
        bool guarded = false;
        // Both timers have the box as their context, so any still pending are dropped when it is
        // destroyed at the end of the test.
        QTimer::singleShot(5000, &about, [&] {
            guarded = true;
            about.reject();
        });
        // exec blocks until one of the two timers ends the dialog.
        about.exec();
        QVERIFY(clicked);
        QVERIFY(!guarded);
        QVERIFY(!about.isVisible());
    }

    void toolIcons_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("hue");
        QTest::newRow("new") << int(tiNew) << "yellow";
        QTest::newRow("open") << int(tiOpen) << "yellow";
        QTest::newRow("save") << int(tiSave) << "blue";
        QTest::newRow("play") << int(tiPlay) << "green";
        QTest::newRow("stop") << int(tiStop) << "red";
        QTest::newRow("code editor") << int(tiCodeEditor) << "blue";
    }
    void toolIcons() {
        QFETCH(int, index);
        QFETCH(QString, hue);
        // Each row's icon must give a 16 by 16 pixmap with at least 40 of its 256 pixels opaque,
        // two or more colours, and most strongly coloured pixels in the expected band.
        const QIcon icon = ToolIcon(index);
        QVERIFY(!icon.isNull());
        const QPixmap pixmap = icon.pixmap(QSize(16, 16));
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), QSize(16, 16));
        const QImage image = pixmap.toImage();
        const TInk ink = Ink(image);
        QVERIFY2(ink.Opaque >= 40, qPrintable(QString::number(ink.Opaque)));
        QVERIFY(ink.Colours >= 2);
        QCOMPARE(MainHue(image), hue);
    }

    void toolIconsDiffer() {
        QSet<QByteArray> seen;
        // The raw bytes of each image go into a set, so two icons with identical pixels collapse
        // into one entry and the size compare fails.
        for (int i = 0; i < ToolImageCount; ++i) {
            const QImage image = ToolIcon(i).pixmap(QSize(16, 16)).toImage();
            seen.insert(
                QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
        }
        QCOMPARE(int(seen.size()), int(ToolImageCount));
        // Indexes outside 0 to ToolImageCount - 1 give a null icon.
        QVERIFY(ToolIcon(-1).isNull());
        QVERIFY(ToolIcon(ToolImageCount).isNull());
    }

    void appIcon() {
        const QIcon icon = AppIcon();
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        for (int size : {16, 32}) {
            const QImage image = icon.pixmap(QSize(size, size)).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            const TInk ink = Ink(image);
            // At least a quarter of the pixels must be opaque: 64 of 256 at size 16, 256 of 1024
            // at size 32.
            QVERIFY(ink.Opaque >= size * size / 4);
            QVERIFY(ink.Colours >= 3);
        }
    }
};

// The tests create widgets, so the generated main has to set up a QApplication before they run.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
