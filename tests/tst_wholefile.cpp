#include "core/Errors.h"
#include "core/SystemReason.h"
#include "core/WholeFile.h"
#include "support/TestData.h"
#include "support/WriterRun.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

using namespace Qt::StringLiterals;
using WholeFile::Step;

namespace {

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

#ifdef Q_OS_UNIX
// For the tests that kill a writer, which need a process that can be stopped.
QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : entriesOf(folder)) {
        if (WholeFile::isTemporaryName(name))
            found << name;
    }
    return found;
}
#endif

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
};

#ifdef Q_OS_UNIX
bool unnamedFilesIn(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// The test writer (tests/wholefile_writer.cpp) in a process of its own.
struct Writer
{
    QProcess process;

    // Starts it on the folder's run, as the user nobody when `asNobody`.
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
    // Waits until it stopped itself where it was told to: it said so, and the
    // system shows it stopped, so that a signal to go on is not lost before.
    bool stopped()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(30000))
                return false;
        }
        if (process.readLine() != "parado\n")
            return false;
        const QString stat = u"/proc/%1/stat"_s.arg(process.processId());
        for (int wait = 0; wait < 3000; ++wait) {
            // "pid (name) state ...": the state follows the name's closing parenthesis.
            const QByteArray fields = readBytes(stat);
            if (fields.mid(fields.lastIndexOf(')') + 2, 1) == "T")
                return true;
            QTest::qSleep(10);
        }
        return false;
    }
    void resume() { ::kill(pid_t(process.processId()), SIGCONT); }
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
#endif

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

    // Temporary files that a stopped run left are removed by a later run in their
    // folder once they are a day old; nothing else is, whatever it looks like.
    void oldTemporaryFilesGo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<char>("kind"); // f file, d folder, l link
        QTest::addColumn<int>("hoursOld");
        QTest::addColumn<bool>("removed");
        const QString made = WholeFile::temporaryName(u"r1.xml"_s, 0xfedcba9876543210);
        QTest::newRow("a day old") << made << 'f' << 25 << true;
        QTest::newRow("a day old, an earlier version's number") << u".r1.xml.k3j9x2a1b0c.tmp"_s << 'f' << 25 << true;
        QTest::newRow("an hour old") << made << 'f' << 1 << false;
        QTest::newRow("a folder") << made << 'd' << 25 << false;
#ifdef Q_OS_UNIX
        QTest::newRow("a link") << made << 'l' << 25 << false;
#endif
        QTest::newRow("without a number") << u".r1.xml.tmp"_s << 'f' << 25 << false;
        QTest::newRow("a word for the number") << u".r1.xml.javascript.tmp"_s << 'f' << 25 << false;
        QTest::newRow("not hidden") << u"r1.xml.k3j9x2a1b0c.tmp"_s << 'f' << 25 << false;
        QTest::newRow("capitals") << u".r1.xml.K3J9X2A1B0C.tmp"_s << 'f' << 25 << false;
        QTest::newRow("more than 64 bits") << u".r1.xml.3w5e11264sgsg.tmp"_s << 'f' << 25 << false;
        QTest::newRow("another ending") << u".r1.xml.k3j9x2a1b0c.tmp~"_s << 'f' << 25 << false;
        QTest::newRow("without a name") << u"..k3j9x2a1b0c.tmp"_s << 'f' << 25 << false;
    }
    void oldTemporaryFilesGo()
    {
        QFETCH(QString, name);
        QFETCH(char, kind);
        QFETCH(int, hoursOld);
        QFETCH(bool, removed);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString path = folder.filePath(name);
        const QString target = elsewhere.filePath(u"alvo"_s);
        makeFile(target, "alvo");
        if (kind == 'f')
            makeFile(path, "restos");
        else if (kind == 'd')
            QVERIFY(QDir(folder.path()).mkdir(name));
        else
            QVERIFY(QFile::link(target, path));
        setModified(path, QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursOld));
        const QStringList before = listing(folder.path());

        WholeFile::write(folder.path(), u"outro.xml"_s, "novo");
        QStringList after = listing(folder.path());
        after.removeIf([](const QString &line) { return line.startsWith(u"outro.xml: "_s); });
        QCOMPARE(after, removed ? QStringList{} : before);
        QCOMPARE(readBytes(target), QByteArray("alvo"));
    }

