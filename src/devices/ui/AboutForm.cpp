/*
 * Builds the About dialog from labels placed at fixed pixel positions, with no layout: a picture
 * on the left, the title enlarged and bold, and a column of build facts. The static *Text methods
 * produce those facts from compiler macros when this file is compiled, so they describe this
 * file's build. AddLabel creates every label and sizes it to its text. AddNote can add one more
 * line after construction, and showEvent ties an ownerless dialog to the focused window before the
 * base class handles the event.
 */
#include "AboutForm.h"

#include "Icons.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTime>
#include <QWindow>

namespace {

// The date of a __DATE__ text such as "Apr  1 2023".
QDate CompileDate(const char *Text) {
    // Index m holds month m + 1, in the three-letter English form that __DATE__ uses.
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // simplified collapses the double space that __DATE__ puts before a one-digit day: "Apr  1
    // 2023" becomes "Apr 1 2023" and splits into {"Apr", "1", "2023"}.
    const QStringList parts = QString::fromLatin1(Text).simplified().split(u' ');
    // Any other shape gives an invalid QDate, and BuildDateText then shows an empty string.
    if (parts.size() != 3) return {};
    for (int m = 0; m < 12; ++m)
        if (parts[0] == QLatin1String(kMonths[m]))
            return QDate(parts[2].toInt(), m + 1, parts[1].toInt());
    // An unrecognised month name also gives an invalid date.
    return {};
}

} // namespace

// The window flags leave only a title bar and a close button. MSWindowsFixedSizeDialogHint asks
// Windows for a fixed-size border, which matches the setFixedSize call below.
TAboutForm::TAboutForm(QWidget *parent, const QString &Title)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About..."));
    // Every child below is placed by absolute coordinates inside this 438 x 252 area, so resizing
    // the box means moving the children by hand.
    setFixedSize(438, 252);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(16, 16, 208, 176);
    image->setScaledContents(true);
    // AboutPicture draws at exactly the label's 208 x 176 size, the same as its own canvas, so
    // scaled contents only matter if the label is resized later.
    image->setPixmap(AboutPicture(image->size()));

    QLabel *title =
        AddLabel(QStringLiteral("ApplicationTitle"),
                 Title.isEmpty() ? QCoreApplication::applicationName() : Title, 248, 16);
    QFont big = title->font();
    big.setBold(true);
    // A font given in pixels reports pointSizeF as -1, so the second branch enlarges the pixel
    // size instead; both branches multiply by 1.5, for example 12 px becomes 18 px.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.5);
    else
        big.setPixelSize(big.pixelSize() * 3 / 2);
    title->setFont(big);
    // adjustSize has to follow setFont, because AddLabel sized the label for the old, smaller
    // font.
    title->adjustSize();

    AddLabel(QStringLiteral("Label1"), QStringLiteral("Vantrel developers"), 248, 48);
    AddLabel(QStringLiteral("Label2"), QStringLiteral("Build Info:"), 248, 80);
    AddLabel(QStringLiteral("BuildDate"), BuildDateText(), 248, 107);
    // The time sits 88 pixels to the right of the date, on the same line.
    AddLabel(QStringLiteral("BuildTime"), BuildTimeText(), 336, 107);
    AddLabel(QStringLiteral("Label3"), QStringLiteral("Compiler Version:"), 248, 136);
    AddLabel(QStringLiteral("CompilerVersion"), CompilerText(), 360, 136);
    AddLabel(QStringLiteral("CPUTarget"), CPUTargetText(), 248, 168);
    AddLabel(QStringLiteral("Version"), VersionText(), 248, 188);

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setGeometry(350, 211, 73, 24);
    // As the default button, Close also responds to Enter.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// Creates every text label in the box; each one is sized to its text, so a longer text grows to
// the right and can run past the box's fixed width.
QLabel *TAboutForm::AddLabel(const QString &Name, const QString &Text, int Left, int Top) {
    auto *label = new QLabel(Text, this);
    label->setObjectName(Name);
    label->move(Left, Top);
    label->adjustSize();
    return label;
}

void TAboutForm::AddNote(const QString &Text) {
    // The note goes at the lower left, on the same band as the Close button. show() is needed
    // because a child added to a dialog that is already visible stays hidden otherwise.
    QLabel *note = AddLabel(QStringLiteral("NoteLabel"), Text, 32, 206);
    note->show();
}

QString TAboutForm::VersionText() {
    // The version macro is joined to the literal at compile time.
    return QStringLiteral("Version " VANTREL_VERSION);
}

QString TAboutForm::BuildDateText() {
    return CompileDate(__DATE__).toString(QStringLiteral("yyyy/MM/dd"));
}

QString TAboutForm::BuildTimeText() {
    // Parsing __TIME__ into a QTime and printing it again means that text in any other shape comes
    // out as an empty string instead of being shown raw.
    return QTime::fromString(QStringLiteral(__TIME__), QStringLiteral("hh:mm:ss"))
        .toString(QStringLiteral("hh:mm:ss"));
}

QString TAboutForm::CompilerText() {
#if defined(__clang__)
    // Clang is tested first because it also defines __GNUC__ and would otherwise be reported as
    // GCC.
    return QStringLiteral("Clang %1.%2.%3")
        .arg(__clang_major__)
        .arg(__clang_minor__)
        .arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC %1.%2.%3")
        .arg(__GNUC__)
        .arg(__GNUC_MINOR__)
        .arg(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_FULL_VER)
    // MSVC exposes only one combined number here, so it is shown unsplit.
    return QStringLiteral("MSVC %1").arg(_MSC_FULL_VER);
#else
    return QStringLiteral("unknown compiler");
#endif
}

QString TAboutForm::CPUTargetText() {
    // The architecture this program was compiled for, not the one it runs on.
    return QSysInfo::buildCpuArchitecture();
}

void TAboutForm::showEvent(QShowEvent *Event) {
    // Without an owner, keep the box out of the task bar by tying it to the
    // window it was opened from.
    if (!parentWidget() && windowHandle() && !windowHandle()->transientParent()) {
        // Only the window that has focus at that moment is used, and never the dialog itself. An
        // existing transient parent, checked above, is kept.
        if (QWindow *from = QGuiApplication::focusWindow(); from && from != windowHandle())
            windowHandle()->setTransientParent(from);
    }
    // The base class still receives the event once the parent has been set.
    QDialog::showEvent(Event);
}
