/*
 * Settles which folder an export goes to and tells what a path is on the disk. The choice rests on
 * really creating a file in the program's folder, and falls back to the documents folder that the
 * caller passes in, which userDocuments can supply. Nothing is kept between calls, so an answer
 * holds only for the moment it was given.
 */
#include "export/OutputFolder.h"

#include "core/SystemReason.h"
#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace OutputFolder {

bool acceptsFiles(const QString &folder)
{
    // Named as the export names its temporary files, and removed at once.
    QFile probe(QDir(folder).filePath(
        WholeFile::temporaryName(u"gera-xml-reducao-z"_s, QRandomGenerator::global()->generate64())));
    // NewOnly makes the open fail when the name is already taken, so an existing file is neither
    // emptied here nor removed below.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.remove();
    return true;
}

Choice choose(const QString &programFolder, const QString &documentsFolder)
{
    if (acceptsFiles(programFolder))
        return {programFolder, false};
    if (documentsFolder.isEmpty())
        return {programFolder, false, DocumentsUnknown.toString()};
    // Makes missing parent folders too, and leaves a folder that already exists as it is.
    QDir().mkpath(documentsFolder);
    return {documentsFolder, true};
}

QString userDocuments()
{
#ifndef Q_OS_WIN
    // Without HOME Qt names "//Documents", a folder of the file system's root.
    if (qEnvironmentVariableIsEmpty("HOME"))
        return {};
#endif
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

Named inspect(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return {(attributes & FILE_ATTRIBUTE_DIRECTORY) ? Named::State::Folder : Named::State::NotAFolder};
    const DWORD error = GetLastError();
    // The second code is for a missing parent folder; both count as Missing.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return {Named::State::Missing};
    return {Named::State::Unusable, SystemReason::fromWindows(error)};
#else
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return {S_ISDIR(status.st_mode) ? Named::State::Folder : Named::State::NotAFolder};
    // stat follows symbolic links, so a link whose target is gone also counts as Missing.
    if (errno == ENOENT)
        return {Named::State::Missing};
    return {Named::State::Unusable, SystemReason::fromErrno(errno)};
#endif
}

} // namespace OutputFolder
