/*
 * Carries out the folder operations of a whole-file write with Win32 calls, and tells whether a
 * recorded process is still running. A new file passes through create, fill and sync, and then
 * place or replaceKeeping moves it to its final name; its handle travels in NewFile and has to be
 * closed by then, because it is opened without sharing. The folder is kept as a path, so methods
 * build full paths and open what they need, while the record file alone stays open between calls.
 * Win32 errors become Result values, so GetLastError has to be read before another call can change
 * it.
 */
#include "core/WholeFilePlatform.h"

#ifdef Q_OS_WIN

#include "core/SystemReason.h"

#include <QDir>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace WholeFile::Platform {

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// ERROR_PATH_NOT_FOUND counts too: it is the answer when a folder on the way to the name does not
// exist.
bool missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

Result done()
{
    return {};
}

// The answer of a call that failed with `error` (GetLastError).
Result failed(DWORD error)
{
    if (missing(error))
        return {Result::Kind::Missing, SystemReason::fromWindows(error)};
    // CreateFileW with CREATE_NEW reports a name in use as ERROR_FILE_EXISTS, a move reports it as
    // ERROR_ALREADY_EXISTS; both become Taken.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        return {Result::Kind::Taken, SystemReason::fromWindows(error)};
    return {Result::Kind::Failed, SystemReason::fromWindows(error)};
}

// Call it directly after the call that failed, before anything else can set the thread's last
// error.
Result lastFailure()
{
    return failed(GetLastError());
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
        // The tenth failure returns without a sleep, so there are at most nine waits of 50 ms, 450
        // ms in all. Nothing runs between the failed call and the return that would change the
        // last error, which callers read afterwards.
        if (attempt == 10
            || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED
                && error != ERROR_UNABLE_TO_REMOVE_REPLACED))
            return false;
        Sleep(50);
    }
}

