/*
 * Writes a whole file through a temporary that replaces the target only once every byte is
 * written. The Qt path uses QSaveFile for ordinary saves. The raw path uses system calls alone and
 * names its temporary after the file and the process id. RemoveStaleTemporaries can then delete
 * the temporaries a killed process left behind.
 */
#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString WriteFileAtomically(const QString &Path, const QByteArray &Data) {
    // Unbuffered, so that a short write (disk full, size limit) is seen here:
    // a buffered QSaveFile would still commit a cut-off file.
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    // With Unbuffered, write() reports what really reached the file: 4000 of 8192 bytes gives
    // "only 4000 of 8192 bytes written", and cancelWriting leaves Path as it was.
    const qint64 written = file.write(Data);
    if (written != Data.size()) {
        const QString reason =
            written >= 0
                ? QStringLiteral("only %1 of %2 bytes written").arg(written).arg(Data.size())
                : file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

QByteArray TemporaryNameFor(const QString &Path) {
    const QFileInfo info(Path);
    // For "cards/main.kmc" in process 4321 this gives "cards/.main.kmc.4321.tmp", in the same
    // folder as the file it replaces.
    const QString name = QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(::getpid());
    return QFile::encodeName(info.dir().filePath(name));
}

int WriteFileAtomicallyRaw(const char *Path, const char *Temp, const char *Data,
                           std::size_t Size) noexcept {
    const int fd = ::open(Temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    struct stat old {};
    if (::stat(Path, &old) == 0) ::fchmod(fd, old.st_mode & 07777); // the file keeps its mode
    int error = 0;
    std::size_t done = 0;
    // Short writes continue from where they stopped and EINTR retries; a write of zero bytes
    // counts as EIO, so the loop cannot spin forever.
    while (done < Size && error == 0) {
        const ssize_t n = ::write(fd, Data + done, Size - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    // Synced before the rename, so the data is on disk before it takes the file's name.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(Temp, Path) != 0) error = errno;
    if (error != 0) ::unlink(Temp);
    return error;
}

void RemoveStaleTemporaries(const QString &Path) {
    const QFileInfo info(Path);
    const QRegularExpression pattern(
        QStringLiteral("^\\.%1\\.(\\d+)\\.tmp$").arg(QRegularExpression::escape(info.fileName())));
    const QDir dir = info.dir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) continue;
        bool ok = false;
        // Signal 0 only probes the process: ESRCH means it is gone, while EPERM (alive, another
        // user's) keeps the file; the range check keeps the number valid for pid_t.
        const qint64 pid = m.captured(1).toLongLong(&ok);
        // A process that is gone cannot finish its write any more.
        if (ok && pid > 0 && pid <= INT32_MAX && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(name));
    }
}
