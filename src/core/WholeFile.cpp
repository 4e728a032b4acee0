#include "core/WholeFile.h"

#include "core/Errors.h"
#include "core/SystemReason.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace WholeFile {

QString temporaryName(const QString &name, quint64 number)
{
    const QString tail = u'.' + u"%1"_s.arg(number, 13, 36, QChar(u'0')) + u".tmp"_s;
    QString kept = name;
    // A name takes at most 255 bytes in a folder.
    while (kept.size() > 1 && QFile::encodeName(u'.' + kept + tail).size() > 255)
        kept.chop(kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    return u'.' + kept + tail;
}

bool isTemporaryName(const QString &fileName)
{
    // The number is a 64-bit one in base 36: 13 digits from 0 to 3w5e11264sgsf, which
    // no word spells. Earlier versions wrote it without leading zeros, and 10 to 12
    // digits with both figures and letters are taken as theirs (a word has no
    // figures); shorter ones are too rare to look for.
    static const QRegularExpression pattern(
        u"^\\..+\\.([0-9a-z]{10,13})\\.tmp$"_s, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    const QString number = match.captured(1);
    bool fits = false;
    number.toULongLong(&fits, 36);
    const auto figure = [](QChar c) { return c.isDigit(); };
    return fits
        && (number.size() == 13
            || (std::any_of(number.cbegin(), number.cend(), figure)
                && !std::all_of(number.cbegin(), number.cend(), figure)));
}

namespace {

// A name that a failed run could not put back as it was, and why.
struct Unrestored
{
    QString name;
    QString reason;
};

QString newTemporaryName(const QString &name)
{
    return temporaryName(name, QRandomGenerator::global()->generate64());
}

// The temporary files of runs that were stopped before they could remove them (the
// program killed, the machine turned off), once they are a day old: regular files
// of the temporary pattern only, and only those that this user may remove.
void removeLeftovers(const QString &folder)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-LeftoverAgeSeconds);
    QDirIterator entries(folder, {u".*.tmp"_s}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (isTemporaryName(entry.fileName()) && entry.isFile() && !entry.isSymLink() && entry.lastModified() < before)
            QFile::remove(entry.filePath());
    }
}

#ifdef Q_OS_WIN

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Antivirus and indexing programs open a new file for a moment after it is written;
// a move, replacement or removal that meets one is tried again for half a second.
// The errors retried are those after which both names are as they were.
template <typename Call> bool retried(Call call)
{
    for (int attempt = 1;; ++attempt) {
        if (call() != FALSE)
            return true;
        const DWORD error = GetLastError();
        if (attempt == 10
            || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED
                && error != ERROR_UNABLE_TO_REMOVE_REPLACED))
            return false;
        Sleep(50);
    }
}

// A run on Windows: each file is written under a temporary name beside its own and
// takes its name by MoveFileExW where the name is free, by ReplaceFileW where a file
// stands there, which keeps that file under a backup name until the run ends: a
// failure moves each backup back, and a name that was free is freed again.
class Run
{
public:
    Run(const QString &folder, const QList<File> &files, const Options &options)
        : m_folder(folder.isEmpty() ? u"."_s : folder)
        , m_files(files)
        , m_options(options)
        , m_fresh(size_t(files.size()))
    { }

