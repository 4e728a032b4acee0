#pragma once

#include <QByteArray>
#include <QString>

// Files written whole or not at all.
namespace WholeFile {

// Writes bytes as the file `name` in `folder`, replacing a file of that name. The
// bytes go to a new file beside it first, which takes the name only once all of
// them are on disk: a failure (a full disk, a quota, a size limit, an I/O error)
// leaves an earlier file of that name as it was. The name is always taken by a
// regular file in the folder: a symbolic link under it is replaced, its target
// left untouched. Throws ReducaoError with a sentence that names the file, the
// folder and the system's reason.
void write(const QString &folder, const QString &name, const QByteArray &bytes);

// A reason given by the system as the end of a sentence: one full stop, however it
// was written.
QString sentenceEnd(const QString &reason);

} // namespace WholeFile
