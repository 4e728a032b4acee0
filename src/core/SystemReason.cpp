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
QString folderUnderTheName()
{
    return u"esse nome é de uma pasta"_s;
}
QString permissionDenied()
{
    return u"permissão negada"_s;
}
QString readOnly()
{
    return u"o sistema de arquivos só permite leitura"_s;
}
QString diskFull()
{
    return u"não há espaço livre no disco"_s;
}
QString tooLarge()
{
    return u"o arquivo passa do tamanho máximo permitido"_s;
}
QString quotaExceeded()
{
    return u"a cota de disco do usuário acabou"_s;
}
QString missing()
{
    return u"o arquivo ou a pasta não existe"_s;
}
QString notAFolder()
{
    return u"uma parte do caminho não é uma pasta"_s;
}
QString inUse()
{
    return u"o arquivo ou a pasta está em uso"_s;
}
QString tooManyOpen()
{
    return u"há arquivos abertos demais"_s;
}
QString nameTooLong()
{
    return u"o nome é longo demais"_s;
}
QString alreadyExists()
{
    return u"já existe um arquivo com esse nome"_s;
}
QString deviceError()
{
    return u"erro de leitura ou gravação no disco"_s;
}

} // namespace

QString fromErrno(int error)
{
    switch (error) {
    case EISDIR:
        return folderUnderTheName();
    case EACCES:
        return permissionDenied();
    case EPERM:
        return u"a operação não é permitida a este usuário"_s;
    case EROFS:
        return readOnly();
    case ENOSPC:
        return diskFull();
    case EFBIG:
        return tooLarge();
#ifdef EDQUOT
    case EDQUOT:
        return quotaExceeded();
#endif
    case ENOENT:
        return missing();
    case ENOTDIR:
        return notAFolder();
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return inUse();
    case EMFILE:
    case ENFILE:
        return tooManyOpen();
    case ENAMETOOLONG:
        return nameTooLong();
    case EEXIST:
        return alreadyExists();
    case EIO:
        return deviceError();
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
        return missing();
    case ERROR_ACCESS_DENIED:
        return permissionDenied();
    case ERROR_WRITE_PROTECT:
        return readOnly();
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return inUse();
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull();
    case ERROR_FILE_TOO_LARGE:
        return tooLarge();
    case ERROR_DISK_QUOTA_EXCEEDED:
        return quotaExceeded();
    case ERROR_DIRECTORY:
        return notAFolder();
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpen();
    case ERROR_FILENAME_EXCED_RANGE:
        return nameTooLong();
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return alreadyExists();
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return deviceError();
    default:
        return qt_error_string(int(error));
    }
}
#endif

} // namespace SystemReason
