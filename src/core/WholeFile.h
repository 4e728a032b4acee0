#pragma once

#include "core/Errors.h"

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
    Written, // the file's bytes are written, the file has not taken its name yet
    Replacing, // the file is about to take its name
    Replaced, // the file has taken its name
    Discarding, // every file has its name; what stood under this one's is about to go
};

// How a run goes about it; the defaults are the program's.
struct Options
{
    // Named temporary files, as on a file system that has no unnamed ones.
    bool namedTemporaries = false;
    // Called at each point between steps (the tests stop or disturb a run there);
    // at Discarding from the threads that remove the old files, several at once.
    std::function<void(Step, qsizetype)> between;
};

// A run that a stop of the program (Ctrl+C, SIGTERM, SIGHUP) ended before every file
// had its name: each name was put back as it was, and the sentence says so.
class Interrupted : public SystemError
{
public:
    Interrupted(QString message, int signal)
        : SystemError(std::move(message))
        , m_signal(signal)
    { }

    int signal() const noexcept { return m_signal; }

private:
    int m_signal;
};

// Writes several files into one folder, all of them or none.
//
// Each file's bytes go to disk first, in a file without a name where the file system
// offers one (Linux), in a temporary file beside the name otherwise; they are all
// written, then put on disk together from several threads, and none takes its name
// before all are on disk. Before that each name is checked (a folder, a file of
// another user in a folder that keeps each user's files, something that is not a
// file). The names are then replaced in the order given; what stood under each (a
// file, or a symbolic link, itself, never followed) is moved aside, on the disk, until
// every name has its new file, and only then goes.
//
// The run keeps a record in the folder, a hidden file that names its process and
// every temporary name it uses, before it makes any of them. When a replacement fails,
// every earlier name is put back as it was and a name that was free is freed again,
// but only while the name still holds this run's file: a name that another program
// wrote meanwhile keeps that program's file, and the sentence says so. A run that was
// killed is put right by the next run into the same folder once its process is gone:
// its names put back, or, when it had replaced them all, its old files removed.
// Nothing else in the folder is removed, whatever it is called.
//
// A stop of the program during a run waits (Interruption): the run puts back what it
// replaced and throws Interrupted, or, once every name has its new file, finishes.
// Throws SystemError with a sentence that names the file, the folder and the
// system's reason.
void write(const QString &folder, const QList<File> &files, const Options &options = {});

// A run of one.
void write(const QString &folder, const QString &name, const QByteArray &bytes);

// The name of a temporary file for `name`: hidden, the name, a 64-bit number in 13
// digits of base 36 and ".tmp" (".NOME.xml.2k3j9x2a1b0cz.tmp"). A name too long for
// the folder is shortened.
QString temporaryName(const QString &name, quint64 number);

} // namespace WholeFile
