#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Files written whole or not at all.
namespace WholeFile {

// A file to write: its name in the folder and its bytes.
struct File
{
    QString name;
    QByteArray bytes;
};

// The points between the steps of a run, each with the index of its file in the run.
enum class Step {
    Written, // the file's bytes are on disk, the file has not taken its name yet
    Replacing, // the file is about to take its name
    Replaced, // the file has taken its name
};

// How a run goes about it; the defaults are the program's.
struct Options
{
    // Named temporary files, as on a file system that has no unnamed ones.
    bool namedTemporaries = false;
    // Called at each point between steps (the tests stop or disturb a run there).
    std::function<void(Step, qsizetype)> between;
};

// Writes several files into one folder, all of them or none. Each file's bytes go
// to disk first, in a file without a name where the file system offers one (Linux),
// in a temporary file beside the name otherwise; none takes its name before all are
// on disk. Before the first name is replaced each name is checked (a folder, a file
// of another user in a folder that keeps each user's files, something that is not a
// file), and while the names are replaced in the order given, what stood under each
// is kept aside: when one fails, every earlier name is put back as it was, a name
// that was free is freed again, and no new or temporary file stays. A symbolic link
// under a name is replaced itself, never followed, and comes back as the same link.
// Temporary files of earlier runs that were stopped, a day old, are removed.
// Throws SystemError with a sentence that names the file, the folder and the
// system's reason.
void write(const QString &folder, const QList<File> &files, const Options &options = {});

// A run of one.
void write(const QString &folder, const QString &name, const QByteArray &bytes);

// The name of a temporary file for `name`: hidden, the name, a 64-bit number in 13
// digits of base 36 and ".tmp" (".NOME.xml.2k3j9x2a1b0cz.tmp"). A name too long for
// the folder is shortened.
QString temporaryName(const QString &name, quint64 number);

// Whether a file name is one that temporaryName gives, or one of the temporary names
// of earlier versions, whose number had no leading zeros.
bool isTemporaryName(const QString &fileName);

// How old a temporary file must be before a run removes it: no run takes so long.
inline constexpr int LeftoverAgeSeconds = 24 * 60 * 60;

} // namespace WholeFile
