// vantrel-mkicons DIR SIZE...: draws the program's icon and the pictures of
// its file kinds at each SIZE into DIR as an icon theme tree,
// DIR/<size>x<size>/{apps,mimetypes}/. A build step: it needs no display.
#include "Icons.h"
#include "Version.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        if (const int size = QByteArray(argv[i]).toInt(); size > 0) sizes << size;
    if (argc < 3 || sizes.size() != argc - 2) {
        std::fprintf(stderr, "usage: vantrel-mkicons DIR SIZE...\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const struct {
        TDesktopPicture Picture;
        const char *Path; // below the size folder
    } pictures[] = {
        {dpProgram, "apps/" VANTREL_APP_ID ".png"},
        {dpMemCard, "mimetypes/application-x-vantrel-card.png"},
        {dpScenarioCard, "mimetypes/application-x-vantrel-scenario.png"},
        {dpSaveState, "mimetypes/application-x-vantrel-state.png"},
    };
    for (int size : sizes)
        for (const auto &p : pictures) {
            const QString path =
                dir.filePath(QStringLiteral("%1x%1/").arg(size) + QLatin1String(p.Path));
            if (!QDir().mkpath(QFileInfo(path).path()) ||
                !DesktopPicture(p.Picture, size).save(path, "PNG")) {
                std::fprintf(stderr, "vantrel-mkicons: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    return 0;
}
