#include "HelpUrl.h"

#include <QRegularExpression>

THelpUrlParts SplitHelpUrl(const QString &Url) {
    THelpUrlParts p;
    QString rest = Url;
    const int hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) rest.truncate(hash);
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(rest);
    if (m.hasMatch()) {
        p.Scheme = m.captured(1);
        rest.remove(0, m.capturedLength());
    } else {
        p.Scheme = QStringLiteral("help");
    }
    const int query = rest.indexOf(QLatin1Char('?'));
    if (query >= 0) rest.truncate(query);
    // Without "//" there is no host, so Host stays empty, and URLToResourceName returns empty text
    // for a bare "registers.html".
    if (rest.startsWith(QLatin1String("//"))) {
        rest.remove(0, 2);
        const int slash = rest.indexOf(QLatin1Char('/'));
        QString authority = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QString() : rest.mid(slash);
        // For "user@6502:80" the user part and the port go, leaving "6502".
        const int at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) authority.remove(0, at + 1);
        const int colon = authority.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) authority.truncate(colon); // the port
        p.Host = QUrl::fromPercentEncoding(authority.toUtf8());
    }
    // With no slash the whole rest is the document; a trailing slash gives an empty one.
    p.Document =
        QUrl::fromPercentEncoding(rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    return p;
}

QString URLToResourceName(const QString &Url) {
    const THelpUrlParts p = SplitHelpUrl(Url);
    // This drops the last five characters without checking them, so "registers.html" becomes
    // "registers". qMin keeps chopped() within the text: a name of five or fewer characters
    // becomes empty.
    if (p.Host == QLatin1String("6502")) return p.Document.chopped(qMin(5, p.Document.size()));
    // The host is compared case-sensitively, so "ehbasic" names no resource.
    if (p.Host != QLatin1String("EhBASIC")) return {};
    // The EhBASIC index gets the name "bindex", not the "index" that the rule below would give.
    if (p.Document == QLatin1String("index.html")) return QStringLiteral("bindex");
    return p.Document.chopped(qMin(5, p.Document.size()));
}

bool CanHandleHelpUrl(const QString &Url) {
    return SplitHelpUrl(Url).Scheme == QLatin1String("help");
}

QUrl ToBrowserUrl(const QString &HelpUrl) {
    QString text = HelpUrl;
    QString bookmark;
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        bookmark = text.mid(hash + 1);
        text.truncate(hash);
    }
    if (text.startsWith(QLatin1String("help://"))) text.remove(5, 1); // "help:/HOST/..."
    QUrl url(text);
    if (hash >= 0) url.setFragment(bookmark);
    return url;
}

QString FromBrowserUrl(const QUrl &BrowserUrl) {
    const QString path = BrowserUrl.path(QUrl::FullyEncoded);
    QString text = QStringLiteral("help:/") +
                   (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    if (BrowserUrl.hasFragment())
        text += QLatin1Char('#') + BrowserUrl.fragment(QUrl::FullyEncoded);
    return text;
}
