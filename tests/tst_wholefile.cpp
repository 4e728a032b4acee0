#include "core/Errors.h"
#include "core/WholeFile.h"
#include "support/TestData.h"
#include "support/WriterRun.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

using namespace Qt::StringLiterals;
using WholeFile::Step;

namespace {

// A writer killed outright (SIGKILL, TerminateProcess) rather than stopped by a signal.
constexpr int Killed = 0;

const QDateTime LongAgo = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);

QString contentsOf(const QByteArray &bytes)
{
    if (bytes.size() <= 40)
        return u"\"%1\""_s.arg(QString::fromUtf8(bytes));
    return u"%1 bytes %2"_s.arg(bytes.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12)));
}

// One entry of a folder as a line: its kind, and a file's mode, owner, links, time
// and bytes, a link's target text.
QString describe(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (::lstat(native.constData(), &status) != 0)
        return u"nada"_s;
    const QString owner = u"%1 dono %2"_s.arg(status.st_mode & 07777, 4, 8, QChar(u'0')).arg(status.st_uid);
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(4096, '\0');
        target.resize(std::max<qsizetype>(0, ::readlink(native.constData(), target.data(), size_t(target.size()))));
        return u"link para %1, dono %2"_s.arg(QFile::decodeName(target)).arg(status.st_uid);
    }
    if (S_ISDIR(status.st_mode))
        return u"pasta "_s + owner;
    if (!S_ISREG(status.st_mode))
        return u"outra coisa "_s + owner;
    return u"arquivo %1, %2 links, de %3.%4, %5"_s.arg(owner)
        .arg(status.st_nlink)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec, 9, 10, QChar(u'0'))
        .arg(contentsOf(readBytes(path)));
#else
    const QFileInfo info(path);
    if (!info.exists())
        return u"nada"_s;
    if (info.isDir())
        return u"pasta"_s;
    return u"arquivo %1, de %2, %3"_s.arg(int(info.permissions()), 0, 16)
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(contentsOf(readBytes(path)));
#endif
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every entry of a folder, one line each.
QStringList listing(const QString &folder)
{
    QStringList lines;
    for (const QString &name : entriesOf(folder))
        lines << name + u": "_s + describe(QDir(folder).filePath(name));
    return lines;
}

// The lines of a listing, but those of the names given.
QStringList without(QStringList lines, const QStringList &names)
{
    lines.removeIf([&](const QString &line) { return names.contains(line.section(u": "_s, 0, 0)); });
    return lines;
}

// Makes a file with these bytes, modified at `when`, with the mode given on Unix.
void makeFile(const QString &path, const QByteArray &bytes, const QDateTime &when = LongAgo, int mode = 0644)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
#ifdef Q_OS_UNIX
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
#else
    Q_UNUSED(mode);
#endif
}