    ~Run()
    {
        if (!m_done)
            putBack();
        for (const Fresh &fresh : m_fresh) {
            if (!fresh.temporary.empty())
                DeleteFileW(fresh.temporary.c_str());
        }
    }

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    QString openFolder()
    {
        const DWORD attributes = GetFileAttributesW(native(m_folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return SystemReason::fromWindows(GetLastError());
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return SystemReason::fromErrno(ENOTDIR);
        return {};
    }

    QString check(qsizetype index) const
    {
        const DWORD attributes = GetFileAttributesW(target(index).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            return missing(error) ? QString() : SystemReason::fromWindows(error);
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return SystemReason::fromErrno(EISDIR);
        return {};
    }

    QString writeFile(qsizetype index)
    {
        Fresh &fresh = m_fresh[size_t(index)];
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
            fresh.temporary = temporary(index);
            file = CreateFileW(
                fresh.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                const DWORD error = GetLastError();
                fresh.temporary.clear();
                if (error != ERROR_FILE_EXISTS || attempt == 100)
                    return SystemReason::fromWindows(error);
            }
        }
        const QByteArray &bytes = m_files.at(index).bytes;
        DWORD error = ERROR_SUCCESS;
        for (qsizetype written = 0; written < bytes.size() && error == ERROR_SUCCESS;) {
            const DWORD count = DWORD(std::min<qsizetype>(bytes.size() - written, qsizetype(1) << 30));
            DWORD done = 0;
            if (!WriteFile(file, bytes.constData() + written, count, &done, nullptr))
                error = GetLastError();
            else if (done == 0)
                error = ERROR_DISK_FULL;
            written += qsizetype(done);
        }
        if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
            error = GetLastError();
        if (!CloseHandle(file) && error == ERROR_SUCCESS)
            error = GetLastError();
        if (error != ERROR_SUCCESS)
            return SystemReason::fromWindows(error);
        between(Step::Written, index);
        return {};
    }

    QString replace(qsizetype index)
    {
        between(Step::Replacing, index);
        Fresh &fresh = m_fresh[size_t(index)];
        const std::wstring name = target(index);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            if (!missing(error))
                return SystemReason::fromWindows(error);
            // Without MOVEFILE_REPLACE_EXISTING: a file that came meanwhile stays.
            if (!retried([&] { return MoveFileExW(fresh.temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH); }))
                return SystemReason::fromWindows(GetLastError());
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return SystemReason::fromErrno(EISDIR);
        } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link is moved aside itself, never followed.
            fresh.backup = temporary(index);
            if (!retried([&] { return MoveFileExW(name.c_str(), fresh.backup.c_str(), MOVEFILE_WRITE_THROUGH); })) {
                const DWORD error = GetLastError();
                fresh.backup.clear();
                return SystemReason::fromWindows(error);
            }
            if (!MoveFileExW(fresh.temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
                const DWORD error = GetLastError();
                MoveFileExW(fresh.backup.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
                fresh.backup.clear();
                return SystemReason::fromWindows(error);
            }
        } else {
            fresh.backup = temporary(index);
            if (!retried([&] {
                    return ReplaceFileW(name.c_str(), fresh.temporary.c_str(), fresh.backup.c_str(),
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
                })) {
                const DWORD error = GetLastError();
                // Where the replacement stopped half-way the old file is under the
                // backup name only (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2).
                if (!exists(name) && exists(fresh.backup))
                    MoveFileExW(fresh.backup.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
                if (!exists(fresh.temporary))
                    fresh.temporary.clear();
                fresh.backup.clear();
                return SystemReason::fromWindows(error);
            }
        }
        fresh.temporary.clear();
        fresh.placed = true;
        between(Step::Replaced, index);
        return {};
    }

    // Puts every name replaced so far back as it was, the last first.
    QList<Unrestored> putBack()
    {
        m_done = true;
        QList<Unrestored> unrestored;
        for (qsizetype index = qsizetype(m_fresh.size()) - 1; index >= 0; --index) {
            Fresh &fresh = m_fresh[size_t(index)];
            if (!fresh.placed)
                continue;
            const std::wstring name = target(index);
            const bool back = retried([&] {
                return fresh.backup.empty() ? DeleteFileW(name.c_str())
                                            : MoveFileExW(fresh.backup.c_str(), name.c_str(),
                                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            });
            if (back)
                fresh.backup.clear();
            else
                unrestored << Unrestored{m_files.at(index).name, SystemReason::fromWindows(GetLastError())};
            fresh.placed = false;
        }
        return unrestored;
    }

    // The run is whole: the old files go.
    void keep()
    {
        m_done = true;
        for (Fresh &fresh : m_fresh) {
            if (!fresh.backup.empty())
                DeleteFileW(fresh.backup.c_str());
            fresh.placed = false;
        }
    }

private:
    struct Fresh
    {
        std::wstring temporary; // while the file has not taken its name
        std::wstring backup; // where the old file stands while the run lasts
        bool placed = false;
    };

    std::wstring target(qsizetype index) const { return native(QDir(m_folder).filePath(m_files.at(index).name)); }
    std::wstring temporary(qsizetype index) const
    {
        return native(QDir(m_folder).filePath(newTemporaryName(m_files.at(index).name)));
    }
    void between(Step step, qsizetype index) const
    {
        if (m_options.between)
            m_options.between(step, index);
    }

    QString m_folder;
    const QList<File> &m_files;
    const Options &m_options;
    std::vector<Fresh> m_fresh;
    bool m_done = false;
};

#else // Unix

// Descriptors kept aside for the files without a name, besides those the program
// and the run's other steps use.
constexpr rlim_t DescriptorReserve = 64;
// An old file larger than this is kept aside under a temporary name, not in memory.
constexpr off_t KeptInMemory = 64 * 1024 * 1024;

QString reasonOf(int error)
{
    return SystemReason::fromErrno(error);
}

QString notAFile()
{
    return u"esse nome é de algo que não é um arquivo comum"_s;
}

QString othersFile()
{
    return u"o arquivo que tem esse nome é de outro usuário, e a pasta só deixa cada usuário substituir os "
           u"próprios arquivos"_s;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes all the bytes, then makes sure they are on disk. Returns errno, 0 on success.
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
    return ::fsync(descriptor) == 0 ? 0 : errno;
}

// A run on Unix, through the folder's descriptor. Each file is written without a
// name (O_TMPFILE) where the file system allows it, so a run that is killed leaves
// nothing, and under a temporary name otherwise; it takes its name by a link where
// the name is free, by a rename over what stands there otherwise. What it replaces is
// kept: an old file of this user in memory (bytes, mode, times), a link as its target
// text; a file that could not come back so (another user's, one with other links, one
// this user cannot read) stays under a temporary name, exchanged with the new file in
// one step, until the run ends.
class Run
{
public:
    Run(const QString &folder, const QList<File> &files, const Options &options)
        : m_folder(folder.isEmpty() ? u"."_s : folder)
        , m_files(files)
        , m_options(options)
        , m_fresh(size_t(files.size()))
    {
#ifdef O_TMPFILE
        // The unnamed file takes its name through its descriptor's entry in /proc.
        m_unnamed = !options.namedTemporaries && ::access("/proc/self/fd", X_OK) == 0;
#endif
        // Each file without a name holds a descriptor until it takes its name; a run
        // of many files asks for as many as the hard limit allows.
        if (m_unnamed && ::getrlimit(RLIMIT_NOFILE, &m_limit) == 0) {
            rlim_t available = m_limit.rlim_cur;
            const rlim_t wanted = rlim_t(files.size()) + DescriptorReserve;
            if (m_limit.rlim_cur != RLIM_INFINITY && m_limit.rlim_cur < wanted) {
                rlimit raised = m_limit;
                raised.rlim_cur = m_limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, m_limit.rlim_max);
                if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
                    m_limitRaised = true;
                    available = raised.rlim_cur;
                }
            }
            m_unnamedBudget = available > DescriptorReserve ? available - DescriptorReserve : 0;
        }
    }

    ~Run()
    {
        if (!m_done)
            putBack();
        for (const Fresh &fresh : m_fresh) {
            if (fresh.descriptor >= 0)
                ::close(fresh.descriptor);
            if (!fresh.temporary.isEmpty())
                ::unlinkat(m_folderDescriptor, fresh.temporary.constData(), 0);
        }
        if (m_folderDescriptor >= 0)
            ::close(m_folderDescriptor);
        if (m_limitRaised)
            ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    QString openFolder()
    {
        const QByteArray path = QFile::encodeName(m_folder);
        m_folderDescriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
        // A folder that may be written but not listed.
        if (m_folderDescriptor < 0 && errno == EACCES)
            m_folderDescriptor = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
        if (m_folderDescriptor < 0 || ::fstat(m_folderDescriptor, &m_folderStatus) != 0)
            return reasonOf(errno);
        // Files are made and names replaced there (a read-only file system says so here).
        if (::faccessat(m_folderDescriptor, ".", W_OK | X_OK, AT_EACCESS) != 0)
            return reasonOf(errno);
        return {};
    }

    QString check(qsizetype index) const
    {
        struct stat status;
        if (::fstatat(m_folderDescriptor, encoded(index).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? QString() : reasonOf(errno);
        if (S_ISDIR(status.st_mode))
            return reasonOf(EISDIR);
        if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
            return notAFile();
        // A folder with the sticky bit (/tmp, a shared folder) lets a user replace
        // only his own files, unless the folder is his.
        const uid_t user = ::geteuid();
        if ((m_folderStatus.st_mode & S_ISVTX) && user != 0 && status.st_uid != user && m_folderStatus.st_uid != user)
            return othersFile();
        return {};
    }

    QString writeFile(qsizetype index)
    {
        Fresh &fresh = m_fresh[size_t(index)];
        int descriptor = -1;
#ifdef O_TMPFILE
        if (m_unnamed && m_unnamedOpen < m_unnamedBudget) {
            descriptor = ::openat(m_folderDescriptor, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (descriptor >= 0) {
                ++m_unnamedOpen;
            } else if (errno == EMFILE || errno == ENFILE) {
                m_unnamedBudget = m_unnamedOpen;
            } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
                m_unnamed = false; // a file system without unnamed files
            } else {
                return reasonOf(errno);
            }
        }
#endif
        if (descriptor < 0) {
            if (const int error = createNamed(index, descriptor, fresh.temporary))
                return reasonOf(error);
        }
        fresh.descriptor = descriptor;
        if (const int error = writeAll(descriptor, m_files.at(index).bytes))
            return reasonOf(error);
        if (::fstat(descriptor, &fresh.status) != 0)
            return reasonOf(errno);
        if (!fresh.temporary.isEmpty()) {
            fresh.descriptor = -1;
            if (::close(descriptor) != 0)
                return reasonOf(errno);
        }
        between(Step::Written, index);
        return {};
    }

    QString replace(qsizetype index)
    {
        between(Step::Replacing, index);
        Fresh &fresh = m_fresh[size_t(index)];
        const QByteArray name = encoded(index);
        Prior prior;
        struct stat status;
        QString reason;
        if (::fstatat(m_folderDescriptor, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return reasonOf(errno);
            reason = takeFreeName(index);
        } else if (S_ISDIR(status.st_mode)) {
            return reasonOf(EISDIR);
        } else if (S_ISLNK(status.st_mode)) {
            prior.kind = Prior::Link;
            if (!readLink(name, status, prior.bytes))
                return reasonOf(errno);
            reason = takeName(index);
        } else if (!S_ISREG(status.st_mode)) {
            return notAFile();
        } else if (keepInMemory(name, status, prior)) {
            reason = takeName(index);
        } else {
            prior.kind = Prior::Aside;
            reason = exchange(index, prior.aside);
        }
        if (!reason.isEmpty())
            return reason;
        fresh.prior = std::move(prior);
        fresh.placed = true;
        if (fresh.descriptor >= 0) {
            ::close(fresh.descriptor);
            fresh.descriptor = -1;
            --m_unnamedOpen;
        }
        between(Step::Replaced, index);
        return {};
    }

    // Puts every name replaced so far back as it was, the last first.
    QList<Unrestored> putBack()
    {
        m_done = true;
        QList<Unrestored> unrestored;
        for (qsizetype index = qsizetype(m_fresh.size()) - 1; index >= 0; --index) {
            Fresh &fresh = m_fresh[size_t(index)];
            if (!fresh.placed)
                continue;
            fresh.placed = false;
            if (const QString reason = restore(index); !reason.isEmpty())
                unrestored << Unrestored{m_files.at(index).name, reason};
        }
        if (m_folderDescriptor >= 0)
            ::fsync(m_folderDescriptor);
        return unrestored;
    }

    // The run is whole: the old files go.
    void keep()
    {
        m_done = true;
        for (Fresh &fresh : m_fresh) {
            if (fresh.placed && fresh.prior.kind == Prior::Aside)
                ::unlinkat(m_folderDescriptor, fresh.prior.aside.constData(), 0);
            fresh.placed = false;
        }
        ::fsync(m_folderDescriptor); // the names, on disk with the files
    }

private:
    // What stood under a name before the run replaced it.
    struct Prior
    {
        enum Kind { Free, Kept, Link, Aside } kind = Free;
        QByteArray bytes; // a kept file's bytes, a link's target
        struct stat status = {}; // a kept file's mode, owner and times
        QByteArray aside; // the temporary name of an old file exchanged with the new one
    };

    struct Fresh
    {
        int descriptor = -1; // while the file has no name
        QByteArray temporary; // while the file has a temporary name
        struct stat status = {};
        bool placed = false;
        Prior prior;
    };

    QByteArray encoded(qsizetype index) const
    {
        return QFile::encodeName(m_files.at(index).name);
    }

    void between(Step step, qsizetype index) const
    {
        if (m_options.between)
            m_options.between(step, index);
    }

    // Makes something under a fresh temporary name of the file `index`, `make`
    // (which returns false with errno set) tried again under another name while the
    // name is taken; returns errno, 0 on success, and leaves `temporary` empty on
    // failure.
    template <typename Make> int underTemporaryName(qsizetype index, QByteArray &temporary, Make make) const
    {
        for (int attempt = 0;; ++attempt) {
            temporary = QFile::encodeName(newTemporaryName(m_files.at(index).name));
            if (make(temporary.constData()))
                return 0;
            const int error = errno;
            temporary.clear();
            if (error != EEXIST || attempt == 100)
                return error;
        }
    }

    // A new file under a temporary name of the file `index`; returns errno, 0 on
    // success.
    int createNamed(qsizetype index, int &descriptor, QByteArray &temporary) const
    {
        return underTemporaryName(index, temporary, [&](const char *name) {
            descriptor
                = ::openat(m_folderDescriptor, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return descriptor >= 0;
        });
    }

    // The path under which a file open without a name can be linked into a folder.
    static QByteArray unnamedPath(int descriptor) { return "/proc/self/fd/" + QByteArray::number(descriptor); }

    // Gives a file without a name a temporary name; returns errno, 0 on success.
    int nameUnnamed(qsizetype index, int descriptor, QByteArray &temporary) const
    {
        const QByteArray path = unnamedPath(descriptor);
        return underTemporaryName(index, temporary, [&](const char *name) {
            return ::linkat(AT_FDCWD, path.constData(), m_folderDescriptor, name, AT_SYMLINK_FOLLOW) == 0;
        });
    }

    // The new file takes a name that nothing stands under.
    QString takeFreeName(qsizetype index)
    {
        Fresh &fresh = m_fresh[size_t(index)];
        const QByteArray name = encoded(index);
        if (fresh.descriptor >= 0) {
            const QByteArray path = unnamedPath(fresh.descriptor);
            if (::linkat(AT_FDCWD, path.constData(), m_folderDescriptor, name.constData(), AT_SYMLINK_FOLLOW) != 0)
                return reasonOf(errno);
            return {};
        }
        // A file that came under the name meanwhile is not replaced unseen.
        int renamed = -1;
#ifdef RENAME_NOREPLACE
        renamed = ::renameat2(
            m_folderDescriptor, fresh.temporary.constData(), m_folderDescriptor, name.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && errno != EINVAL && errno != ENOSYS)
            return reasonOf(errno);
#endif
        if (renamed != 0
            && ::renameat(m_folderDescriptor, fresh.temporary.constData(), m_folderDescriptor, name.constData()) != 0)
            return reasonOf(errno);
        fresh.temporary.clear();
        return {};
    }

    // The new file takes its name over what stands there, in one step.
    QString takeName(qsizetype index)
    {
        Fresh &fresh = m_fresh[size_t(index)];
        if (fresh.temporary.isEmpty()) {
            if (const int error = nameUnnamed(index, fresh.descriptor, fresh.temporary))
                return reasonOf(error);
        }
        if (::renameat(m_folderDescriptor, fresh.temporary.constData(), m_folderDescriptor, encoded(index).constData())
            != 0)
            return reasonOf(errno);
        fresh.temporary.clear();
        return {};
    }

    // The new file takes its name and the old file its temporary name, in one step
    // where the file system can, in two renames otherwise.
    QString exchange(qsizetype index, QByteArray &aside)
    {
        Fresh &fresh = m_fresh[size_t(index)];
        const QByteArray name = encoded(index);
        if (fresh.temporary.isEmpty()) {
            if (const int error = nameUnnamed(index, fresh.descriptor, fresh.temporary))
                return reasonOf(error);
        }
#ifdef RENAME_EXCHANGE
        if (::renameat2(
                m_folderDescriptor, fresh.temporary.constData(), m_folderDescriptor, name.constData(), RENAME_EXCHANGE)
            == 0) {
            aside = std::exchange(fresh.temporary, {});
            return {};
        }
        if (errno != EINVAL && errno != ENOSYS)
            return reasonOf(errno);
#endif
        aside = QFile::encodeName(newTemporaryName(m_files.at(index).name));
        if (::renameat(m_folderDescriptor, name.constData(), m_folderDescriptor, aside.constData()) != 0) {
            aside.clear();
            return reasonOf(errno);
        }
        if (::renameat(m_folderDescriptor, fresh.temporary.constData(), m_folderDescriptor, name.constData()) != 0) {
            const int error = errno;
            if (::renameat(m_folderDescriptor, aside.constData(), m_folderDescriptor, name.constData()) == 0)
                aside.clear();
            return reasonOf(error);
        }
        fresh.temporary.clear();
        return {};
    }

    // Reads a link's target text; false with errno set when it cannot.
    bool readLink(const QByteArray &name, const struct stat &status, QByteArray &target) const
    {
        for (qsizetype size = std::max<qsizetype>(qsizetype(status.st_size) + 1, 256);; size *= 2) {
            target.resize(size);
            const ssize_t length = ::readlinkat(m_folderDescriptor, name.constData(), target.data(), size_t(size));
            if (length < 0)
                return false;
            if (length < size) {
                target.resize(length);
                return true;
            }
        }
    }

    // Reads an old file of this user into memory, with what it takes to write it
    // again as it was; false where it could not come back so.
    bool keepInMemory(const QByteArray &name, const struct stat &status, Prior &prior) const
    {
        const uid_t user = ::geteuid();
        if (status.st_nlink != 1 || (user != 0 && status.st_uid != user) || status.st_size > KeptInMemory)
            return false;
        const int descriptor
            = ::openat(m_folderDescriptor, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
        qsizetype size = 0;
        bool whole = ::fstat(descriptor, &prior.status) == 0 && sameFile(prior.status, status);
        while (whole) {
            if (size == bytes.size())
                bytes.resize(size + 4096);
            const ssize_t count = ::read(descriptor, bytes.data() + size, size_t(bytes.size() - size));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                whole = count == 0;
                break;
            }
            size += count;
        }
        ::close(descriptor);
        if (!whole)
            return false;
        bytes.resize(size);
        prior.kind = Prior::Kept;
        prior.bytes = std::move(bytes);
        return true;
    }

    // Puts the name of file `index` back as it was before the run; returns the
    // system's reason on failure.
    QString restore(qsizetype index)
    {
        Fresh &fresh = m_fresh[size_t(index)];
        const Prior &prior = fresh.prior;
        const QByteArray name = encoded(index);
        switch (prior.kind) {
        case Prior::Free: {
            // Only the file this run put there goes.
            struct stat status;
            if (::fstatat(m_folderDescriptor, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && sameFile(status, fresh.status) && ::unlinkat(m_folderDescriptor, name.constData(), 0) != 0)
                return reasonOf(errno);
            return {};
        }
        case Prior::Aside:
            if (::renameat(m_folderDescriptor, prior.aside.constData(), m_folderDescriptor, name.constData()) != 0)
                return reasonOf(errno) + u"; o arquivo anterior ficou em \"%1\""_s.arg(QFile::decodeName(prior.aside));
            return {};
        case Prior::Link:
        case Prior::Kept:
            break;
        }
        QByteArray temporary;
        int error = 0;
        if (prior.kind == Prior::Link) {
            error = underTemporaryName(index, temporary, [&](const char *name) {
                return ::symlinkat(prior.bytes.constData(), m_folderDescriptor, name) == 0;
            });
            if (error != 0)
                return reasonOf(error);
        } else {
            error = rewrite(index, prior, temporary);
        }
        if (error == 0
            && ::renameat(m_folderDescriptor, temporary.constData(), m_folderDescriptor, name.constData()) != 0)
            error = errno;
        if (error != 0 && !temporary.isEmpty())
            ::unlinkat(m_folderDescriptor, temporary.constData(), 0);
        return error == 0 ? QString() : reasonOf(error);
    }

    // Writes a kept file again, its bytes, owner, mode and times, under a temporary
    // name; returns errno, 0 on success.
    int rewrite(qsizetype index, const Prior &prior, QByteArray &temporary) const
    {
        int descriptor = -1;
#ifdef O_TMPFILE
        if (m_unnamed)
            descriptor = ::openat(m_folderDescriptor, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#endif
        if (descriptor < 0) {
            if (const int error = createNamed(index, descriptor, temporary))
                return error;
        }
        const struct stat &status = prior.status;
        int error = writeAll(descriptor, prior.bytes);
        if (error == 0 && ::geteuid() == 0) {
            // Root writes other users' files; theirs they stay.
            const int owned = ::fchown(descriptor, status.st_uid, status.st_gid);
            Q_UNUSED(owned);
        }
        if (error == 0 && ::fchmod(descriptor, status.st_mode & 07777) != 0)
            error = errno;
        const timespec times[2] = {status.st_atim, status.st_mtim};
        if (error == 0 && ::futimens(descriptor, times) != 0)
            error = errno;
        if (error == 0 && temporary.isEmpty())
            error = nameUnnamed(index, descriptor, temporary);
        ::close(descriptor);
        return error;
    }

    QString m_folder;
    const QList<File> &m_files;
    const Options &m_options;
    std::vector<Fresh> m_fresh;
    int m_folderDescriptor = -1;
    struct stat m_folderStatus = {};
    bool m_unnamed = false;
    rlim_t m_unnamedBudget = 0;
    rlim_t m_unnamedOpen = 0;
    rlimit m_limit = {};
    bool m_limitRaised = false;
    bool m_done = false;
};

#endif

} // namespace

void write(const QString &folder, const QList<File> &files, const Options &options)
{
    if (files.isEmpty())
        return;
    const auto failure = [&](const QString &name, const QString &reason, const QList<Unrestored> &unrestored = {}) {
        QString message = u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": %3"_s.arg(
            name, QDir::toNativeSeparators(folder), SystemReason::sentenceEnd(reason));
        for (const Unrestored &left : unrestored)
            message += u" Não foi possível deixar \"%1\" como estava: %2"_s.arg(left.name, SystemReason::sentenceEnd(left.reason));
        return SystemError(message);
    };

    Run run(folder, files, options);
    if (const QString reason = run.openFolder(); !reason.isEmpty())
        throw failure(files.first().name, reason);
    removeLeftovers(folder.isEmpty() ? u"."_s : folder);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (const QString reason = run.check(i); !reason.isEmpty())
            throw failure(files.at(i).name, reason);
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (const QString reason = run.writeFile(i); !reason.isEmpty())
            throw failure(files.at(i).name, reason);
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (const QString reason = run.replace(i); !reason.isEmpty())
            throw failure(files.at(i).name, reason, run.putBack());
    }
    run.keep();
}

void write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    write(folder, QList<File>{{name, bytes}});
}

} // namespace WholeFile
