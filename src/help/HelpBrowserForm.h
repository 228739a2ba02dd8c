// The help browser: the two built-in manuals, served from embedded pages.
#pragma once

#include <QTextBrowser>
#include <QWidget>

class QLabel;
class QToolButton;

// The page view: loads "help" addresses from the embedded resources.
class THelpView : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int Type, const QUrl &Name) override;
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
    void FollowLink(const QUrl &Link);

protected:
    void closeEvent(QCloseEvent *Event) override;
};