// Sets an entry's modification time, a link's own.
void setModified(const QString &path, const QDateTime &when)
{
#ifdef Q_OS_UNIX
    const timespec times[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {time_t(when.toSecsSinceEpoch()), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
#else
    if (QFileInfo(path).isDir())
        return; // a folder's times are not set through QFile here
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
#endif
}

// A folder to write a run of five names into, and what stands under them before:
//   r0.xml  nothing
//   r1.xml  a file, mode 0640
//   r2.xml  a symbolic link to a file in another folder
//   r3.xml  a file with a second link in another folder
//   r4.xml  a file, mode 0600
// (Windows has files for the link and the linked file.)
struct RunFolder
{
    QTemporaryDir scratch;
    QString path = scratch.filePath(u"pasta"_s);
    QString elsewhere = scratch.filePath(u"fora"_s);
    QStringList names{u"r0.xml"_s, u"r1.xml"_s, u"r2.xml"_s, u"r3.xml"_s, u"r4.xml"_s};

    RunFolder()
    {
        QDir().mkpath(path);
        QDir().mkpath(elsewhere);
    }

    QString file(qsizetype index) const { return QDir(path).filePath(names.at(index)); }

    QList<WholeFile::File> run() const
    {
        QList<WholeFile::File> files;
        for (const QString &name : names)
            files << WholeFile::File{name, writerBytes(name, files.size())};
        return files;
    }

    void makePriors() const
    {
        makeFile(file(1), "anterior 1\n", LongAgo, 0640);
        makeFile(QDir(elsewhere).filePath(u"alvo"_s), "alvo\n");
#ifdef Q_OS_UNIX
        QCOMPARE(::symlink("../fora/alvo", QFile::encodeName(file(2)).constData()), 0);
        makeFile(file(3), "anterior 3, com outro link\n");
        QCOMPARE(::link(QFile::encodeName(file(3)).constData(),
                     QFile::encodeName(QDir(elsewhere).filePath(u"outro link"_s)).constData()),
            0);
#else
        makeFile(file(2), "anterior 2\n");
        makeFile(file(3), "anterior 3\n");
#endif
        makeFile(file(4), "anterior 4\n", LongAgo, 0600);
    }

    QString sentence(qsizetype index, const QString &reason) const
    {
        return u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": %3."_s.arg(
            names.at(index), QDir::toNativeSeparators(path), reason);
    }

    // Whether name `index` holds the file that stood there (its line in `before`) or
    // the run's new one, whole.
    bool oldOrNew(qsizetype index, const QStringList &before, const QString &tag = {}) const
    {
        const QString now = names.at(index) + u": "_s + describe(file(index));
        const bool wasFree = before.filter(names.at(index) + u": "_s).isEmpty();
        return (wasFree ? !QFileInfo::exists(file(index)) : before.contains(now)) || holdsNew(index, tag);
    }
    bool holdsNew(qsizetype index, const QString &tag = {}) const
    {
        const QFileInfo info(file(index));
        return info.isFile() && !info.isSymLink() && readBytes(file(index)) == writerBytes(names.at(index), index, tag);
    }
};

// Files of the operator's own that look like what a run leaves, two days old: names
// that a pattern would take for temporary files, one named exactly as the program
// names them, a record's name over other text, and a record of another machine's run
// with the file it names.
const QStringList LookAlikes{u".relatorio.2024dezembro.tmp"_s, u".planilha.v2backup2023.tmp"_s,
    u".notas.20241231final.tmp"_s, u".fotos.ferias2024ab.tmp"_s, u".r1.xml.0000000000001.tmp"_s,
    u".r2.xml.0000000000002.tmp"_s, u".gera-xml-reducao-z.0000000000abc.registro"_s,
    u".gera-xml-reducao-z.0000000000abd.registro"_s};

void plantLookAlikes(const QString &folder)
{
    const QDateTime twoDaysAgo = QDateTime::currentDateTimeUtc().addDays(-2);
    const QDir dir(folder);
    for (const QString &name : LookAlikes.first(5))
        makeFile(dir.filePath(name), "do usuário: " + name.toUtf8(), twoDaysAgo);
    QVERIFY(dir.mkdir(LookAlikes.at(5)));
    setModified(dir.filePath(LookAlikes.at(5)), twoDaysAgo);
    makeFile(dir.filePath(LookAlikes.at(6)), "uma anotação qualquer\n", twoDaysAgo);
    makeFile(dir.filePath(LookAlikes.at(7)),
        "gera-xml-reducao-z: registro de uma gravacao, versao 1\n"
        "processo\toutra-maquina\tboot\t1\t1\n"
        "arquivo\t0\tr1.xml\t.r1.xml.0000000000009.tmp\n"
        "novo\t0\t.r1.xml.0000000000001.tmp\t1:1\n",
        twoDaysAgo);
}

#ifdef Q_OS_UNIX
bool unnamedFilesIn(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}
#endif

// The test writer (tests/wholefile_writer.cpp) in a process of its own.
struct Writer
{
    QProcess process;

    // Starts it on the folder's run, as the user nobody when `asNobody` (Unix).
    void start(const RunFolder &folder, const QStringList &options, bool asNobody = false)
    {
        QStringList arguments = QStringList{folder.path} + options + folder.names;
        QString program = qEnvironmentVariable("REDUCAOZ_WRITER");
        if (asNobody) {
            arguments.prepend(program);
            arguments
                = QStringList{u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, u"--"_s} + arguments;
            program = u"setpriv"_s;
        }
        process.start(program, arguments);
    }
    // Waits until it stands where it was told to stop, waiting for a line.
    bool stopped()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(30000))
                return false;
        }
        return process.readLine().trimmed() == "parado";
    }
    void resume()
    {
        process.write("\n");
        process.waitForBytesWritten(30000);
    }