#ifdef Q_OS_UNIX
    // A writer killed while it writes or while it replaces names leaves no temporary
    // file when its files have no names until they take their own; with named
    // temporary files it leaves them, and a later run in the folder removes them
    // once they are a day old, and nothing else.
    void killedWriterLeavesNoTemporaryFile_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<qsizetype>("replaced"); // files with their names by then
        QTest::addColumn<bool>("named");
        QTest::addColumn<qsizetype>("left"); // temporary files left
        QTest::newRow("while writing, without names") << u"written:2"_s << qsizetype(0) << false << qsizetype(0);
        QTest::newRow("while replacing, without names") << u"replaced:1"_s << qsizetype(2) << false << qsizetype(0);
        QTest::newRow("while writing, named") << u"written:2"_s << qsizetype(0) << true << qsizetype(3);
        QTest::newRow("while replacing, named") << u"replaced:1"_s << qsizetype(2) << true << qsizetype(3);
    }
    void killedWriterLeavesNoTemporaryFile()
    {
        QFETCH(QString, stop);
        QFETCH(qsizetype, replaced);
        QFETCH(bool, named);
        QFETCH(qsizetype, left);
        RunFolder folder;
        if (!named && !unnamedFilesIn(folder.path))
            QSKIP("this file system has no files without a name");
        folder.makePriors();
        QStringList before;
        for (qsizetype i = 0; i < folder.names.size(); ++i)
            before << describe(folder.file(i));

        Writer writer;
        writer.start(folder, QStringList{u"--stop"_s, stop} + namedOption(named));
        QVERIFY(writer.stopped());
        writer.killNow();

        const QStringList temporaries = temporariesIn(folder.path);
        QCOMPARE(temporaries.size(), left);
        for (qsizetype i = 0; i < folder.names.size(); ++i) {
            if (i < replaced)
                QCOMPARE(readBytes(folder.file(i)), writerBytes(folder.names.at(i), i));
            else
                QCOMPARE(describe(folder.file(i)), before.at(i));
        }
        if (temporaries.isEmpty())
            return;

        // A run right after leaves them: they may be another run's.
        WholeFile::write(folder.path, u"depois.xml"_s, "depois");
        QCOMPARE(temporariesIn(folder.path), temporaries);
        for (const QString &name : temporaries)
            setModified(QDir(folder.path).filePath(name), QDateTime::currentDateTimeUtc().addDays(-2));
        QStringList expected = listing(folder.path);
        expected.removeIf([&](const QString &line) { return temporaries.contains(line.section(u": "_s, 0, 0)); });
        WholeFile::write(folder.path, u"depois.xml"_s, "depois");
        QStringList after = listing(folder.path);
        // depois.xml is written again: only its time changed.
        const auto depois = [](const QString &line) { return line.startsWith(u"depois.xml: "_s); };
        expected.removeIf(depois);
        after.removeIf(depois);
        QCOMPARE(after, expected);
    }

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

    // A run of more files than the process may hold open at once.
    void runOfManyFilesWithFewDescriptors()
    {
        RunFolder folder;
        folder.makePriors();
        for (int i = int(folder.names.size()); i < 300; ++i)
            folder.names << u"r%1.xml"_s.arg(i);
        Writer writer;
        writer.process.setChildProcessModifier([] {
            const rlimit descriptors{100, 100};
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
        });
        writer.start(folder, {});
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(writer.error(), QString());
        QCOMPARE(entriesOf(folder.path).size(), folder.names.size());
        for (qsizetype i = 0; i < folder.names.size(); ++i)
            QCOMPARE(readBytes(folder.file(i)), writerBytes(folder.names.at(i), i));
    }
#endif

    // The reasons an operator meets, in our words whatever the C library speaks;
    // others in Qt's.
    void reasonsInPortuguese_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("EISDIR") << EISDIR << u"esse nome é de uma pasta"_s;
        QTest::newRow("EACCES") << EACCES << u"permissão negada"_s;
        QTest::newRow("EPERM") << EPERM << u"a operação não é permitida a este usuário"_s;
        QTest::newRow("EROFS") << EROFS << u"o sistema de arquivos só permite leitura"_s;
        QTest::newRow("ENOSPC") << ENOSPC << u"não há espaço livre no disco"_s;
        QTest::newRow("EFBIG") << EFBIG << u"o arquivo passa do tamanho máximo permitido"_s;
#ifdef EDQUOT
        QTest::newRow("EDQUOT") << EDQUOT << u"a cota de disco do usuário acabou"_s;
#endif
        QTest::newRow("ENOENT") << ENOENT << u"o arquivo ou a pasta não existe"_s;
        QTest::newRow("ENOTDIR") << ENOTDIR << u"uma parte do caminho não é uma pasta"_s;
        QTest::newRow("EBUSY") << EBUSY << u"o arquivo ou a pasta está em uso"_s;
        QTest::newRow("ETXTBSY") << ETXTBSY << u"o arquivo ou a pasta está em uso"_s;
        QTest::newRow("EMFILE") << EMFILE << u"há arquivos abertos demais"_s;
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << u"o nome é longo demais"_s;
        QTest::newRow("EIO") << EIO << u"erro de leitura ou gravação no disco"_s;
#ifdef Q_OS_UNIX
        QTest::newRow("EXDEV, in Qt's words") << EXDEV << qt_error_string(EXDEV);
#endif
    }
    void reasonsInPortuguese()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(SystemReason::fromErrno(error), reason);
    }

private:
    static QStringList namedOption(bool named)
    {
        return named ? QStringList{u"--named"_s} : QStringList{};
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
