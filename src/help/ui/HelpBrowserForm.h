// The help browser: the two built-in manuals, served from embedded pages.
#pragma once

#include <QTextBrowser>
#include <QWidget>

class QLabel;
class QToolButton;

// The page view: loads "help" addresses from the embedded resources and
// reports activated links as written in the page (QUrl would rewrite a host
// such as "6502" as an IPv4 address and lower-case "EhBASIC").
class THelpView : public QTextBrowser {
    Q_OBJECT
public:
    explicit THelpView(QWidget *Parent = nullptr);
    QVariant loadResource(int Type, const QUrl &Name) override;

signals:
    void LinkActivated(const QString &Href);

protected:
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    QString FHref; // the link under the mouse or the keyboard focus
};

class THelpBrowserForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpBrowserForm(QWidget *Parent = nullptr);

    THelpView *HTMLBrowser;
    QToolButton *BackBtn, *ForwardBtn;
    QLabel *StatusLabel; // says why a link was not followed

    void Show6502Help();
    void ShowBASICHelp();
    // Opens a help address ("help://6502/registers.html#Z"); returns false and
    // keeps the current page when it names no embedded page.
    bool OpenUrl(const QString &HelpUrl);
    // The address of the page shown, in the "help://HOST/doc#mark" form.
    QString CurrentUrl() const;
    // Follows a link as written in the current page.
    void FollowLink(const QString &Href);

protected:
    void closeEvent(QCloseEvent *Event) override;
};
