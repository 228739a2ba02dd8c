#include "HelpBrowserForm.h"

#include "HelpUrl.h"
#include "Resources.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The embedded page a help address names, or empty text when there is none.
QString EmbeddedPage(const QString &HelpUrl) {
    const QString name = URLToResourceName(HelpUrl.left(HelpUrl.indexOf(QLatin1Char('#'))));
    return !name.isEmpty() && HasResource(name) ? name : QString();
}

} // namespace

THelpView::THelpView(QWidget *Parent) : QTextBrowser(Parent) {
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &Link) {
        // Prefers the href text captured by the event handlers below and falls back to the URL Qt
        // reports when none was captured.
        emit LinkActivated(FHref.isEmpty() ? Link.toString() : FHref);
    });
}

void THelpView::mouseReleaseEvent(QMouseEvent *Event) {
    // FHref is only set while the base handler runs, which is where anchorClicked is emitted, and
    // is cleared right afterwards.
    FHref = anchorAt(Event->position().toPoint());
    QTextBrowser::mouseReleaseEvent(Event);
    FHref.clear();
}

void THelpView::keyPressEvent(QKeyEvent *Event) {
    // Keyboard activation of a link uses the anchor under the text cursor.
    FHref = textCursor().charFormat().anchorHref();
    QTextBrowser::keyPressEvent(Event);
    FHref.clear();
}

QVariant THelpView::loadResource(int Type, const QUrl &Name) {
    // Images, style sheets and any other scheme get an empty QVariant, so nothing outside the
    // embedded resources is loaded.
    if (Type != QTextDocument::HtmlResource || Name.scheme() != QLatin1String("help")) return {};
    const QString name = EmbeddedPage(FromBrowserUrl(Name));
    if (name.isEmpty()) return {};
    return QString::fromUtf8(Resource(name));
}

// Qt::Window makes this a top-level window even though it has a parent.
THelpBrowserForm::THelpBrowserForm(QWidget *Parent) : QWidget(Parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Help Browser"));
    resize(760, 600);

    BackBtn = new QToolButton(this);
    BackBtn->setText(QStringLiteral("< Back"));
    BackBtn->setToolTip(QStringLiteral("Back (Alt+Left)"));
    // Stays disabled until backwardAvailable reports history to go back to.
    BackBtn->setEnabled(false);
    ForwardBtn = new QToolButton(this);
    ForwardBtn->setText(QStringLiteral("Forward >"));
    ForwardBtn->setToolTip(QStringLiteral("Forward (Alt+Right)"));
    ForwardBtn->setEnabled(false);
    StatusLabel = new QLabel(this);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    HTMLBrowser = new THelpView(this);
    QFont font = HTMLBrowser->font();
    font.setPointSize(12);
    // Set on the document, so pages that give no font of their own get 12 point.
    HTMLBrowser->document()->setDefaultFont(font);
    HTMLBrowser->document()->setDefaultStyleSheet(
        QStringLiteral("pre, code, tt, kbd { font-family: \"Courier\"; }"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(BackBtn);
    bar->addWidget(ForwardBtn);
    bar->addWidget(StatusLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(HTMLBrowser, 1);

    // Alt+Left and Alt+Right, plus the platform's own keys where they differ.
    const auto keys = [](QKeySequence Own, QKeySequence::StandardKey Standard) {
        QList<QKeySequence> list{Own};
        for (const QKeySequence &k : QKeySequence::keyBindings(Standard))
            if (!list.contains(k)) list << k;
        return list;
    };
    auto *back = new QAction(this);
    back->setShortcuts(keys(QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence::Back));
    auto *forward = new QAction(this);
    forward->setShortcuts(keys(QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence::Forward));
    // Actions added to the widget make their shortcuts work while the window has focus, without
    // any menu.
    addAction(back);
    addAction(forward);
    connect(back, &QAction::triggered, HTMLBrowser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, HTMLBrowser, &QTextBrowser::forward);
    connect(BackBtn, &QToolButton::clicked, HTMLBrowser, &QTextBrowser::backward);
    connect(ForwardBtn, &QToolButton::clicked, HTMLBrowser, &QTextBrowser::forward);
    connect(HTMLBrowser, &QTextBrowser::backwardAvailable, BackBtn, &QWidget::setEnabled);
    connect(HTMLBrowser, &QTextBrowser::forwardAvailable, ForwardBtn, &QWidget::setEnabled);
    connect(HTMLBrowser, &THelpView::LinkActivated, this, &THelpBrowserForm::FollowLink);
    // A status message stays until the next page change clears it.
    connect(HTMLBrowser, &QTextBrowser::sourceChanged, StatusLabel, &QLabel::clear);
}

bool THelpBrowserForm::OpenUrl(const QString &HelpUrl) {
    // Checked before setSource, so an unknown page leaves both the shown page and the history
    // unchanged.
    if (EmbeddedPage(HelpUrl).isEmpty()) {
        StatusLabel->setText(QStringLiteral("No such help page: ") + HelpUrl);
        return false;
    }
    HTMLBrowser->setSource(ToBrowserUrl(HelpUrl), QTextDocument::HtmlResource);
    return true;
}

QString THelpBrowserForm::CurrentUrl() const {
    return FromBrowserUrl(HTMLBrowser->source());
}

void THelpBrowserForm::FollowLink(const QString &Href) {
    if (!CanHandleHelpUrl(Href)) {
        StatusLabel->setText(QStringLiteral("Outside addresses are not opened: ") + Href);
        return;
    }
    if (Href.startsWith(QLatin1String("help://"))) {
        OpenUrl(Href); // absolute: the host as written
        return;
    }
    if (Href.startsWith(QLatin1String("//"))) {
        OpenUrl(QStringLiteral("help:") + Href);
        return;
    }
    OpenUrl(FromBrowserUrl(HTMLBrowser->source().resolved(QUrl(Href))));
}

void THelpBrowserForm::Show6502Help() {
    // The window is shown and raised even when the page is missing, with the reason in the status
    // label.
    OpenUrl(QStringLiteral("help://6502/index.html"));
    show();
    raise();
}

void THelpBrowserForm::ShowBASICHelp() {
    OpenUrl(QStringLiteral("help://EhBASIC/index.html"));
    show();
    raise();
}

void THelpBrowserForm::closeEvent(QCloseEvent *Event) {
    // The close is refused and the window hidden instead, so the same form and its history come
    // back with the next Show call.
    Event->ignore();
    hide();
}