#ifdef Q_OS_UNIX
    // A signal that the stopped writer meets before it goes on.
    void signalAndResume(int signal)
    {
        ::kill(pid_t(process.processId()), signal);
        resume();
    }
#endif
    void killNow()
    {
        process.kill();
        process.waitForFinished(30000);
    }
    int exitCode()
    {
        process.waitForFinished(30000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString error() { return QString::fromUtf8(process.readAllStandardError()).trimmed(); }
};

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A whole run replaces every name with a regular file of the new bytes, replaces
    // a link itself and not what it points to, leaves the other link of a file with
    // the old bytes, and leaves no temporary file.
    void wholeRunReplacesEveryName()
    {
        for (const bool named : {false, true}) {
            RunFolder folder;
            folder.makePriors();
            WholeFile::write(folder.path, folder.run(), {named, {}});
            QCOMPARE(entriesOf(folder.path), folder.names);
            for (qsizetype i = 0; i < folder.names.size(); ++i) {
                const QFileInfo written(folder.file(i));
                QVERIFY2(written.isFile() && !written.isSymLink(), qPrintable(folder.names.at(i)));
                QCOMPARE(readBytes(folder.file(i)), writerBytes(folder.names.at(i), i));
            }
            QCOMPARE(readBytes(QDir(folder.elsewhere).filePath(u"alvo"_s)), QByteArray("alvo\n"));
#ifdef Q_OS_UNIX
            QCOMPARE(readBytes(QDir(folder.elsewhere).filePath(u"outro link"_s)),
                QByteArray("anterior 3, com outro link\n"));
            const mode_t mask = ::umask(0);
            ::umask(mask);
            struct stat status;
            QCOMPARE(::stat(QFile::encodeName(folder.file(0)).constData(), &status), 0);
            QCOMPARE(status.st_mode & 0777, 0666 & ~mask);
#endif
        }
    }

    // A temporary name: hidden, the name, the number in 13 digits of base 36 and
    // ".tmp", the name shortened to the 255 bytes a folder takes, never half a
    // character.
    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint64>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number zero") << u"r1.xml"_s << quint64(0) << u".r1.xml.0000000000000.tmp"_s;
        QTest::newRow("some number") << u"r1.xml"_s << quint64(123456789) << u".r1.xml.000000021i3v9.tmp"_s;
        QTest::newRow("the largest number") << u"r1.xml"_s << ~quint64(0) << u".r1.xml.3w5e11264sgsf.tmp"_s;
        QTest::newRow("ASCII at the limit")
            << QString(236, u'n') << quint64(1) << u'.' + QString(236, u'n') + u".0000000000001.tmp"_s;
        QTest::newRow("ASCII over the limit")
            << QString(237, u'n') << quint64(1) << u'.' + QString(236, u'n') + u".0000000000001.tmp"_s;
#ifdef Q_OS_UNIX
        // Names in UTF-8 there.
        const QString smile = u"\U0001F600"_s;
        QTest::newRow("two bytes a character")
            << QString(200, u'ç') << quint64(1) << u'.' + QString(118, u'ç') + u".0000000000001.tmp"_s;
        QTest::newRow("four bytes a character")
            << smile.repeated(100) << quint64(1) << u'.' + smile.repeated(59) + u".0000000000001.tmp"_s;
#endif
    }
    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(quint64, number);
        QTEST(WholeFile::temporaryName(name, number), "expected");
    }

    // A name as long as a folder takes still has room for its temporary name.
    void longNameOverAnEarlierFile()
    {
        const QString name = QString(240, u'n') + u".xml"_s;
        for (const bool named : {false, true}) {
            QTemporaryDir folder;
            makeFile(folder.filePath(name), "anterior");
            WholeFile::write(folder.path(), {{name, "novo"}}, {named, {}});
            QCOMPARE(entriesOf(folder.path()), QStringList{name});
            QCOMPARE(readBytes(folder.filePath(name)), QByteArray("novo"));
        }
    }

    // A replacement that fails, whether its name is found wrong before the run
    // replaces anything or turns wrong while it replaces the names before it, leaves
    // every name as it was: the earlier files byte for byte with their modes and
    // times, the link a link to the same text, the file with a second link the same
    // file, the free name free, and no new or temporary file.
    void failedReplacementPutsEveryNameBack_data()
    {
        QTest::addColumn<bool>("permission"); // a folder under the name otherwise
        QTest::addColumn<qsizetype>("k");
        QTest::addColumn<bool>("during"); // the name turns wrong after the names were checked
        for (const bool permission : {false, true}) {
            for (const auto &[k, which] : {std::pair{0, "first"}, {2, "middle"}, {4, "last"}}) {
                for (const bool during : {false, true}) {
                    QTest::addRow("%s at the %s of 5, %s", permission ? "another user's file" : "a folder", which,
                        during ? "while replacing" : "from the start")
                        << permission << qsizetype(k) << during;
                }
            }
        }
    }
    void failedReplacementPutsEveryNameBack()
    {
        QFETCH(bool, permission);
        QFETCH(qsizetype, k);
        QFETCH(bool, during);
#ifdef Q_OS_UNIX
        if (permission && ::geteuid() != 0)
            QSKIP("a file of another user in a shared folder is made by root");
#else
        if (permission)
            QSKIP("the refusal is made with a shared folder of Unix and a second user");
#endif
        for (const bool named : {false, true}) {
            RunFolder folder;
            folder.makePriors();
            QStringList elsewhere = listing(folder.elsewhere);
            // What stood there before the run, with the obstacle under name k.
            QStringList expected = listing(folder.path);
            const auto obstruct = [&] {
                const QString name = folder.names.at(k);
                QFile::remove(folder.file(k));
                if (permission)
                    makeFile(folder.file(k), "de outro usuário");
                else
                    QVERIFY(QDir(folder.path).mkdir(name));
                expected.removeIf([&](const QString &line) { return line.startsWith(name + u": "_s); });
                expected << name + u": "_s + describe(folder.file(k));
                expected.sort();
            };

            QString message;
            if (!permission) {
                WholeFile::Options options{named, {}};
                if (during) {
                    options.between = [&](Step step, qsizetype index) {
                        if (step == Step::Replacing && index == k)
                            obstruct();
                    };
                } else {
                    obstruct();
                }
                try {
                    WholeFile::write(folder.path, folder.run(), options);
                    QFAIL("the run did not fail");
                } catch (const ReducaoError &error) {
                    message = error.message();
                }
                QCOMPARE(message, folder.sentence(k, u"esse nome é de uma pasta"_s));
            }
#ifdef Q_OS_UNIX
            else {
                // The shared folder is root's, open to all with the sticky bit, and
                // the run is the user nobody's, as are the files that stand there.
                const passwd *nobody = ::getpwnam("nobody");
                QVERIFY(nobody);
                QCOMPARE(::chmod(QFile::encodeName(folder.scratch.path()).constData(), 0755), 0);
                QCOMPARE(::chmod(QFile::encodeName(folder.path).constData(), 01777), 0);
                for (const QString &path : {folder.file(1), folder.file(2), folder.file(3), folder.file(4)}) {
                    QCOMPARE(::lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
                }
                expected = listing(folder.path);
                elsewhere = listing(folder.elsewhere);
                Writer writer;
                if (during) {
                    writer.start(folder, QStringList{u"--stop"_s, u"replacing:%1"_s.arg(k)} + namedOption(named), true);
                    QVERIFY(writer.stopped());
                    obstruct();
                    writer.resume();
                } else {
                    obstruct();
                    writer.start(folder, namedOption(named), true);
                }
                QCOMPARE(writer.exitCode(), 1);
                message = writer.error();
                QCOMPARE(message,
                    folder.sentence(k,
                        during ? u"a operação não é permitida a este usuário"_s
                               : u"o arquivo que tem esse nome é de outro usuário, e a pasta só deixa cada usuário "
                                 u"substituir os próprios arquivos"_s));
            }
#endif
            QCOMPARE(listing(folder.path), expected);
            QCOMPARE(listing(folder.elsewhere), elsewhere);
        }
    }

    // Nothing that a run did not make is removed, whatever its name, its age or its
    // content: not by a run, nor by a run after a killed one.
    void lookAlikeFilesAreNeverRemoved()
    {
        for (const bool afterKilled : {false, true}) {
            RunFolder folder;
            folder.makePriors();
            plantLookAlikes(folder.path);
            const QStringList before = listing(folder.path);
            if (afterKilled) {
                Writer writer;
                writer.start(folder, {u"--stop"_s, u"replaced:2"_s});
                QVERIFY(writer.stopped());
                writer.killNow();
            }
            WholeFile::write(folder.path, u"outro.xml"_s, "novo");
            QCOMPARE(without(listing(folder.path), {u"outro.xml"_s}), before);
        }
    }

    // A writer killed (SIGKILL) or stopped (SIGTERM, SIGINT, SIGHUP) at any point of
    // its run leaves each name with its old file or its new one, whole. A stop waits
    // for the names: the run puts them back, says so and ends with 128 and the
    // signal, or, once every name had its new file, finishes. After a kill the next
    // run in the folder puts the names back, or finishes a run that was whole, and
    // leaves nothing of it; no file that the run did not make is touched.
    // (Windows: killed only, and its files always have names.)
    void stoppedWriterLeavesEachNameWhole_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("signal"); // Killed: killed outright
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("whole"); // every name had its new file by then
        struct Point
        {
            const char *stop;
            bool whole;
        };
        const Point points[] = {
            {"written:0", false},
            {"written:4", false},
            {"replacing:0", false},
            {"replaced:0", false},
            {"replaced:2", false},
            {"replaced:4", false},
            {"discarding:0", true},
            {"discarding:4", true},
        };
#ifdef Q_OS_UNIX
        const std::pair<int, const char *> stops[] = {{Killed, "SIGKILL"}, { SIGTERM, "SIGTERM" }};
        const bool namings[] = {false, true};
#else
        const std::pair<int, const char *> stops[] = {{Killed, "killed"}};
        const bool namings[] = {true};
#endif
        for (const Point &point : points) {
            for (const auto &[signal, name] : stops) {
                for (const bool named : namings) {
                    QTest::addRow("%s at %s%s", name, point.stop, named ? ", named" : "")
                        << QString::fromLatin1(point.stop) << signal << named << point.whole;
                }
            }
        }
#ifdef Q_OS_UNIX
        QTest::newRow("SIGINT at replaced:2") << u"replaced:2"_s << int(SIGINT) << false << false;
        QTest::newRow("SIGHUP at replaced:2") << u"replaced:2"_s << int(SIGHUP) << false << false;
        QTest::newRow("SIGINT at discarding:1") << u"discarding:1"_s << int(SIGINT) << false << true;
#endif
    }
    void stoppedWriterLeavesEachNameWhole()
    {
        QFETCH(QString, stop);
        QFETCH(int, signal);
        QFETCH(bool, named);
        QFETCH(bool, whole);
        RunFolder folder;
#ifdef Q_OS_UNIX
        if (!named && !unnamedFilesIn(folder.path))
            QSKIP("this file system has no files without a name");
#endif
        folder.makePriors();
        plantLookAlikes(folder.path);
        const QStringList before = listing(folder.path);
        const QStringList elsewhere = listing(folder.elsewhere);

        Writer writer;
        writer.start(folder, QStringList{u"--stop"_s, stop} + namedOption(named));
        QVERIFY(writer.stopped());
        if (signal == Killed) {
            writer.killNow();
            for (qsizetype i = 0; i < folder.names.size(); ++i)
                QVERIFY2(folder.oldOrNew(i, before), qPrintable(folder.names.at(i)));
            WholeFile::write(folder.path, u"depois.xml"_s, "depois");
        } else {
#ifdef Q_OS_UNIX
            writer.signalAndResume(signal);
#endif
            QCOMPARE(writer.exitCode(), 128 + signal);
            QCOMPARE(writer.error(),
                whole ? QString()
                      : u"A gravação na pasta \"%1\" foi interrompida (%2): nenhum arquivo foi gravado, e os que já "
                        u"existiam ficaram como estavam."_s.arg(folder.path,
                            signal == SIGTERM      ? u"SIGTERM"_s
                                : signal == SIGINT ? u"SIGINT"_s
                                                   : u"SIGHUP"_s));
        }

        const QStringList after = without(listing(folder.path), {u"depois.xml"_s});
        if (whole) {
            QCOMPARE(without(after, folder.names), without(before, folder.names));
            for (qsizetype i = 0; i < folder.names.size(); ++i)
                QVERIFY2(folder.holdsNew(i), qPrintable(folder.names.at(i)));
#ifdef Q_OS_UNIX
            // The old r3 went, and its other link stays.
            QCOMPARE(readBytes(QDir(folder.elsewhere).filePath(u"outro link"_s)),
                QByteArray("anterior 3, com outro link\n"));
#endif
        } else {
            QCOMPARE(after, before);
            QCOMPARE(listing(folder.elsewhere), elsewhere);
        }
    }

    // Two writers into one folder, the first stopped at a point of its run while the
    // second runs to its end: each name ends with the file of the run that wrote it
    // last, whole. No name is left with its old file, the second leaves alone what
    // the first has aside, and nothing of either run stays.
    void twoWritersIntoOneFolder_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<qsizetype>("secondsFirst"); // names that end with the second's file
        QTest::newRow("while writing") << u"written:1"_s << qsizetype(0);
        QTest::newRow("before the first name") << u"replacing:0"_s << qsizetype(0);
        QTest::newRow("after two names") << u"replaced:1"_s << qsizetype(2);
        QTest::newRow("before a name that was free") << u"replacing:3"_s << qsizetype(3);
        QTest::newRow("after the last name") << u"replaced:4"_s << qsizetype(5);
        QTest::newRow("whole, removing the old files") << u"discarding:1"_s << qsizetype(5);
    }
    void twoWritersIntoOneFolder()
    {
        QFETCH(QString, stop);
        QFETCH(qsizetype, secondsFirst);
        // r3 is free, after names that hold files.
        RunFolder folder;
        folder.makePriors();
        QVERIFY(QFile::remove(folder.file(3)));
#ifdef Q_OS_UNIX
        QVERIFY(QFile::remove(QDir(folder.elsewhere).filePath(u"outro link"_s)));
#endif
        plantLookAlikes(folder.path);
        const QStringList before = listing(folder.path);

        Writer first;
        first.start(folder, {u"--stop"_s, stop, u"--tag"_s, u"primeira"_s});
        QVERIFY(first.stopped());
        Writer second;
        second.start(folder, {u"--tag"_s, u"segunda"_s});
        QCOMPARE(second.exitCode(), 0);
        first.resume();
        QCOMPARE(first.exitCode(), 0);
        for (qsizetype i = 0; i < folder.names.size(); ++i) {
            QVERIFY2(
                folder.holdsNew(i, i < secondsFirst ? u"segunda"_s : u"primeira"_s), qPrintable(folder.names.at(i)));
        }
        QCOMPARE(without(listing(folder.path), folder.names), without(before, folder.names));
        QCOMPARE(readBytes(QDir(folder.elsewhere).filePath(u"alvo"_s)), QByteArray("alvo\n"));
    }

