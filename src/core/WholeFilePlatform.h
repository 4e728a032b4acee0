#pragma once

#include "core/WholeFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// What a run of WholeFile::write asks of the system, one implementation per platform
// (WholeFileUnix.cpp, WholeFileWindows.cpp). The run itself (WholeFile.cpp) decides
// the order, keeps the record and tells which file stands where: these calls only
// make, move and look at names in the run's folder, each in as few of the system's
// steps as it has, and none ever replaces a name unless asked to.
namespace WholeFile::Platform {

// A file on its disk, whatever names it has: device and inode on Unix, volume and
// file index on Windows.
struct FileId
{
    quint64 device = 0;
    quint64 file = 0;

    bool isNull() const { return device == 0 && file == 0; }
    friend bool operator==(const FileId &, const FileId &) = default;
};

// What stands under a name.
struct Entry
{
    enum class Kind { Missing, File, Link, Folder, Other };
    Kind kind = Kind::Missing;
    FileId id;
    // A file of another user in a folder that lets each user replace only his own
    // (the sticky bit of /tmp and of shared folders), unless the folder is this user's.
    bool othersInSharedFolder = false;

    bool exists() const { return kind != Kind::Missing; }
};

// The answer of a call. The run goes on differently when a name was missing, when
// something stood where a name was to be made, and when the system has no such step.
struct Result
{
    enum class Kind { Done, Missing, Taken, Unsupported, Failed };
    Kind kind = Kind::Done;
    QString reason; // the system's reason, in the program's words; empty when done

    bool done() const { return kind == Kind::Done; }
};

// A new file while it is written and until it takes its name.
struct NewFile
{
    QString temporary; // its temporary name in the folder
    bool named = false; // whether it stands under that name (a file without a name does not)
    qintptr handle = -1; // the platform's hold on the file while it is written, and on one without a name
    FileId id;
};

// The process that runs a run, as its record names it, and as a later run asks
// whether it is still there.
struct Process
{
    QString machine;
    QString boot; // the system's start, where it tells it
    qint64 id = 0;
    QString start; // when the process started, in the system's own count
};

class Folder
{
public:
    virtual ~Folder() = default;

    // Opens the folder for the run: it must be there and take new files.
    virtual Result open() = 0;
    // What stands under a name. May be called from several threads at once, as may
    // remove() and sync().
    virtual Result look(const QString &name, Entry &entry) const = 0;

    // A new file, without a name where the system has them, else under
    // file.temporary, which must be free (Taken otherwise). Sets file.id.
    virtual Result create(NewFile &file) = 0;
    // The new file's bytes, written; on disk once synced. The platform may start
    // putting them on disk meanwhile, or, where it cannot hold the file any longer,
    // put them there at once and let go of it.
    virtual Result fill(NewFile &file, const QByteArray &bytes) = 0;
    // The new file's bytes on disk; a file that stands under its temporary name is let
    // go of. Called from several threads at once, each for files of its own: it
    // touches nothing but the file.
    virtual Result sync(NewFile &file) = 0;
    // Gives a file written without a name its temporary name (Taken when something
    // stands there); nothing for a file that has it.
    virtual Result name(NewFile &file) = 0;
    // The new file takes `name`, which must be free (Taken otherwise).
    virtual Result place(NewFile &file, const QString &name) = 0;
    // The new file, under its temporary name, takes `name` where something stands,
    // which goes to `aside` (free); the name is never without one of the two files.
    virtual Result replaceKeeping(NewFile &file, const QString &name, const QString &aside) = 0;
    // The new file has its name: the platform lets go of it.
    virtual void release(NewFile &file) = 0;

    // Two names exchange their files in one step; Unsupported where the system has
    // no such step.
    virtual Result exchange(const QString &first, const QString &second) = 0;
    // A name moves to another, over what stands there only when `replace`.
    virtual Result move(const QString &from, const QString &to, bool replace) = 0;
    // A name goes, and its file with it when it has no other name.
    virtual Result remove(const QString &name) = 0;
    // The names as they now stand, on disk.
    virtual Result flushNames() = 0;

    // A run's record, written to at its end: made new under `name` (Taken when
    // something stands there), or one that is there opened again.
    virtual Result openRecord(const QString &name, bool create) = 0;
    virtual Result appendRecord(const QByteArray &bytes) = 0;
    // What was written to the record so far, on disk.
    virtual Result flushRecord() = 0;
    virtual void closeRecord() = 0;
    // The names in the folder that start with `prefix` and end with `suffix`.
    virtual QStringList names(const QString &prefix, const QString &suffix) const = 0;
    // The bytes of a file of this user, at most `limit` of them; Failed for anything
    // else (a link, another user's file, a larger one).
    virtual Result readOwn(const QString &name, qsizetype limit, QByteArray &bytes) const = 0;
};

// The folder of a run; lets go of what the run holds when destroyed, and removes
// nothing.
std::unique_ptr<Folder> folderFor(const QString &folder, const Options &options);

// This process.
Process currentProcess();
// Whether a process a record names is gone: on this machine, and no longer running
// (or another process now has its number). A process of another machine is never
// taken for gone.
bool hasEnded(const Process &process);

} // namespace WholeFile::Platform
