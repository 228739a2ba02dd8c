// Help addresses: "help://6502/registers.html#Z" names the embedded page
// "REGISTERS". The rules work on the address text as written, because QUrl
// lower-cases hosts and the host "EhBASIC" must match exactly.
#pragma once

#include <QString>
#include <QUrl>

// The parts the name rule uses; user, port, query and bookmark are dropped.
struct THelpUrlParts {
    QString Scheme;   // "help" when the text has none
    QString Host;     // decoded, case kept
    QString Document; // last path segment, decoded
};

THelpUrlParts SplitHelpUrl(const QString &Url);
// The resource name of a help address, or empty text when there is none.
QString URLToResourceName(const QString &Url);
// True for the scheme "help" and for addresses without a scheme.
bool CanHandleHelpUrl(const QString &Url);

// Inside the browser a help address travels as "help:/HOST/doc#mark", whose
// path keeps the host's letter case and resolves relative links as usual.
QUrl ToBrowserUrl(const QString &HelpUrl);
QString FromBrowserUrl(const QUrl &BrowserUrl);