FileId idOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(handle, &information))
        return {};
    // The serial is widened before 1 is added, so 0xFFFFFFFF gives 0x100000000 instead of wrapping
    // to 0, and a volume with serial 0 still differs from a zero id. The index halves join into
    // one number: high 1 and low 2 give 0x100000002.
    return {quint64(information.dwVolumeSerialNumber) + 1,
        (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

// Writes all the bytes; ERROR_SUCCESS when it could.
DWORD writeAll(HANDLE file, const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        // WriteFile takes a 32-bit count, so a larger array goes in pieces of at most 1 GiB: 2.5
        // GiB takes three full writes, of 1, 1 and 0.5 GiB.
        const DWORD count = DWORD(std::min<qsizetype>(bytes.size() - written, qsizetype(1) << 30));
        DWORD done = 0;
        if (!WriteFile(file, bytes.constData() + written, count, &done, nullptr))
            return GetLastError();
        // A write that succeeds without taking a byte would repeat forever, so it ends as a full
        // disk.
        if (done == 0)
            return ERROR_DISK_FULL;
        written += qsizetype(done);
    }
    return ERROR_SUCCESS;
}

// A folder on Windows. Each file is written under its temporary name; it takes its
// name by a move where the name is free, and by ReplaceFileW where a file stands
// there, which keeps that file under the name aside. Windows has no step that
// exchanges two names. Every move is written through.
class WindowsFolder final : public Folder
{
public:
    explicit WindowsFolder(const QString &folder)
        : m_folder(folder)
    { }

    // Only the record is closed here. Handles of new files belong to their NewFile and end through
    // sync, release or a failed fill.
    ~WindowsFolder() override { closeRecord(); }

    WindowsFolder(const WindowsFolder &) = delete;
    WindowsFolder &operator=(const WindowsFolder &) = delete;

    Result open() override
    {
        const DWORD attributes = GetFileAttributesW(native(m_folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {Result::Kind::Failed, SystemReason::fromWindows(GetLastError())};
        // The attribute call succeeded, so there is no Windows error to report; the reason comes
        // from an errno value instead.
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return {Result::Kind::Failed, SystemReason::fromErrno(ENOTDIR)};
        return done();
    }

    Result look(const QString &name, Entry &entry) const override
    {
        entry = {};
        const std::wstring path = pathOf(name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            // A free name is a successful look: the entry stays as it was reset above.
            return missing(error) ? done() : failed(error);
        }
        // The directory bit is tested first, so a junction, which has both bits, counts as a
        // folder.
        entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Entry::Kind::Folder
            : (attributes & FILE_ATTRIBUTE_REPARSE_POINT)    ? Entry::Kind::Link
                                                             : Entry::Kind::File;
        // The link itself, never what it points to.
        const HANDLE handle
            = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        // A file that cannot be opened still counts as seen, with its kind set and its id left
        // empty. FILE_FLAG_BACKUP_SEMANTICS is what allows folders to be opened here.
        if (handle != INVALID_HANDLE_VALUE) {
            entry.id = idOf(handle);
            CloseHandle(handle);
        }
        return done();
    }

    Result create(NewFile &file) override
    {
        // CREATE_NEW makes a name in use fail as Taken rather than emptying that file. Share mode
        // 0 keeps other programs from opening the file until the handle is closed.
        const HANDLE handle = CreateFileW(
            pathOf(file.temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return lastFailure();
        file.named = true;
        file.handle = qintptr(handle);
        file.id = idOf(handle);
        return done();
    }

    // The file is held open until its sync, so that the files of a run go to disk
    // together; one that failed is let go of at once.
    Result fill(NewFile &file, const QByteArray &bytes) override
    {
        const DWORD error = writeAll(HANDLE(file.handle), bytes);
        if (error == ERROR_SUCCESS)
            return done();
        // The error was saved before this, so closing the handle cannot replace it. The partly
        // written file stays under its temporary name.
        release(file);
        return failed(error);
    }

    Result sync(NewFile &file) override
    {
        if (file.handle == -1)
            return done();
        const HANDLE handle = HANDLE(file.handle);
        DWORD error = FlushFileBuffers(handle) ? ERROR_SUCCESS : GetLastError();
        // The handle is closed even when the flush failed, and the first error is the one
        // reported.
        if (!CloseHandle(handle) && error == ERROR_SUCCESS)
            error = GetLastError();
        file.handle = -1;
        return error == ERROR_SUCCESS ? done() : failed(error);
    }

    // Every file is written under its temporary name.
    Result name(NewFile &) override { return done(); }

    // The handle must be closed first, by sync or release, or the move meets a sharing violation.
    // A name already in use gives Taken.
    Result place(NewFile &file, const QString &name) override { return move(file.temporary, name, false); }

    Result replaceKeeping(NewFile &file, const QString &name, const QString &aside) override
    {
        const std::wstring target = pathOf(name);
        const std::wstring replacement = pathOf(file.temporary);
        const std::wstring kept = pathOf(aside);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            // A link moves aside itself, never followed.
            if (Result moved = move(name, aside, false); !moved.done())
                return moved;
            // If the new file cannot take the name, the link is moved back, and the answer is the
            // failure of this move, not of the undo.
            if (Result moved = move(file.temporary, name, false); !moved.done()) {
                move(aside, name, false);
                return moved;
            }
            return done();
        }
        if (retried([&] {
                return ReplaceFileW(target.c_str(), replacement.c_str(), kept.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                    nullptr, nullptr);
            }))
            return done();
        // Saved now, because the attribute calls below may set another error. The result is a
        // failure even when the old file gets its name back.
        const DWORD error = GetLastError();
        // Where the replacement stopped half-way the old file is under the name aside
        // only (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2).
        if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES
            && GetFileAttributesW(kept.c_str()) != INVALID_FILE_ATTRIBUTES)
            MoveFileExW(kept.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        return failed(error);
    }

    void release(NewFile &file) override
    {
        if (file.handle != -1)
            CloseHandle(HANDLE(file.handle));
        file.handle = -1;
    }

    Result exchange(const QString &, const QString &) override { return {Result::Kind::Unsupported, {}}; }

    Result move(const QString &from, const QString &to, bool replace) override
    {
        const std::wstring source = pathOf(from);
        const std::wstring target = pathOf(to);
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!retried([&] { return MoveFileExW(source.c_str(), target.c_str(), flags); }))
            return lastFailure();
        return done();
    }

    Result remove(const QString &name) override
    {
        const std::wstring path = pathOf(name);
        if (!retried([&] { return DeleteFileW(path.c_str()); }))
            return lastFailure();
        return done();
    }

    // No folder handle is held that could be flushed; move() asks for write-through itself.
    Result flushNames() override { return done(); }

    Result openRecord(const QString &name, bool create) override
    {
        // A record still open is closed first, or its handle would be lost.
        closeRecord();
        // With FILE_APPEND_DATA alone, each write lands at the end of the file. Others may read
        // the record but not open it for writing, and readOwn cannot open it until it is closed,
        // since its own share mode admits no writer.
        m_record = CreateFileW(pathOf(name).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
            create ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_HIDDEN, nullptr);
        return m_record != INVALID_HANDLE_VALUE ? done() : lastFailure();
    }

    Result appendRecord(const QByteArray &bytes) override
    {
        const DWORD error = writeAll(m_record, bytes);
        return error == ERROR_SUCCESS ? done() : failed(error);
    }

    Result flushRecord() override { return FlushFileBuffers(m_record) ? done() : lastFailure(); }

    void closeRecord() override
    {
        if (m_record != INVALID_HANDLE_VALUE)
            CloseHandle(m_record);
        m_record = INVALID_HANDLE_VALUE;
    }

    QStringList names(const QString &prefix, const QString &suffix) const override
    {
        QStringList found;
        WIN32_FIND_DATAW entry = {};
        const HANDLE search = FindFirstFileW(pathOf(prefix + u'*' + suffix).c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return found;
        // FindFirstFileW has already filled in the first entry, so it is checked before the next
        // is asked for.
        do {
            const QString name = QString::fromWCharArray(entry.cFileName);
            // The pattern also finds names by their short forms.
            if (name.startsWith(prefix) && name.endsWith(suffix))
                found << name;
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        return found;
    }

    Result readOwn(const QString &name, qsizetype limit, QByteArray &bytes) const override
    {
        const HANDLE file = CreateFileW(pathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return lastFailure();
        LARGE_INTEGER size = {};
        Result result = done();
        // A size equal to the limit is accepted. If the attributes cannot be read,
        // INVALID_FILE_ATTRIBUTES has every bit set, the reparse bit included, so the file is
        // refused as a link would be.
        if (!GetFileSizeEx(file, &size))
            result = lastFailure();
        else if (size.QuadPart > limit || (GetFileAttributesW(pathOf(name).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
            result = failed(ERROR_ACCESS_DENIED);
        bytes.resize(result.done() ? qsizetype(size.QuadPart) : 0);
        for (qsizetype read = 0; result.done() && read < bytes.size();) {
            DWORD count = 0;
            if (!ReadFile(file, bytes.data() + read,
                    DWORD(std::min<qsizetype>(bytes.size() - read, qsizetype(1) << 30)), &count, nullptr)) {
                // The count is 0 after a failure, and the loop ends because the result is no
                // longer done.
                result = lastFailure();
            } else if (count == 0) {
                // The file ended before its reported size, so the array is cut to the bytes read.
                bytes.resize(read);
                break;
            }
            read += qsizetype(count);
        }
        CloseHandle(file);
        return result;
    }

private:
    // QDir::filePath returns an absolute name unchanged, so only relative names land in the
    // folder.
    std::wstring pathOf(const QString &name) const { return native(QDir(m_folder).filePath(name)); }

    QString m_folder;
    HANDLE m_record = INVALID_HANDLE_VALUE;
};

// The creation time as one number, or 0 if it cannot be read. Together with the id it tells a
// process from a later one given the same id.
quint64 startOf(HANDLE process)
{
    FILETIME creation = {}, exit = {}, kernel = {}, user = {};
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user))
        return 0;
    return (quint64(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
}

QString machine()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

} // namespace

// The options have no effect here, as new files are always written under temporary names.
std::unique_ptr<Folder> folderFor(const QString &folder, const Options &)
{
    return std::make_unique<WindowsFolder>(folder);
}

Process currentProcess()
{
    // The boot field stays empty, since hasEnded does not use it here. GetCurrentProcess gives a
    // pseudo handle that needs no closing.
    return {machine(), {}, qint64(GetCurrentProcessId()), QString::number(startOf(GetCurrentProcess()))};
}

bool hasEnded(const Process &process)
{
    // A process id means nothing on another machine, so such a process is never reported as ended.
    if (process.machine != machine() || process.id <= 0)
        return false;
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process.id));
    // Another error, such as access denied, does not show that the process is gone, so the answer
    // is then false.
    if (!handle)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no process has that number
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, hence the exit
    // code. A different start time means the id now belongs to another process.
    const bool ended = (GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE)
        || QString::number(startOf(handle)) != process.start;
    CloseHandle(handle);
    return ended;
}

} // namespace WholeFile::Platform

#endif
