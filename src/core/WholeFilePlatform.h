#pragma once

#include "core/WholeFile.h"

#include <memory>

// What a run of WholeFile::write asks of the system, one implementation per platform
// (WholeFileUnix.cpp, WholeFileWindows.cpp). The run itself (WholeFile.cpp) decides
// the order and keeps the account: every name checked, then every file written, then
// the names replaced in the order given, and on a failure every replaced name put back,
// the last first. Each call answers with the system's reason when it fails, empty
// otherwise.
namespace WholeFile::Platform {

class Folder
{
public:
    virtual ~Folder() = default;

    // Opens the folder for the run: it must be there and take new files.
    virtual QString open() = 0;
    // Whether file `index` may take its name: no folder, nothing but a file or a link
    // stands there, nothing another user owns in a folder that keeps users apart.
    virtual QString check(qsizetype index) const = 0;
    // The file's bytes on disk, without the file taking its name yet.
    virtual QString write(qsizetype index) = 0;
    // The file takes its name; what stood there is kept until the run ends.
    virtual QString replace(qsizetype index) = 0;
    // The name of a replaced file as it was before the run.
    virtual QString restore(qsizetype index) = 0;
    // The run is whole: what stood under the name of a replaced file goes.
    virtual void discardOld(qsizetype index) = 0;
    // The names as they now stand, on disk.
    virtual void flushNames() = 0;
};

// A fresh temporary name for `name` (temporaryName with a random number).
QString newTemporaryName(const QString &name);

// The folder of a run of `files`; removes what the run left of its own when destroyed.
std::unique_ptr<Folder> folderFor(const QString &folder, const QList<File> &files, const Options &options);

} // namespace WholeFile::Platform