#ifdef Q_OS_UNIX
    // A name that another program wrote while a run stood between its steps keeps
    // that program's file when the run fails and puts its names back, and is told; so
    // it does when the run was killed and a later run puts it right. The other names
    // are as they were.
    void nameAnotherWriterTookIsKept()
    {
        for (const bool killed : {false, true}) {
            RunFolder folder;
            folder.makePriors();
            plantLookAlikes(folder.path);
            const QStringList before = listing(folder.path);
            Writer writer;
            writer.start(folder, {u"--stop"_s, u"replaced:2"_s});
            QVERIFY(writer.stopped());
            // Another program replaces r1 as careful programs do, by a rename.
            const QString theirs = QDir(folder.path).filePath(u"deles.tmp"_s);
            makeFile(theirs, "de outro programa\n");
            QCOMPARE(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(folder.file(1)).constData()), 0);
            QStringList expected = without(before, {u"r1.xml"_s}) << u"r1.xml: "_s + describe(folder.file(1));
            if (killed) {
                writer.killNow();
                WholeFile::write(folder.path, u"depois.xml"_s, "depois");
            } else {
                // The run fails at its last name.
                QVERIFY(QFile::remove(folder.file(4)));
                QVERIFY(QDir(folder.path).mkdir(folder.names.at(4)));
                expected = without(expected, {u"r4.xml"_s}) << u"r4.xml: "_s + describe(folder.file(4));
                writer.resume();
                QCOMPARE(writer.exitCode(), 1);
                QCOMPARE(writer.error(),
                    folder.sentence(4, u"esse nome é de uma pasta"_s)
                        + u" O arquivo \"r1.xml\" foi gravado por outro programa durante esta gravação e ficou como "
                          u"ele o deixou."_s);
            }
            expected.sort();
            QCOMPARE(without(listing(folder.path), {u"depois.xml"_s}), expected);
        }
    }

