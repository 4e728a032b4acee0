/*
 * Turns an error number from the C library or from Windows into a short Portuguese phrase. Two
 * constant tables, one for each numbering, point at one shared set of phrases, so the same trouble
 * reads alike on both systems. fromErrno and fromWindows hand their own table to mappingOf and
 * copy out the phrase of the row it finds; without a row they build a text around the number.
 * ofLastCall picks the numbering of the platform it is built for, and has to run before another
 * system call replaces the number. sentenceEnd works on the finished text alone and knows nothing
 * of the tables.
 */
#include "core/SystemReason.h"

#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace SystemReason {

namespace {

// The reasons a file or the program's output can meet, one phrase each, whichever
// number the C library or Windows gives them.
constexpr QStringView FolderUnderTheName = u"esse nome é de uma pasta";
// Four Windows codes end here beside EACCES: 5, 12, 65 and 1920. Windows also answers 5 when a
// folder is opened as if it were a file, so there the operator reads this phrase, as no Windows
// row leads to FolderUnderTheName.
constexpr QStringView PermissionDenied = u"permissão negada";
// Kept apart from PermissionDenied: EPERM and Windows' 1314 concern what the user may do at all,
// not the access rights of one file.
constexpr QStringView NotPermitted = u"a operação não é permitida a este usuário";
constexpr QStringView ReadOnly = u"o sistema de arquivos só permite leitura";
constexpr QStringView DiskFull = u"não há espaço livre no disco";
// For a file that would grow past a limit (EFBIG, Windows' 223). A file whose size does not fit
// the system's types is EOVERFLOW and has its own phrase, TooLargeToRead.
constexpr QStringView TooLarge = u"o arquivo passa do tamanho máximo permitido";
constexpr QStringView QuotaExceeded = u"a cota de disco do usuário acabou";
// Has to fit a file, a folder, a drive and a network share alike, since Windows' 2, 3, 15, 53 and
// 67 all lead here.
constexpr QStringView Missing = u"o arquivo ou a pasta não existe";
constexpr QStringView NotAFolder = u"uma parte do caminho não é uma pasta";
// Covers a file held open, locked, mapped into memory or waiting to be deleted. Any new wording
// must stay true of all these cases.
constexpr QStringView InUse = u"o arquivo ou a pasta está em uso";
// Joins the limit of the process (EMFILE) and that of the whole system (ENFILE), so the phrase
// does not say whose files are too many.
constexpr QStringView TooManyOpen = u"há arquivos abertos demais";
constexpr QStringView NameTooLong = u"o nome ou o caminho é longo demais";
constexpr QStringView AlreadyExists = u"já existe um arquivo com esse nome";
constexpr QStringView DeviceError = u"erro de leitura ou gravação no disco";
// The system gives up after a number of links without proving that they form a circle, hence the
// "talvez" in the phrase.
constexpr QStringView LinkLoop = u"o caminho passa por links simbólicos demais (talvez um link que leva a si mesmo)";
constexpr QStringView InvalidOperation = u"o sistema não aceita essa operação com esse arquivo";
constexpr QStringView BadName = u"o nome tem caracteres que o sistema de arquivos não aceita";
// EBADF also comes from writing to a descriptor opened only for reading, which is why the phrase
// says "para isso" and not simply that the file is closed.
constexpr QStringView NotOpen = u"o arquivo ou a saída não está aberto para isso";
constexpr QStringView NoDevice = u"o dispositivo não existe ou não está pronto";
constexpr QStringView OtherDisk = u"o arquivo e o destino estão em discos diferentes";
constexpr QStringView TooManyLinks = u"o arquivo ou a pasta tem links demais";
constexpr QStringView OutputClosed = u"quem recebia a saída a fechou";
// Reached from errno only: a descriptor set not to block has nothing to give yet.
constexpr QStringView WouldWait = u"a leitura ficaria esperando dados que não chegam";
constexpr QStringView OutOfMemory = u"não há memória suficiente";
constexpr QStringView FolderNotEmpty = u"a pasta não está vazia";
constexpr QStringView NotSupported = u"o sistema de arquivos não permite essa operação";
constexpr QStringView Interrupted = u"a operação foi interrompida";
// ESTALE is the answer of a network file system whose file is no longer the one that was opened.
// Its row exists only where the C library defines the number.
constexpr QStringView ChangedElsewhere = u"o arquivo foi mudado ou apagado por outro computador";
constexpr QStringView NetworkFailed = u"a conexão com a pasta da rede falhou";
constexpr QStringView NoLocks = u"o sistema não tem mais travas de arquivo livres";
constexpr QStringView TooLargeToRead = u"o arquivo é grande demais para este sistema";
constexpr QStringView NotSeekable = u"o arquivo só pode ser lido em sequência (é um canal ou um dispositivo)";
// Reached from the Windows table only, by 225 and 226; no errno row leads here.
constexpr QStringView BlockedByAntivirus = u"o antivírus bloqueou o arquivo";

// One row of a table. Code is int for errno and unsigned long for Windows, the types that
// fromErrno and fromWindows take; mappingOf deduces Code from both the table and the argument, so
// a mismatch between them does not compile.
template <typename Code> struct Mapping
{
    Code code;
    // A view, not a copy: it must point at a text that lives as long as the program, as the
    // literals above do.
    QStringView phrase;
};

// The C library's numbers. Some systems give two names one number (EAGAIN and
// EWOULDBLOCK); the first row of a number is the one that counts.
constexpr Mapping<int> ErrnoReasons[] = {
    {EISDIR, FolderUnderTheName},
    {EACCES, PermissionDenied},
    {EPERM, NotPermitted},
    {EROFS, ReadOnly},
    {ENOSPC, DiskFull},
    {EFBIG, TooLarge},
#ifdef EDQUOT
    {EDQUOT, QuotaExceeded},
#endif
    {ENOENT, Missing},
    {ENOTDIR, NotAFolder},
    {EBUSY, InUse},
    {ETXTBSY, InUse},
    {EMFILE, TooManyOpen},
    {ENFILE, TooManyOpen},
    {ENAMETOOLONG, NameTooLong},
    {EEXIST, AlreadyExists},
    {EIO, DeviceError},
    {ELOOP, LinkLoop},
    {EINVAL, InvalidOperation},
    {EILSEQ, BadName},
    {EBADF, NotOpen},
    {ENXIO, NoDevice},
    {ENODEV, NoDevice},
    {EXDEV, OtherDisk},
    {EMLINK, TooManyLinks},
    {EPIPE, OutputClosed},
    {EAGAIN, WouldWait},
    {EWOULDBLOCK, WouldWait},
    {ENOMEM, OutOfMemory},
    {ENOTEMPTY, FolderNotEmpty},
    {EOPNOTSUPP, NotSupported},
    {ENOTSUP, NotSupported},
    {ENOSYS, NotSupported},
    {ENOTTY, NotSupported},
    {EINTR, Interrupted},
    {ECANCELED, Interrupted},
#ifdef ESTALE
    {ESTALE, ChangedElsewhere},
#endif
    {ENOTCONN, NetworkFailed},
    {ECONNRESET, NetworkFailed},
    {ECONNABORTED, NetworkFailed},
    {ECONNREFUSED, NetworkFailed},
    {ETIMEDOUT, NetworkFailed},
    {ENETDOWN, NetworkFailed},
    {ENETUNREACH, NetworkFailed},
    {ENETRESET, NetworkFailed},
    {EHOSTUNREACH, NetworkFailed},
#ifdef EHOSTDOWN
    {EHOSTDOWN, NetworkFailed},
#endif
#ifdef EREMOTEIO
    {EREMOTEIO, NetworkFailed},
#endif
    {ENOLINK, NetworkFailed},
    {ENOLCK, NoLocks},
    {EOVERFLOW, TooLargeToRead},
    {ESPIPE, NotSeekable},
};

// Windows' codes, by number (winerror.h), so that this table is built and tested on
// every system; the Windows build checks the numbers against the system's names.
namespace Windows {
// The usual answer of a driver or file system that does not know the request, so its row gives
// NotSupported and not InvalidOperation.
constexpr unsigned long InvalidFunction = 1; // ERROR_INVALID_FUNCTION
constexpr unsigned long FileNotFound = 2; // ERROR_FILE_NOT_FOUND
constexpr unsigned long PathNotFound = 3; // ERROR_PATH_NOT_FOUND
constexpr unsigned long TooManyOpenFiles = 4; // ERROR_TOO_MANY_OPEN_FILES
constexpr unsigned long AccessDenied = 5; // ERROR_ACCESS_DENIED
constexpr unsigned long InvalidHandle = 6; // ERROR_INVALID_HANDLE
constexpr unsigned long NotEnoughMemory = 8; // ERROR_NOT_ENOUGH_MEMORY
constexpr unsigned long InvalidAccess = 12; // ERROR_INVALID_ACCESS
constexpr unsigned long OutOfMemory = 14; // ERROR_OUTOFMEMORY
constexpr unsigned long InvalidDrive = 15; // ERROR_INVALID_DRIVE
constexpr unsigned long NotSameDevice = 17; // ERROR_NOT_SAME_DEVICE
constexpr unsigned long WriteProtect = 19; // ERROR_WRITE_PROTECT
constexpr unsigned long NotReady = 21; // ERROR_NOT_READY
constexpr unsigned long Crc = 23; // ERROR_CRC
constexpr unsigned long SectorNotFound = 27; // ERROR_SECTOR_NOT_FOUND
constexpr unsigned long WriteFault = 29; // ERROR_WRITE_FAULT
constexpr unsigned long ReadFault = 30; // ERROR_READ_FAULT
constexpr unsigned long GenFailure = 31; // ERROR_GEN_FAILURE
constexpr unsigned long SharingViolation = 32; // ERROR_SHARING_VIOLATION
constexpr unsigned long LockViolation = 33; // ERROR_LOCK_VIOLATION
constexpr unsigned long HandleDiskFull = 39; // ERROR_HANDLE_DISK_FULL
constexpr unsigned long NotSupported = 50; // ERROR_NOT_SUPPORTED
constexpr unsigned long BadNetPath = 53; // ERROR_BAD_NETPATH
constexpr unsigned long DevNotExist = 55; // ERROR_DEV_NOT_EXIST
constexpr unsigned long UnexpectedNetError = 59; // ERROR_UNEXP_NET_ERR
constexpr unsigned long NetNameDeleted = 64; // ERROR_NETNAME_DELETED
constexpr unsigned long NetworkAccessDenied = 65; // ERROR_NETWORK_ACCESS_DENIED
constexpr unsigned long BadNetName = 67; // ERROR_BAD_NET_NAME
constexpr unsigned long FileExists = 80; // ERROR_FILE_EXISTS
constexpr unsigned long InvalidParameter = 87; // ERROR_INVALID_PARAMETER
constexpr unsigned long DriveLocked = 108; // ERROR_DRIVE_LOCKED
constexpr unsigned long BrokenPipe = 109; // ERROR_BROKEN_PIPE
constexpr unsigned long DiskFull = 112; // ERROR_DISK_FULL
constexpr unsigned long CallNotImplemented = 120; // ERROR_CALL_NOT_IMPLEMENTED
// Named after a semaphore, but commonly met when a network share stops answering, so its row gives
// NetworkFailed.
constexpr unsigned long SemTimeout = 121; // ERROR_SEM_TIMEOUT
constexpr unsigned long InvalidName = 123; // ERROR_INVALID_NAME
constexpr unsigned long DirNotEmpty = 145; // ERROR_DIR_NOT_EMPTY
constexpr unsigned long PathBusy = 148; // ERROR_PATH_BUSY
constexpr unsigned long BadPathname = 161; // ERROR_BAD_PATHNAME
constexpr unsigned long Busy = 170; // ERROR_BUSY
constexpr unsigned long AlreadyExists = 183; // ERROR_ALREADY_EXISTS
constexpr unsigned long FilenameExceedsRange = 206; // ERROR_FILENAME_EXCED_RANGE
constexpr unsigned long FileTooLarge = 223; // ERROR_FILE_TOO_LARGE
constexpr unsigned long VirusInfected = 225; // ERROR_VIRUS_INFECTED
constexpr unsigned long VirusDeleted = 226; // ERROR_VIRUS_DELETED
// The writer's side of a pipe that is being closed, so it shares OutputClosed with BrokenPipe
// (109).
constexpr unsigned long NoData = 232; // ERROR_NO_DATA
constexpr unsigned long Directory = 267; // ERROR_DIRECTORY
constexpr unsigned long DeletePending = 303; // ERROR_DELETE_PENDING
constexpr unsigned long OperationAborted = 995; // ERROR_OPERATION_ABORTED
constexpr unsigned long IoDevice = 1117; // ERROR_IO_DEVICE
constexpr unsigned long DiskOperationFailed = 1127; // ERROR_DISK_OPERATION_FAILED
constexpr unsigned long TooManyLinks = 1142; // ERROR_TOO_MANY_LINKS
constexpr unsigned long DeviceNotConnected = 1167; // ERROR_DEVICE_NOT_CONNECTED
// This code and the next two come from replacing one file by another (ReplaceFile). Their rows all
// say InUse.
constexpr unsigned long UnableToRemoveReplaced = 1175; // ERROR_UNABLE_TO_REMOVE_REPLACED
constexpr unsigned long UnableToMoveReplacement = 1176; // ERROR_UNABLE_TO_MOVE_REPLACEMENT
constexpr unsigned long UnableToMoveReplacement2 = 1177; // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
// Windows refuses to shorten or replace a file while a process has it mapped into memory, hence
// InUse.
constexpr unsigned long UserMappedFile = 1224; // ERROR_USER_MAPPED_FILE
constexpr unsigned long NetworkUnreachable = 1231; // ERROR_NETWORK_UNREACHABLE
constexpr unsigned long DiskQuotaExceeded = 1295; // ERROR_DISK_QUOTA_EXCEEDED
constexpr unsigned long PrivilegeNotHeld = 1314; // ERROR_PRIVILEGE_NOT_HELD
constexpr unsigned long FileCorrupt = 1392; // ERROR_FILE_CORRUPT
constexpr unsigned long DiskCorrupt = 1393; // ERROR_DISK_CORRUPT
constexpr unsigned long NoSystemResources = 1450; // ERROR_NO_SYSTEM_RESOURCES
constexpr unsigned long CantAccessFile = 1920; // ERROR_CANT_ACCESS_FILE
constexpr unsigned long CantResolveFilename = 1921; // ERROR_CANT_RESOLVE_FILENAME
} // namespace Windows

// On the left the code, with its Windows:: prefix; on the right the phrase, without one. The
// prefix matters where both share a name: Windows::DiskFull is the number 112, DiskFull the text.
// Each number stands in one row only, so the order of the rows does not change a result.
constexpr Mapping<unsigned long> WindowsReasons[] = {
    {Windows::InvalidFunction, NotSupported},
    {Windows::FileNotFound, Missing},
    {Windows::PathNotFound, Missing},
    {Windows::TooManyOpenFiles, TooManyOpen},
    {Windows::AccessDenied, PermissionDenied},
    {Windows::InvalidHandle, NotOpen},
    {Windows::NotEnoughMemory, OutOfMemory},
    {Windows::InvalidAccess, PermissionDenied},
    {Windows::OutOfMemory, OutOfMemory},
    {Windows::InvalidDrive, Missing},
    {Windows::NotSameDevice, OtherDisk},
    {Windows::WriteProtect, ReadOnly},
    {Windows::NotReady, NoDevice},
    {Windows::Crc, DeviceError},
    {Windows::SectorNotFound, DeviceError},
    {Windows::WriteFault, DeviceError},
    {Windows::ReadFault, DeviceError},
    {Windows::GenFailure, DeviceError},
    {Windows::SharingViolation, InUse},
    {Windows::LockViolation, InUse},
    {Windows::HandleDiskFull, DiskFull},
    {Windows::NotSupported, NotSupported},
    {Windows::BadNetPath, Missing},
    {Windows::DevNotExist, NoDevice},
    {Windows::UnexpectedNetError, NetworkFailed},
    {Windows::NetNameDeleted, NetworkFailed},
    {Windows::NetworkAccessDenied, PermissionDenied},
    {Windows::BadNetName, Missing},
    {Windows::FileExists, AlreadyExists},
    {Windows::InvalidParameter, InvalidOperation},
    {Windows::DriveLocked, InUse},
    {Windows::BrokenPipe, OutputClosed},
    {Windows::DiskFull, DiskFull},
    {Windows::CallNotImplemented, NotSupported},
    {Windows::SemTimeout, NetworkFailed},
    {Windows::InvalidName, BadName},
    {Windows::DirNotEmpty, FolderNotEmpty},
    {Windows::PathBusy, InUse},
    {Windows::BadPathname, BadName},
    {Windows::Busy, InUse},
    {Windows::AlreadyExists, AlreadyExists},
    {Windows::FilenameExceedsRange, NameTooLong},
    {Windows::FileTooLarge, TooLarge},
    {Windows::VirusInfected, BlockedByAntivirus},
    {Windows::VirusDeleted, BlockedByAntivirus},
    {Windows::NoData, OutputClosed},
    {Windows::Directory, NotAFolder},
    {Windows::DeletePending, InUse},
    {Windows::OperationAborted, Interrupted},
    {Windows::IoDevice, DeviceError},
    {Windows::DiskOperationFailed, DeviceError},
    {Windows::TooManyLinks, TooManyLinks},
    {Windows::DeviceNotConnected, NoDevice},
    {Windows::UnableToRemoveReplaced, InUse},
    {Windows::UnableToMoveReplacement, InUse},
    {Windows::UnableToMoveReplacement2, InUse},
    {Windows::UserMappedFile, InUse},
    {Windows::NetworkUnreachable, NetworkFailed},
    {Windows::DiskQuotaExceeded, QuotaExceeded},
    {Windows::PrivilegeNotHeld, NotPermitted},
    {Windows::FileCorrupt, DeviceError},
    {Windows::DiskCorrupt, DeviceError},
    {Windows::NoSystemResources, OutOfMemory},
    {Windows::CantAccessFile, PermissionDenied},
    {Windows::CantResolveFilename, LinkLoop},
};

#ifdef Q_OS_WIN
// The numbers above are the system's. ERROR_DISK_QUOTA_EXCEEDED is not named by
// every SDK's headers (MinGW's do not name it).
static_assert(Windows::FileNotFound == ERROR_FILE_NOT_FOUND && Windows::PathNotFound == ERROR_PATH_NOT_FOUND
    && Windows::AccessDenied == ERROR_ACCESS_DENIED && Windows::InvalidHandle == ERROR_INVALID_HANDLE
    && Windows::NotSameDevice == ERROR_NOT_SAME_DEVICE && Windows::WriteProtect == ERROR_WRITE_PROTECT
    && Windows::SharingViolation == ERROR_SHARING_VIOLATION && Windows::HandleDiskFull == ERROR_HANDLE_DISK_FULL
    && Windows::BadNetPath == ERROR_BAD_NETPATH && Windows::FileExists == ERROR_FILE_EXISTS
    && Windows::InvalidParameter == ERROR_INVALID_PARAMETER && Windows::BrokenPipe == ERROR_BROKEN_PIPE
    && Windows::DiskFull == ERROR_DISK_FULL && Windows::InvalidName == ERROR_INVALID_NAME
    && Windows::DirNotEmpty == ERROR_DIR_NOT_EMPTY && Windows::AlreadyExists == ERROR_ALREADY_EXISTS
    && Windows::FilenameExceedsRange == ERROR_FILENAME_EXCED_RANGE && Windows::FileTooLarge == ERROR_FILE_TOO_LARGE
    && Windows::NoData == ERROR_NO_DATA && Windows::Directory == ERROR_DIRECTORY
    && Windows::DeletePending == ERROR_DELETE_PENDING && Windows::OperationAborted == ERROR_OPERATION_ABORTED
    && Windows::IoDevice == ERROR_IO_DEVICE && Windows::TooManyLinks == ERROR_TOO_MANY_LINKS
    && Windows::UnableToRemoveReplaced == ERROR_UNABLE_TO_REMOVE_REPLACED
    && Windows::UnableToMoveReplacement2 == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
    && Windows::UserMappedFile == ERROR_USER_MAPPED_FILE && Windows::PrivilegeNotHeld == ERROR_PRIVILEGE_NOT_HELD
    && Windows::CantResolveFilename == ERROR_CANT_RESOLVE_FILENAME);
#endif

// Takes the table by reference so that its size is deduced and no end marker is needed. The result
// points into the constant table and is never to be freed; it is null when no row has the code. In
// WindowsReasons, 32 gives the row of InUse, while 0 gives null.
template <typename Code, std::size_t Size> const Mapping<Code> *mappingOf(const Mapping<Code> (&table)[Size], Code code)
{
    // The search stops at the first match, so two names with one number may both have a row. A
    // switch over the same names would not compile on such a system.
    const auto found = std::find_if(
        std::begin(table), std::end(table), [code](const Mapping<Code> &mapping) { return mapping.code == code; });
    // std::end is one past the last row and must not be read, so it becomes null for the callers
    // to test.
    return found != std::end(table) ? found : nullptr;
}

} // namespace

