#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Files written whole or not at all.
namespace WholeFile {

// Writes bytes as the file `name` in `folder`, replacing a file of that name. The
// bytes go to a new file beside it first, which takes the name only once all of
// them are on disk: a failure (a full disk, a quota, a size limit, an I/O error)
// leaves an earlier file of that name as it was. The name is always taken by a
// regular file in the folder: a symbolic link under it is replaced, its target
// left untouched. Throws SystemError with a sentence that names the file, the
// folder and the system's reason.
void write(const QString &folder, const QString &name, const QByteArray &bytes);

// A file to write: its name in the folder and its bytes.
struct File
{
    QString name;
    QByteArray bytes;
};

// Writes several files into one folder as write() writes one, and all of them or
// none: every file goes to a new file beside its name first, and only once all are
// on disk do they take their names, in the order given. A failure while writing
// removes the new files, so no file of the folder has changed. The names are taken
// one rename each, which fails only when the folder itself changes meanwhile; the
// files renamed by then stay. Throws ReducaoError as write() does.
void write(const QString &folder, const QList<File> &files);

// A reason given by the system as the end of a sentence: one full stop, however it
// was written.
QString sentenceEnd(const QString &reason);

} // namespace WholeFile
