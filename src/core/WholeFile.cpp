#include "core/WholeFile.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#endif

using namespace Qt::StringLiterals;

namespace WholeFile {

namespace {

// Gives the new file the final name in one step, replacing whatever the name held;
// a symbolic link is replaced itself, not followed. Returns the system's reason on
// failure, an empty text on success.
QString replace(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        GetLastError(), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString reason = text ? QString::fromWCharArray(text).trimmed() : u"erro desconhecido"_s;
    LocalFree(text);
    return reason;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return qt_error_string(errno); // Qt's words, translated where Qt's texts are
#endif
}

// Writes bytes as a new file, all of them on disk when it returns. Returns the
// system's reason on failure, with nothing left behind, an empty text on success.
QString writeNew(const QString &path, const QByteArray &bytes)
{
    {
        QSaveFile file(path);
        // Unbuffered: a write that fails is told by write() itself, before anything
        // can be committed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return file.errorString();
        // A write cut short is tried again for the rest, so that the system names the
        // reason on the write that takes nothing.
        for (qsizetype written = 0; written < bytes.size();) {
            const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
            if (count <= 0) {
                const QString reason = file.errorString();
                file.cancelWriting();
                return reason;
            }
            written += count;
        }
        if (!file.commit())
            return file.errorString();
    }
    if (QFileInfo(path).size() != bytes.size()) {
        QFile::remove(path);
        return u"o arquivo gravado ficou incompleto"_s;
    }
    return {};
}

} // namespace

QString sentenceEnd(const QString &reason)
{
    QString end = reason.trimmed();
    while (end.endsWith(u'.'))
        end.chop(1);
    return end + u'.';
}

void write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    write(folder, QList<File>{{name, bytes}});
}

void write(const QString &folder, const QList<File> &files)
{
    const auto failure = [&](const QString &name, const QString &reason) {
        return SystemError(u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": %3"_s.arg(
            name, QDir::toNativeSeparators(folder), sentenceEnd(reason)));
    };

    const QDir dir(folder);
    // The new files not yet renamed; removed if anything fails.
    QStringList fresh;
    const auto discard = [&fresh] {
        for (const QString &path : std::as_const(fresh))
            QFile::remove(path);
    };

    for (const File &file : files) {
        // A name of its own, so nothing that stands under the final name is opened.
        fresh << dir.filePath(
            u".%1.%2.tmp"_s.arg(file.name, QString::number(QRandomGenerator::global()->generate64(), 36)));
        if (const QString reason = writeNew(fresh.last(), file.bytes); !reason.isEmpty()) {
            discard();
            throw failure(file.name, reason);
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (const QString reason = replace(fresh.at(i), dir.filePath(files.at(i).name)); !reason.isEmpty()) {
            fresh.remove(0, i);
            discard();
            throw failure(files.at(i).name, reason);
        }
    }
}

} // namespace WholeFile
