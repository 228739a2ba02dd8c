/*
 * The scenario runner's window: a raw-mode console fills it, and the window registers itself as
 * the runner's IScenarioHost, so the runner's lines, clears, caption and show requests land here
 * and every key typed into the console goes to the runner. The constructor sizes the window for
 * Columns characters before hooking up. The destructor unhooks the key callback and the host.
 * ShowRunner places the window beside the game console through PlaceBeside only until one
 * placement succeeds; after that it only restores and raises it.
 */
#include "SCRunnerForm.h"

#include "Konsole.h"

#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

QRect PlaceBeside(const QRect &Main, const QRect &Console, const QSize &Size, const QRect &Screen) {
    // The top follows Main's top, clamped so the whole window stays on Screen; the inner max keeps
    // the upper bound at or below Screen.top() when Size is taller than Screen. Example: Screen
    // top 0, bottom 1079, height 400, Main top 900: the bound is 680, so the top is 680.
    QRect r(QPoint(0, std::clamp(Main.top(), Screen.top(),
                                 std::max(Screen.top(), Screen.bottom() + 1 - Size.height()))),
            Size);
    // QRect::right() is the last pixel inside, so Main.right() + 1 is the first column past Main;
    // each test checks that the whole width fits before the screen's edge.
    if (Main.right() + Size.width() <= Screen.right())
        r.moveLeft(Main.right() + 1);
    else if (Main.left() - Size.width() >= Screen.left())
        r.moveLeft(Main.left() - Size.width());
    else if (Console.right() + Size.width() <= Screen.right())
        r.moveLeft(Console.right() + 1);
    else
        r.moveRight(Screen.right()); // as little over the console as the screen allows
    return r;
}

TSCRunnerForm::TSCRunnerForm(TScenarioRunner &Runner, QWidget *parent)
    : QWidget(parent, Qt::Window), FRunner(&Runner) {
    setWindowTitle(QStringLiteral("Scenario Runner"));

    Konsole = new TKonsole(this);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(20);
    Konsole->setFont(font);
    Konsole->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Konsole->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Konsole->SetText(QStringLiteral("Konsole"));
    Konsole->SetKonsoleMode(kmRaw);
    Konsole->SetEnforceCaps(false);
    // Columns characters, the text's margins and a scroll bar.
    const int text = Columns * QFontMetrics(font).horizontalAdvance(QLatin1Char('M'));
    // Beyond the text: the document margin and the frame on both sides, room for a vertical scroll
    // bar, and 2 pixels more. With 'M' 12 pixels wide, the text part is 60 × 12 = 720.
    const int margins = 2 * int(Konsole->document()->documentMargin()) + 2 * Konsole->frameWidth() +
                        Konsole->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    resize(text + margins, 400);

    // The console fills the window.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Konsole);

    // ConsoleClear replaces the "Konsole" placeholder text; keys reach the runner only after the
    // window is its host.
    FRunner->SetHost(this);
    ConsoleClear();
    Konsole->OnCharacter = [this](TKonsole *, char &key) { FRunner->KonsoleCharacter(key); };
}

TSCRunnerForm::~TSCRunnerForm() {
    // The key callback is dropped first, so no key reaches the runner while the window goes;
    // FRunner is a QPointer and is null if the runner went first, and then SetHost is skipped.
    Konsole->OnCharacter = nullptr;
    if (FRunner) FRunner->SetHost(nullptr);
}

void TSCRunnerForm::ConsoleWriteLn(const QString &Line) {
    Konsole->WriteLn(Line);
}

void TSCRunnerForm::ConsoleClear() {
    Konsole->ClearScreen();
}

// Brought to the front without taking the keyboard: the player may be typing
// into the game. The first time beside the game's console.
void TSCRunnerForm::ShowRunner() {
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (!FPlaced) PlaceBesideGame();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible()) show();
    raise();
}

void TSCRunnerForm::PlaceBesideGame() {
    // Without a visible game console FPlaced stays false, so the next ShowRunner tries again.
    if (!FGameConsole || !FGameConsole->isVisible()) return;
    FPlaced = true;
    const QWidget *main = FGameConsole->window();
    const QRect console(FGameConsole->mapToGlobal(QPoint(0, 0)), FGameConsole->size());
    const QScreen *screen = main->screen();
    const QRect area = screen ? screen->availableGeometry() : main->frameGeometry();
    // The frame around the client area is the window manager's; keep its margins.
    const QSize margins = frameGeometry().size() - size();
    const QRect place = PlaceBeside(main->frameGeometry(), console, size() + margins, area);
    move(place.topLeft());
}

void TSCRunnerForm::SetCaption(const QString &Caption) {
    setWindowTitle(Caption);
}
