// Whole-file writes that either complete or leave the old file untouched.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Writes Data to Path through a temporary file that replaces Path only when
// every byte was written. Returns an empty string on success, else the reason.
QString WriteFileAtomically(const QString &Path, const QByteArray &Data);

// The temporary file a raw write of Path goes through: ".<name>.<pid>.tmp"
// in the same folder, so that a write killed half-way is never mistaken for
// the file and can be cleaned up later (see RemoveStaleTemporaries).
QByteArray TemporaryNameFor(const QString &Path);

// Writes Data to Path through Temp (both native file names), synced before the
// rename. System calls only, so a signal handler may use it. Returns 0 or the
// errno of the step that failed; on failure Path is untouched and Temp gone.
int WriteFileAtomicallyRaw(const char *Path, const char *Temp, const char *Data,
                           std::size_t Size) noexcept;

// Removes the temporaries that raw writes of Path left when their process was
// killed. Those of processes still running are kept.
void RemoveStaleTemporaries(const QString &Path);

// Names read from files or 6502 programs may use "\" as a folder separator.
inline QString HostPath(QString Name) {
    return Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
