#include "core/SystemReason.h"

#include <cerrno>

#ifdef Q_OS_WIN
#include <cstring>
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace SystemReason {

namespace {

// The reasons an operator meets when a file is written or read, one phrase each,
// shared by the C library's numbers and Windows' codes.
constexpr QStringView FolderUnderTheName = u"esse nome é de uma pasta";
constexpr QStringView PermissionDenied = u"permissão negada";
constexpr QStringView ReadOnly = u"o sistema de arquivos só permite leitura";
constexpr QStringView DiskFull = u"não há espaço livre no disco";
constexpr QStringView TooLarge = u"o arquivo passa do tamanho máximo permitido";
constexpr QStringView QuotaExceeded = u"a cota de disco do usuário acabou";
constexpr QStringView Missing = u"o arquivo ou a pasta não existe";
constexpr QStringView NotAFolder = u"uma parte do caminho não é uma pasta";
constexpr QStringView InUse = u"o arquivo ou a pasta está em uso";
constexpr QStringView TooManyOpen = u"há arquivos abertos demais";
constexpr QStringView NameTooLong = u"o nome é longo demais";
constexpr QStringView AlreadyExists = u"já existe um arquivo com esse nome";
constexpr QStringView DeviceError = u"erro de leitura ou gravação no disco";

#ifdef Q_OS_WIN
// ERROR_DISK_QUOTA_EXCEEDED, which not every Windows SDK's headers name (MinGW's do not).
constexpr unsigned long DiskQuotaExceeded = 1295;
#endif

} // namespace

QString fromErrno(int error)
{
    switch (error) {
    case EISDIR:
        return FolderUnderTheName.toString();
    case EACCES:
        return PermissionDenied.toString();
    case EPERM:
        return u"a operação não é permitida a este usuário"_s;
    case EROFS:
        return ReadOnly.toString();
    case ENOSPC:
        return DiskFull.toString();
    case EFBIG:
        return TooLarge.toString();
#ifdef EDQUOT
    case EDQUOT:
        return QuotaExceeded.toString();
#endif
    case ENOENT:
        return Missing.toString();
    case ENOTDIR:
        return NotAFolder.toString();
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return InUse.toString();
    case EMFILE:
    case ENFILE:
        return TooManyOpen.toString();
    case ENAMETOOLONG:
        return NameTooLong.toString();
    case EEXIST:
        return AlreadyExists.toString();
    case EIO:
        return DeviceError.toString();
    default:
        break;
    }
#ifdef Q_OS_WIN
    // Qt reads a number as a Windows code here; the C runtime's own text it is.
    char text[256] = {};
    if (strerror_s(text, sizeof text, error) == 0)
        return QString::fromLocal8Bit(text);
    return u"erro %1"_s.arg(error);
#else
    return qt_error_string(error);
#endif
}

#ifdef Q_OS_WIN
QString fromWindows(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return Missing.toString();
    case ERROR_ACCESS_DENIED:
        return PermissionDenied.toString();
    case ERROR_WRITE_PROTECT:
        return ReadOnly.toString();
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return InUse.toString();
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return DiskFull.toString();
    case ERROR_FILE_TOO_LARGE:
        return TooLarge.toString();
    case DiskQuotaExceeded:
        return QuotaExceeded.toString();
    case ERROR_DIRECTORY:
        return NotAFolder.toString();
    case ERROR_TOO_MANY_OPEN_FILES:
        return TooManyOpen.toString();
    case ERROR_FILENAME_EXCED_RANGE:
        return NameTooLong.toString();
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return AlreadyExists.toString();
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return DeviceError.toString();
    default:
        return qt_error_string(int(error));
    }
}
#endif

QString ofLastCall()
{
#ifdef Q_OS_WIN
    return fromWindows(GetLastError());
#else
    return fromErrno(errno);
#endif
}

QString sentenceEnd(const QString &reason)
{
    QString end = reason.trimmed();
    while (end.endsWith(u'.'))
        end.chop(1);
    return end + u'.';
}

} // namespace SystemReason
