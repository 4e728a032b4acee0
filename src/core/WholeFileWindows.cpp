#include "core/WholeFilePlatform.h"

#ifdef Q_OS_WIN

#include "core/SystemReason.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace WholeFile::Platform {

namespace {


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
class WindowsFolder final : public Folder
{
public:
    WindowsFolder(const QString &folder, const QList<File> &files)
        : m_folder(folder)
        , m_files(files)
        , m_fresh(size_t(files.size()))
    { }

    ~WindowsFolder() override
    {
        for (const Fresh &fresh : m_fresh) {
            if (!fresh.temporary.empty())
                DeleteFileW(fresh.temporary.c_str());
        }
    }

    WindowsFolder(const WindowsFolder &) = delete;
    WindowsFolder &operator=(const WindowsFolder &) = delete;

    QString open() override
    {
        const DWORD attributes = GetFileAttributesW(native(m_folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return SystemReason::fromWindows(GetLastError());
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return SystemReason::fromErrno(ENOTDIR);
        return {};
    }

    QString check(qsizetype index) const override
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

    QString write(qsizetype index) override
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
        return {};
    }

    QString replace(qsizetype index) override
    {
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
        return {};
    }

    QString restore(qsizetype index) override
    {
        Fresh &fresh = m_fresh[size_t(index)];
        const std::wstring name = target(index);
        const bool back = retried([&] {
            return fresh.backup.empty()
                ? DeleteFileW(name.c_str())
                : MoveFileExW(fresh.backup.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        });
        if (!back)
            return SystemReason::fromWindows(GetLastError());
        fresh.backup.clear();
        return {};
    }

    void discardOld(qsizetype index) override
    {
        Fresh &fresh = m_fresh[size_t(index)];
        if (!fresh.backup.empty())
            DeleteFileW(fresh.backup.c_str());
        fresh.backup.clear();
    }

    // Each move was written through.
    void flushNames() override { }

private:
    struct Fresh
    {
        std::wstring temporary; // while the file has not taken its name
        std::wstring backup; // where the old file stands while the run lasts
    };

    std::wstring target(qsizetype index) const { return native(QDir(m_folder).filePath(m_files.at(index).name)); }
    std::wstring temporary(qsizetype index) const
    {
        return native(QDir(m_folder).filePath(newTemporaryName(m_files.at(index).name)));
    }
    QString m_folder;
    const QList<File> &m_files;
    std::vector<Fresh> m_fresh;
};

} // namespace

std::unique_ptr<Folder> folderFor(const QString &folder, const QList<File> &files, const Options &)
{
    return std::make_unique<WindowsFolder>(folder, files);
}

} // namespace WholeFile::Platform

#endif
