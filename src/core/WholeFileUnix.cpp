#include "core/WholeFilePlatform.h"

#ifdef Q_OS_UNIX

#include "core/SystemReason.h"

#include <QFile>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace WholeFile::Platform {

namespace {

// Descriptors kept aside for the run's new files, besides those the program and the
// run's other steps use.
constexpr rlim_t DescriptorReserve = 64;

Result done()
{
    return {};
}

// The answer of a call that failed with errno `error`.
Result failed(int error)
{
    switch (error) {
    case ENOENT:
        return {Result::Kind::Missing, SystemReason::fromErrno(error)};
    case EEXIST:
        return {Result::Kind::Taken, SystemReason::fromErrno(error)};
    default:
        return {Result::Kind::Failed, SystemReason::fromErrno(error)};
    }
}

Result unsupported()
{
    return {Result::Kind::Unsupported, {}};
}

// Whether a call's errno says the file system or the kernel has no such call.
bool notOffered(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

FileId idOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// Writes all the bytes. Returns errno, 0 on success.
int writeAll(int descriptor, const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return ENOSPC;
        written += count;
    }
    return 0;
}

// The path under which a file open without a name can be linked into a folder.
QByteArray unnamedPath(qintptr descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

// Puts a file's bytes on disk, through a descriptor open for writing. Returns errno,
// 0 on success.
int syncFile(int descriptor)
{
    int result = 0;
    do
        result = ::fsync(descriptor);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// A folder on Unix, through its descriptor. A file is written without a name
// (O_TMPFILE) where the file system allows it, so that a run that is killed while
// it writes leaves nothing, and under its temporary name otherwise. Each new file
// is held open from its bytes to its sync, so that the files of a run go to disk
// together, as many as the descriptors allow.
class UnixFolder final : public Folder
{
public:
    UnixFolder(const QString &folder, const Options &options)
        : m_folder(folder)
    {
#ifdef O_TMPFILE
        // The unnamed file takes its name through its descriptor's entry in /proc.
        m_unnamed = !options.namedTemporaries && ::access("/proc/self/fd", X_OK) == 0;
#else
        Q_UNUSED(options);
#endif
    }

    ~UnixFolder() override
    {
        for (const int descriptor : m_unnamedOpen)
            ::close(descriptor);
        closeRecord();
        if (m_folderDescriptor >= 0)
            ::close(m_folderDescriptor);
        if (m_limitRaised)
            ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }

    UnixFolder(const UnixFolder &) = delete;
    UnixFolder &operator=(const UnixFolder &) = delete;

    Result open() override
    {
        const QByteArray path = QFile::encodeName(m_folder);
        m_folderDescriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
        // A folder that may be written but not listed.
        if (m_folderDescriptor < 0 && errno == EACCES)
            m_folderDescriptor = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
        if (m_folderDescriptor < 0 || ::fstat(m_folderDescriptor, &m_folderStatus) != 0)
            return {Result::Kind::Failed, SystemReason::fromErrno(errno)};
        // Files are made and names replaced there (a read-only file system says so here).
        if (::faccessat(m_folderDescriptor, ".", W_OK | X_OK, AT_EACCESS) != 0)
            return {Result::Kind::Failed, SystemReason::fromErrno(errno)};
        return done();
    }

    Result look(const QString &name, Entry &entry) const override
    {
        entry = {};
        struct stat status;
        if (::fstatat(m_folderDescriptor, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? done() : failed(errno);
        entry.id = idOf(status);
        entry.kind = S_ISREG(status.st_mode) ? Entry::Kind::File
            : S_ISLNK(status.st_mode)        ? Entry::Kind::Link
            : S_ISDIR(status.st_mode)        ? Entry::Kind::Folder
                                             : Entry::Kind::Other;
        // A folder with the sticky bit (/tmp, a shared folder) lets a user replace
        // only his own files, unless the folder is his.
        entry.othersInSharedFolder = (m_folderStatus.st_mode & S_ISVTX) && m_user != 0 && status.st_uid != m_user
            && m_folderStatus.st_uid != m_user;
        return done();
    }

    Result create(NewFile &file) override
    {
        int descriptor = -1;
#ifdef O_TMPFILE
        if (m_unnamed && withinBudget(1)) {
            descriptor = ::openat(m_folderDescriptor, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (descriptor >= 0) {
                m_unnamedOpen.insert(descriptor);
            } else if (errno == EMFILE || errno == ENFILE) {
                m_budget = rlim_t(m_unnamedOpen.size()) + rlim_t(m_namedOpen.load());
            } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
                m_unnamed = false; // a file system without unnamed files
            } else {
                return failed(errno);
            }
        }
#endif
        if (descriptor < 0) {
            descriptor = ::openat(m_folderDescriptor, QFile::encodeName(file.temporary).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (descriptor < 0)
                return failed(errno);
            file.named = true;
            ++m_namedOpen;
        }
        file.handle = descriptor;
        struct stat status;
        if (::fstat(descriptor, &status) != 0)
            return failed(errno);
        file.id = idOf(status);
        return done();
    }

    Result fill(NewFile &file, const QByteArray &bytes) override
    {
        const int descriptor = int(file.handle);
        int error = writeAll(descriptor, bytes);
#ifdef SYNC_FILE_RANGE_WRITE
        // The bytes start for the disk now, while the run writes the next files; the
        // sync then waits for less. Only a hint: the sync tells what failed.
        if (error == 0)
            ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        // A named file that the descriptors cannot hold until the sync goes to disk
        // now, as does any file that failed (and is then let go of).
        if (file.named && (error != 0 || !withinBudget(0))) {
            if (error == 0)
                error = syncFile(descriptor);
            if (closeNamed(file) != 0 && error == 0)
                error = errno;
        }
        return error == 0 ? done() : failed(error);
    }

    Result sync(NewFile &file) override
    {
        if (file.handle < 0)
            return done(); // on disk already
        int error = syncFile(int(file.handle));
        // A named file is let go of; one without a name is held until it has one.
        if (file.named && closeNamed(file) != 0 && error == 0)
            error = errno;
        return error == 0 ? done() : failed(error);
    }

    Result name(NewFile &file) override
    {
        if (file.named)
            return done();
        if (::linkat(AT_FDCWD, unnamedPath(file.handle).constData(), m_folderDescriptor,
                QFile::encodeName(file.temporary).constData(), AT_SYMLINK_FOLLOW)
            != 0)
            return failed(errno);
        file.named = true;
        return done();
    }

    Result place(NewFile &file, const QString &name) override
    {
        if (!file.named) {
            if (::linkat(AT_FDCWD, unnamedPath(file.handle).constData(), m_folderDescriptor,
                    QFile::encodeName(name).constData(), AT_SYMLINK_FOLLOW)
                != 0)
                return failed(errno);
            return done();
        }
        Result moved = move(file.temporary, name, false);
        if (moved.done())
            file.named = false;
        return moved;
    }

    Result replaceKeeping(NewFile &file, const QString &name, const QString &aside) override
    {
        const QByteArray named = QFile::encodeName(name);
        const QByteArray kept = QFile::encodeName(aside);
        const QByteArray temporary = QFile::encodeName(file.temporary);
        // A second link keeps the old file aside while the name still has it; where
        // links cannot be made, the old file moves aside first.
        const bool linked
            = ::linkat(m_folderDescriptor, named.constData(), m_folderDescriptor, kept.constData(), 0) == 0;
        if (!linked) {
            if (errno == ENOENT || errno == EEXIST)
                return failed(errno);
            if (Result moved = move(name, aside, false); !moved.done())
                return moved;
        }
        if (::renameat(m_folderDescriptor, temporary.constData(), m_folderDescriptor, named.constData()) != 0) {
            const int error = errno;
            if (linked)
                ::unlinkat(m_folderDescriptor, kept.constData(), 0);
            else
                move(aside, name, false);
            return failed(error);
        }
        file.named = false;
        return done();
    }

    void release(NewFile &file) override
    {
        if (file.handle < 0)
            return;
        if (m_unnamedOpen.erase(int(file.handle)) == 0)
            --m_namedOpen;
        ::close(int(file.handle));
        file.handle = -1;
    }

    Result exchange(const QString &first, const QString &second) override
    {
#ifdef RENAME_EXCHANGE
        if (::renameat2(m_folderDescriptor, QFile::encodeName(first).constData(), m_folderDescriptor,
                QFile::encodeName(second).constData(), RENAME_EXCHANGE)
            == 0)
            return done();
        return notOffered(errno) ? unsupported() : failed(errno);
#else
        Q_UNUSED(first);
        Q_UNUSED(second);
        return unsupported();
#endif
    }

    Result move(const QString &from, const QString &to, bool replace) override
    {
        const QByteArray source = QFile::encodeName(from);
        const QByteArray target = QFile::encodeName(to);
        if (replace) {
            if (::renameat(m_folderDescriptor, source.constData(), m_folderDescriptor, target.constData()) != 0)
                return failed(errno);
            return done();
        }
#ifdef RENAME_NOREPLACE
        if (::renameat2(
                m_folderDescriptor, source.constData(), m_folderDescriptor, target.constData(), RENAME_NOREPLACE)
            == 0)
            return done();
        if (!notOffered(errno))
            return failed(errno);
#endif
        // A link under the new name, which is never made over another, and the old
        // name removed; where links cannot be made, a look and a rename.
        if (::linkat(m_folderDescriptor, source.constData(), m_folderDescriptor, target.constData(), 0) == 0) {
            ::unlinkat(m_folderDescriptor, source.constData(), 0);
            return done();
        }
        if (errno == EEXIST || errno == ENOENT)
            return failed(errno);
        struct stat status;
        if (::fstatat(m_folderDescriptor, target.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return failed(EEXIST);
        if (::renameat(m_folderDescriptor, source.constData(), m_folderDescriptor, target.constData()) != 0)
            return failed(errno);
        return done();
    }

    Result remove(const QString &name) override
    {
        if (::unlinkat(m_folderDescriptor, QFile::encodeName(name).constData(), 0) != 0)
            return failed(errno);
        return done();
    }

    Result flushNames() override
    {
        if (::fsync(m_folderDescriptor) != 0 && errno != EINVAL && errno != EBADF)
            return failed(errno);
        return done();
    }

    Result openRecord(const QString &name, bool create) override
    {
        closeRecord();
        m_record = ::openat(m_folderDescriptor, QFile::encodeName(name).constData(),
            O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0600);
        return m_record >= 0 ? done() : failed(errno);
    }

    Result appendRecord(const QByteArray &bytes) override
    {
        const int error = writeAll(m_record, bytes);
        return error == 0 ? done() : failed(error);
    }

    Result flushRecord() override
    {
        return ::fsync(m_record) == 0 ? done() : failed(errno);
    }

    void closeRecord() override
    {
        if (m_record >= 0)
            ::close(m_record);
        m_record = -1;
    }

    QStringList names(const QString &prefix, const QString &suffix) const override
    {
        QStringList found;
        const int descriptor = ::openat(m_folderDescriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return found; // a folder that may be written but not listed
        DIR *entries = ::fdopendir(descriptor);
        if (!entries) {
            ::close(descriptor);
            return found;
        }
        const QByteArray start = QFile::encodeName(prefix);
        const QByteArray end = QFile::encodeName(suffix);
        while (const dirent *entry = ::readdir(entries)) {
            const QByteArrayView name(entry->d_name);
            if (name.startsWith(start) && name.endsWith(end))
                found << QFile::decodeName(name.toByteArray());
        }
        ::closedir(entries);
        return found;
    }

    Result readOwn(const QString &name, qsizetype limit, QByteArray &bytes) const override
    {
        const int descriptor = ::openat(
            m_folderDescriptor, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return failed(errno);
        struct stat status;
        Result result = done();
        if (::fstat(descriptor, &status) != 0)
            result = failed(errno);
        else if (!S_ISREG(status.st_mode) || (m_user != 0 && status.st_uid != m_user) || status.st_size > limit)
            result = failed(EPERM);
        bytes.resize(result.done() ? qsizetype(status.st_size) : 0);
        for (qsizetype size = 0; result.done() && size < bytes.size();) {
            const ssize_t count = ::read(descriptor, bytes.data() + size, size_t(bytes.size() - size));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                result = failed(errno);
            if (count <= 0) {
                bytes.resize(size);
                break;
            }
            size += count;
        }
        ::close(descriptor);
        return result;
    }

private:
    // Lets go of a named file that the run held. Returns the result of close().
    int closeNamed(NewFile &file)
    {
        const int closed = ::close(int(file.handle));
        file.handle = -1;
        --m_namedOpen;
        return closed;
    }

    // Whether the descriptors of the new files, with `adding` more, stay within the
    // budget. Each file without a name holds one until it takes its name, and a named
    // one until its sync; a run of many files asks for as many as the hard limit
    // allows once it needs more than it has.
    bool withinBudget(rlim_t adding)
    {
        const auto budgetOf = [](rlim_t limit) { return limit > DescriptorReserve ? limit - DescriptorReserve : 0; };
        if (!m_budgetSet) {
            m_budgetSet = true;
            if (::getrlimit(RLIMIT_NOFILE, &m_limit) == 0)
                m_budget = m_limit.rlim_cur == RLIM_INFINITY ? RLIM_INFINITY : budgetOf(m_limit.rlim_cur);
        }
        const rlim_t held = rlim_t(m_unnamedOpen.size()) + rlim_t(m_namedOpen.load()) + adding;
        if (held > m_budget && !m_raiseTried && m_limit.rlim_max > m_limit.rlim_cur) {
            m_raiseTried = true;
            rlimit raised = m_limit;
            raised.rlim_cur = m_limit.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
                m_limitRaised = true;
                m_budget = raised.rlim_cur == RLIM_INFINITY ? RLIM_INFINITY : budgetOf(raised.rlim_cur);
            }
        }
        return held <= m_budget;
    }

    QString m_folder;
    const uid_t m_user = ::geteuid();
    int m_folderDescriptor = -1;
    struct stat m_folderStatus = {};
    int m_record = -1;
    bool m_unnamed = false;
    std::set<int> m_unnamedOpen;
    // Named files held, which threads that sync let go of.
    std::atomic<qsizetype> m_namedOpen = 0;
    bool m_budgetSet = false;
    rlim_t m_budget = 0;
    rlimit m_limit = {};
    bool m_raiseTried = false;
    bool m_limitRaised = false;
};

// A line of a file in /proc, or nothing.
QByteArray firstLine(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine().trimmed();
}

// The state and the start of a process from /proc/<id>/stat: "id (name) state ...",
// the start the 22nd field, counted from the name's closing parenthesis on.
bool processStat(qint64 id, char &state, QByteArray &start)
{
    const QByteArray stat = firstLine(("/proc/" + QByteArray::number(id) + "/stat").constData());
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return false;
    state = fields.at(0).isEmpty() ? '\0' : fields.at(0).at(0);
    start = fields.at(19);
    return true;
}

QString machine()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

} // namespace

std::unique_ptr<Folder> folderFor(const QString &folder, const Options &options)
{
    return std::make_unique<UnixFolder>(folder, options);
}

Process currentProcess()
{
    Process process{machine(), QString::fromLatin1(firstLine("/proc/sys/kernel/random/boot_id")), ::getpid(), {}};
    char state = 0;
    QByteArray start;
    if (processStat(process.id, state, start))
        process.start = QString::fromLatin1(start);
    return process;
}

bool hasEnded(const Process &process)
{
    if (process.machine != machine() || process.id <= 0)
        return false;
    const QString boot = QString::fromLatin1(firstLine("/proc/sys/kernel/random/boot_id"));
    if (process.boot.isEmpty() || boot.isEmpty()) // a system without /proc
        return ::kill(pid_t(process.id), 0) != 0 && errno == ESRCH;
    if (process.boot != boot)
        return true;
    char state = 0;
    QByteArray start;
    // A zombie has ended; only its parent has not looked yet.
    return !processStat(process.id, state, start) || state == 'Z' || state == 'X'
        || QString::fromLatin1(start) != process.start;
}

} // namespace WholeFile::Platform

#endif