// Zero has no row, so calling this without an error still gives a text, the one with "erro nº 0".
QString fromErrno(int error)
{
    if (const Mapping<int> *mapping = mappingOf(ErrnoReasons, error))
        return mapping->phrase.toString();
    // Keeps the form of the phrases, lower case and no full stop, so that it fits the same
    // sentences. A plain %1 writes the digits without thousands points whatever the default
    // locale: 1234 stays "1234".
    return u"o sistema recusou a operação (erro nº %1 do sistema)"_s.arg(error);
}

// Takes only Windows' numbering. The same number means something else in errno: 5 is access denied
// here, but EIO on Linux.
QString fromWindows(unsigned long error)
{
    if (const Mapping<unsigned long> *mapping = mappingOf(WindowsReasons, error))
        return mapping->phrase.toString();
    // Says "do Windows" where fromErrno says "do sistema", so that a reported number can be looked
    // up in the right list.
    return u"o sistema recusou a operação (erro nº %1 do Windows)"_s.arg(error);
}

// Call it straight after the failure, before closing a file or building a message, since either
// may overwrite the number. A call that succeeds need not clear it, so the result means something
// only after one that failed.
QString ofLastCall()
{
#ifdef Q_OS_WIN
    return fromWindows(GetLastError());
#else
    return fromErrno(errno);
#endif
}

// Works on a copy: "permissão negada", "permissão negada." and "permissão negada... " all give
// "permissão negada.". An empty reason gives a lone full stop.
QString sentenceEnd(const QString &reason)
{
    // Blanks go first, because a space or line break after the last full stop would hide it from
    // endsWith.
    QString end = reason.trimmed();
    // A loop, not a single test, so that an ellipsis goes too; it ends on an empty text, which
    // ends with nothing.
    while (end.endsWith(u'.'))
        end.chop(1);
    return end + u'.';
}

} // namespace SystemReason