#ifdef Q_OS_LINUX
    // A run whose names cannot be put back (the folder made immutable while it
    // replaced them) says where each old file stayed; its record stays too, and the
    // next run, once this one is gone, puts the names back and removes the record.
    void rollbackThatCannotFinishSaysWhereFilesStayed()
    {
        RunFolder folder;
        if (!unnamedFilesIn(folder.path))
            QSKIP("this file system has no files without a name");
        folder.makePriors();
        const QStringList before = listing(folder.path);
        const int descriptor = ::open(QFile::encodeName(folder.path).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(descriptor >= 0);
        const auto closeFolder = qScopeGuard([descriptor] { ::close(descriptor); });
        long flags = 0;
        if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0)
            QSKIP("this file system keeps no flags of a folder");
        const auto immutable = [&](bool on) {
            long set = on ? flags | FS_IMMUTABLE_FL : flags & ~long(FS_IMMUTABLE_FL);
            return ::ioctl(descriptor, FS_IOC_SETFLAGS, &set) == 0;
        };
        Writer writer;
        writer.start(folder, {u"--stop"_s, u"replaced:1"_s});
        QVERIFY(writer.stopped());
        if (!immutable(true)) {
            writer.killNow();
            QSKIP("making a folder immutable takes a privilege this process lacks");
        }
        const auto mutableAgain = qScopeGuard([&] { immutable(false); });
        writer.resume();
        QCOMPARE(writer.exitCode(), 1);
        const QString notPermitted = u"a operação não é permitida a este usuário"_s;
        const QRegularExpression expected(u"^"_s + QRegularExpression::escape(folder.sentence(2, notPermitted))
            + QRegularExpression::escape(u" Não foi possível deixar \"r1.xml\" como estava: %1. O arquivo anterior "
                                         u"ficou em \""_s.arg(notPermitted))
            + u"(\\.r1\\.xml\\.[0-9a-z]{13}\\.tmp)"_s
            + QRegularExpression::escape(u"\". Não foi possível deixar \"r0.xml\" como estava: %1."_s.arg(notPermitted))
            + u"$"_s);
        const QString error = writer.error();
        const QRegularExpressionMatch match = expected.match(error);
        QVERIFY2(match.hasMatch(), qPrintable(error));
        QCOMPARE(readBytes(QDir(folder.path).filePath(match.captured(1))), QByteArray("anterior 1\n"));

        QVERIFY(immutable(false));
        WholeFile::write(folder.path, u"depois.xml"_s, "depois");
        QCOMPARE(without(listing(folder.path), {u"depois.xml"_s}), before);
    }
