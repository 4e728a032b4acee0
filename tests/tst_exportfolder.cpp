#include "export/OutputFolder.h"
#include "support/Documents.h"
#include "support/Locale.h"
#include "support/ReductionFixture.h"
#include "support/TestData.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// Where the export writes when the program's folder cannot be written. Run as an
// ordinary user (tests/as-user.sh), for whom a folder without write permission is
// one indeed.
class TestExportFolder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;
    QString program; // the program's folder
    // Handed to the window directly. The child process works out its own from HOME and ends up in
    // home/Documents instead.
    QString documents; // the user's documents folder, not made yet

private Q_SLOTS:
    void initTestCase()
    {
#ifdef Q_OS_UNIX
        // Permission bits do not bind root, so the unwritable rows would fail. A skip in
        // initTestCase() leaves out every test function of the class.
        if (::geteuid() == 0)
            QSKIP("root writes into any folder; run through tests/as-user.sh");
#else
        QSKIP("a folder's permissions are not taken away by its attributes here");
#endif
        pinBrazilianLocale();
        QApplication::setStyle(u"Fusion"_s);
        QVERIFY(scratch.isValid());
        documents = scratch.filePath(u"home/Documentos"_s);
    }

    void init()
    {
        program = scratch.filePath(u"programa"_s);
        // Runs before each data row, so a file from an earlier row cannot satisfy a later check.
        // The documents folder stays missing on purpose: the export has to make it.
        QDir(program).removeRecursively();
        QDir(documents).removeRecursively();
        QVERIFY(QDir().mkpath(program));
    }

    void cleanup()
    {
        // Runs after a failed row too. Without write permission the files inside could not be
        // deleted, neither by the next init() nor when scratch is destroyed.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The window writes beside the program while it can (the portable folder), into
    // the documents folder otherwise, says so and opens that folder.
    void windowWritesWhereItCan_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("program folder writable") << true;
        QTest::newRow("program folder without write permission") << false;
    }
    void windowWritesWhereItCan()
    {
        QFETCH(bool, writable);
        if (!writable)
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        // The rest of the test expects a folder chosen by this answer, so a wrong one is caught
        // here first.
        QCOMPARE(OutputFolder::acceptsFiles(program), writable);

        // Both lists are declared before the form because its callbacks hold references to them;
        // they are destroyed after it.
        QStringList errors;
        QStringList opened;
        TForm1 form;
        form.setErrorReporter([&errors](const QString &message) { errors << message; });
        // Has to be set before the clicks below. The callback records the folder, so no file
        // manager opens during the test.
        form.setExportEnvironment({program, [&opened](const QString &folder) { opened << folder; }, documents});
        form.show();
        ReductionHeader header = filledHeader();
        form.showHeader(header);
        form.Cb_TotParcial->setCurrentText(u"Isento ICMS"_s);
        form.ed_valor->setText(u"10"_s);
        form.PNGButton2Click();
        form.PNGButton4Click();
        // Checked before the file, so that a refused export fails with its own message and not
        // merely with a missing file.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

        const QString folder = writable ? program : documents;
        const QString name = XmlName;
        QVERIFY(QFile::exists(QDir(folder).filePath(name)));
        // Hidden files are listed too, so anything left behind in the program folder fails the
        // row, even under a dotted name. Read permission was kept for this listing.
        QCOMPARE(QDir(program).entryList(QDir::Files | QDir::Hidden), writable ? QStringList{name} : QStringList{});
        const QString path = QDir::toNativeSeparators(QDir(folder).filePath(name));
        QCOMPARE(form.Label21->text(),
            writable ? u"Arquivo gravado em \"%1\"."_s.arg(path)
                     : u"A pasta do programa não permite gravar arquivos; arquivo gravado em \"%1\"."_s.arg(path));
        // Exactly one opening is expected, with a separator at the end of the folder.
        QCOMPARE(opened, QStringList{QDir::toNativeSeparators(folder + u'/')});
    }

    // The command line without --pasta does the same and tells it on its error output
    // once the file is written; where the documents folder takes no files either, it
    // says that, and never that the file was written. Without HOME no one knows the
    // documents folder (Qt would name "//Documents"): the program's folder stays, its
    // write fails, and the sentence says both.
    void commandLineWritesWhereItCan_data()
    {
        QTest::addColumn<bool>("documentsWritable");
        QTest::addColumn<bool>("withHome");
        QTest::newRow("documents folder writable") << true << true;
        QTest::newRow("documents folder without write permission") << false << true;
        QTest::newRow("without HOME") << true << false;
    }
    void commandLineWritesWhereItCan()
    {
        QFETCH(bool, documentsWritable);
        QFETCH(bool, withHome);
        // Despite its name this is the documents folder below HOME. init() does not clear it, and
        // the first row's file would otherwise still be there.
        const QString home = scratch.filePath(u"home/Documents"_s);
        QDir(home).removeRecursively();
        if (!documentsWritable) {
            QVERIFY(QDir().mkpath(home));
            QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Restores the permission on every way out, including a failed check or an early return,
        // so that the next row can remove the folder.
        const auto reopen = qScopeGuard(
            [&home] { QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        const QString copy = QDir(program).filePath(u"gera-xml-reducao-z"_s);
        // The copy must come before the write permission goes. With REDUCAOZ_PROGRAM unset the
        // copy fails and the row ends here.
        QVERIFY(QFile::copy(qEnvironmentVariable("REDUCAOZ_PROGRAM"), copy));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The export has to work with no display and no platform plugin chosen for it.
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"QT_QPA_PLATFORM"_s);
        environment.insert(u"HOME"_s, scratch.filePath(u"home"_s));
        // Qt looks for a user-dirs.dirs file here; an inherited setting could send the documents
        // folder outside scratch.
        environment.insert(u"XDG_CONFIG_HOME"_s, scratch.filePath(u"home/.config"_s));
        if (!withHome) {
            environment.remove(u"HOME"_s);
            environment.remove(u"XDG_CONFIG_HOME"_s);
            environment.remove(u"XDG_DOCUMENTS_DIR"_s);
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        // No --pasta is given, which leaves the choice of folder to the program.
        process.start(copy,
            {u"--exportar"_s, fiscalMemoryFile(u"two-reductions.txt"_s), u"--crz"_s, u"124"_s, u"--gt-final"_s,
                u"1234567,89"_s, u"--ecf"_s, u"001"_s});
        // Also false when the program could not be started, so the exit code below belongs to a
        // finished run.
        QVERIFY(process.waitForFinished(60000));
        const QString written = scratch.filePath(u"home/Documents/"_s) + CommandLineName;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        if (!withHome) {
            QCOMPARE(process.exitCode(), 2);
            QCOMPARE(err,
                u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": permissão negada. A pasta de documentos "
                u"não "
                u"pôde ficar no lugar dela: a variável HOME não está definida.\n"_s.arg(
                    CommandLineName, QDir::toNativeSeparators(program)));
            QVERIFY(!QFile::exists(written));
            return;
        }
        if (!documentsWritable) {
            QCOMPARE(process.exitCode(), 2);
            QCOMPARE(process.readAllStandardOutput(), QByteArray());
            // Only the sentence up to the colon is fixed; the reason after it is left open. The
            // single line break shows that nothing else was reported.
            const QString start = u"A pasta do programa não permite gravar arquivos. Não foi possível gravar o arquivo "
                                  u"\"%1\" na pasta \"%2\": "_s.arg(CommandLineName, QDir::toNativeSeparators(home));
            QVERIFY2(err.startsWith(start) && err.count(u'\n') == 1, qPrintable(err));
            QVERIFY(!QFile::exists(written));
            return;
        }
        QCOMPARE(process.exitCode(), 0);
        // Standard output carries the path alone; the notice about the other folder goes to the
        // error output.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), QDir::toNativeSeparators(written) + u'\n');
        QCOMPARE(
            err, u"A pasta do programa não permite gravar arquivos; o arquivo foi gravado na pasta de documentos.\n"_s);
        QCOMPARE(readDocument(written), golden("export-imported-crz124.xml"));
    }

private:
    static inline const QString XmlName
        = u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s;
    // Ends in the --crz argument filled to six digits: 124 gives 000124. It has to change together
    // with the arguments and the input file.
    static inline const QString CommandLineName
        = u"Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml"_s;
};

// The form is a widget and needs the QApplication this macro creates.
QTEST_MAIN(TestExportFolder)
#include "tst_exportfolder.moc"
