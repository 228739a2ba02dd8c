#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
// Pixels between a tool window and the corner it opens in.
constexpr int ToolMargin = 16;
} // namespace

QRect FitInto(const QRect &Frame, const QRect &Area) {
    QRect r = Frame;
    r.setWidth(std::min(r.width(), Area.width()));
    r.setHeight(std::min(r.height(), Area.height()));
    r.moveLeft(std::clamp(r.left(), Area.left(), Area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), Area.top(), Area.bottom() - r.height() + 1));
    return r;
}

TWindowPlacement::TWindowPlacement(const QString &SettingsFile, QObject *parent)
    : QObject(parent), FSettingsFile(SettingsFile) {
    qApp->installEventFilter(this);
}

TWindowPlacement::~TWindowPlacement() {
    qApp->removeEventFilter(this);
}

QString TWindowPlacement::Key(const QWidget *Window) {
    const QString name = Window->objectName();
    return QStringLiteral("Windows/") +
           (name.isEmpty() ? QString::fromLatin1(Window->metaObject()->className()) : name);
}

bool TWindowPlacement::eventFilter(QObject *Watched, QEvent *Event) {
    const QEvent::Type type = Event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy) return false;
    auto *window = qobject_cast<QWidget *>(Watched);
    if (!window || !window->isWindow()) return false;
    const Qt::WindowType kind = window->windowType();
    if (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Tool) return false;
    if (type == QEvent::Destroy) {
        FPlaced.remove(window);
    } else if (type == QEvent::Show) {
        if (!FPlaced.contains(window)) {
            FPlaced.insert(window);
            Restore(window);
        }
    } else if (window->isVisible() || FPlaced.contains(window)) {
        Save(window);
    }
    return false;
}

namespace {
// The splitters of the window itself, not of windows it owns.
QList<QSplitter *> Splitters(QWidget *Window) {
    QList<QSplitter *> own;
    for (QSplitter *splitter : Window->findChildren<QSplitter *>())
        if (splitter->window() == Window) own << splitter;
    return own;
}
} // namespace

QString TWindowPlacement::SplitterKey(const QWidget *Window, int Index) {
    return QStringLiteral("Splitters/") + Key(Window).section(QLatin1Char('/'), 1) +
           QLatin1Char('/') + QString::number(Index);
}

// The last place when there is one, else where the window would open; either
// way inside the screen the window is on. The splitters follow once the window
// has set itself up for showing.
void TWindowPlacement::Restore(QWidget *Window) {
    QSettings settings(FSettingsFile, QSettings::IniFormat);
    const QByteArray saved = settings.value(Key(Window)).toByteArray();
    if (!saved.isEmpty()) Window->restoreGeometry(saved);
    QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(Window)] {
        if (window) RestoreSplitters(window);
    });
    QScreen *screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // A window shown for the first time opens in the middle of the screen
    // rather than wherever the window manager would put it, maybe partly
    // off; a tool window below its owner or at its top right, or at the top
    // right of the screen.
    if (saved.isEmpty() && !Window->testAttribute(Qt::WA_Moved)) {
        if (Window->windowType() == Qt::Window) {
            QRect middle(QPoint(), Window->size());
            middle.moveCenter(area.center());
            Window->move(middle.topLeft());
        } else if (Window->windowType() == Qt::Tool) {
            const QWidget *owner =
                Window->parentWidget() ? Window->parentWidget()->window() : nullptr;
            const bool shownOwner = owner && owner->isVisible();
            const QRect beside = shownOwner ? owner->geometry() : area;
            const int left = beside.right() - Window->width() - ToolMargin;
            // Below its owner where the screen has room, so that it covers
            // none of the owner's windows; else at the owner's top right.
            const int below = shownOwner ? owner->frameGeometry().bottom() + ToolMargin : 0;
            const int frameHeight = Window->frameGeometry().height();
            if (shownOwner && below + frameHeight - 1 <= area.bottom())
                Window->move(left, below);
            else
                Window->move(left, beside.top() + ToolMargin);
        }
    }
    const QRect frame = Window->frameGeometry();
    const QRect fitted = FitInto(frame, area);
    if (fitted == frame) return;
    const QSize decoration = frame.size() - Window->size();
    Window->resize(fitted.size() - decoration);
    Window->move(fitted.topLeft());
}

void TWindowPlacement::RestoreSplitters(QWidget *Window) {
    const QSettings settings(FSettingsFile, QSettings::IniFormat);
    const QList<QSplitter *> splitters = Splitters(Window);
    for (int i = 0; i < splitters.size(); ++i) {
        const QByteArray state = settings.value(SplitterKey(Window, i)).toByteArray();
        if (!state.isEmpty()) splitters[i]->restoreState(state);
    }
}

void TWindowPlacement::Save(QWidget *Window) {
    QSettings settings(FSettingsFile, QSettings::IniFormat);
    settings.setValue(Key(Window), Window->saveGeometry());
    const QList<QSplitter *> splitters = Splitters(Window);
    for (int i = 0; i < splitters.size(); ++i)
        settings.setValue(SplitterKey(Window, i), splitters[i]->saveState());
}