#endif

    // A folder that this user may not write into refuses the run before anything
    // is written.
    void folderWithoutWritePermission()
    {
        if (::geteuid() != 0)
            QSKIP("the folder of another user is made by root");
        RunFolder folder;
        folder.makePriors();
        QCOMPARE(::chmod(QFile::encodeName(folder.scratch.path()).constData(), 0755), 0);
        const QStringList before = listing(folder.path);
        Writer writer;
        writer.start(folder, {}, true);
        QCOMPARE(writer.exitCode(), 1);
        QCOMPARE(writer.error(), folder.sentence(0, u"permissão negada"_s));
        QCOMPARE(listing(folder.path), before);
    }

    // A file-size limit (ulimit -f) fails the run like a full disk, told in a
    // sentence, with nothing of the run left.
    void sizeLimitFailsTheRun()
    {
        for (const bool named : {false, true}) {
            RunFolder folder;
            folder.makePriors();
            const QStringList before = listing(folder.path);
            // Above the fourth file's size, below the last one's.
            const rlim_t limit = rlim_t(writerBytes(folder.names.at(3), 3).size() + 10);
            Writer writer;
            writer.process.setChildProcessModifier([limit] {
                const rlimit size{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &size);
            });
            writer.start(folder, namedOption(named));
            QCOMPARE(writer.exitCode(), 1);
            QCOMPARE(writer.error(), folder.sentence(4, u"o arquivo passa do tamanho máximo permitido"_s));
            QCOMPARE(listing(folder.path), before);
        }
    }

    // A run of more files than the process may hold open at once: files without a
    // name each hold a descriptor until they take their name, named ones until their
    // sync, and those the descriptors cannot hold go to disk at once.
    void runOfManyFilesWithFewDescriptors_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("without a name") << false;
        QTest::newRow("named temporaries") << true;
    }
    void runOfManyFilesWithFewDescriptors()
    {
        QFETCH(bool, named);
        RunFolder folder;
        folder.makePriors();
        for (int i = int(folder.names.size()); i < 300; ++i)
            folder.names << u"r%1.xml"_s.arg(i);
        Writer writer;
        writer.process.setChildProcessModifier([] {
            const rlimit descriptors{100, 100};
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
        });
        writer.start(folder, namedOption(named));
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(writer.error(), QString());
        QCOMPARE(entriesOf(folder.path).size(), folder.names.size());
        for (qsizetype i = 0; i < folder.names.size(); ++i)
            QCOMPARE(readBytes(folder.file(i)), writerBytes(folder.names.at(i), i));
    }
#endif

private:
    static QStringList namedOption(bool named)
    {
        return named ? QStringList{u"--named"_s} : QStringList{};
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
