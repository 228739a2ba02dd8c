#include "Application.h"

#include "ErrorBox.h"
#include "Version.h"

#include <exception>

TVantrelApplication::TVantrelApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("6502 Trinket"));
    setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    setDesktopFileName(QStringLiteral(VANTREL_APP_ID));
}

bool TVantrelApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("An unknown error occurred."));
    }
    return false;
}
