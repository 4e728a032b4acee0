#include "core/WholeFile.h"

#include "core/Errors.h"
#include "core/SystemReason.h"
#include "core/WholeFilePlatform.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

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

QString Platform::newTemporaryName(const QString &name)
{
    return temporaryName(name, QRandomGenerator::global()->generate64());
}

namespace {

// A name that a failed run could not put back as it was, and why.
struct Unrestored
{
    QString name;
    QString reason;
};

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

// One run, on any platform: the order of the steps, the points between them, and
// which names were replaced, so that a failure puts back just those.
class Run
{
public:
    Run(Platform::Folder &folder, const QList<File> &files, const Options &options)
        : m_folder(folder)
        , m_files(files)
        , m_options(options)
        , m_placed(size_t(files.size()), false)
    { }

    ~Run()
    {
        if (!m_done)
            putBack();
    }

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    QString write(qsizetype index)
    {
        if (QString reason = m_folder.write(index); !reason.isEmpty())
            return reason;
        between(Step::Written, index);
        return {};
    }

    QString replace(qsizetype index)
    {
        between(Step::Replacing, index);
        if (QString reason = m_folder.replace(index); !reason.isEmpty())
            return reason;
        m_placed[size_t(index)] = true;
        between(Step::Replaced, index);
        return {};
    }

    // Puts every name replaced so far back as it was, the last first.
    QList<Unrestored> putBack()
    {
        m_done = true;
        QList<Unrestored> unrestored;
        for (qsizetype index = qsizetype(m_placed.size()) - 1; index >= 0; --index) {
            if (!m_placed[size_t(index)])
                continue;
            m_placed[size_t(index)] = false;
            if (const QString reason = m_folder.restore(index); !reason.isEmpty())
                unrestored << Unrestored{m_files.at(index).name, reason};
        }
        m_folder.flushNames();
        return unrestored;
    }

    // The run is whole: the old files go.
    void keep()
    {
        m_done = true;
        for (qsizetype index = 0; index < qsizetype(m_placed.size()); ++index) {
            if (m_placed[size_t(index)])
                m_folder.discardOld(index);
            m_placed[size_t(index)] = false;
        }
        m_folder.flushNames(); // the names, on disk with the files
    }

private:
    void between(Step step, qsizetype index) const
    {
        if (m_options.between)
            m_options.between(step, index);
    }

    Platform::Folder &m_folder;
    const QList<File> &m_files;
    const Options &m_options;
    std::vector<bool> m_placed;
    bool m_done = false;
};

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

    const QString path = folder.isEmpty() ? u"."_s : folder;
    const std::unique_ptr<Platform::Folder> platform = Platform::folderFor(path, files, options);
    Run run(*platform, files, options);
    if (const QString reason = platform->open(); !reason.isEmpty())
        throw failure(files.first().name, reason);
    removeLeftovers(path);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (const QString reason = platform->check(i); !reason.isEmpty())
            throw failure(files.at(i).name, reason);
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (const QString reason = run.write(i); !reason.isEmpty())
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
