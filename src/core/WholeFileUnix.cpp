#include "core/WholeFilePlatform.h"

#ifdef Q_OS_UNIX

#include "core/SystemReason.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace WholeFile::Platform {

namespace {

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
class UnixFolder final : public Folder
{
public:
    UnixFolder(const QString &folder, const QList<File> &files, const Options &options)
        : m_folder(folder)
        , m_files(files)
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

    ~UnixFolder() override
    {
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

    UnixFolder(const UnixFolder &) = delete;
    UnixFolder &operator=(const UnixFolder &) = delete;

    QString open() override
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

    QString check(qsizetype index) const override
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

    QString write(qsizetype index) override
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
        return {};
    }

    QString replace(qsizetype index) override
    {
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
        if (fresh.descriptor >= 0) {
            ::close(fresh.descriptor);
            fresh.descriptor = -1;
            --m_unnamedOpen;
        }
        return {};
    }

    QString restore(qsizetype index) override;

    void discardOld(qsizetype index) override
    {
        const Prior &prior = m_fresh[size_t(index)].prior;
        if (prior.kind == Prior::Aside)
            ::unlinkat(m_folderDescriptor, prior.aside.constData(), 0);
    }

    void flushNames() override
    {
        if (m_folderDescriptor >= 0)
            ::fsync(m_folderDescriptor);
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
        Prior prior;
    };

    QByteArray encoded(qsizetype index) const
    {
        return QFile::encodeName(m_files.at(index).name);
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
    std::vector<Fresh> m_fresh;
    int m_folderDescriptor = -1;
    struct stat m_folderStatus = {};
    bool m_unnamed = false;
    rlim_t m_unnamedBudget = 0;
    rlim_t m_unnamedOpen = 0;
    rlimit m_limit = {};
    bool m_limitRaised = false;
};

QString UnixFolder::restore(qsizetype index)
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

} // namespace

std::unique_ptr<Folder> folderFor(const QString &folder, const QList<File> &files, const Options &options)
{
    return std::make_unique<UnixFolder>(folder, files, options);
}

} // namespace WholeFile::Platform

#endif
