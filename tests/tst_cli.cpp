#include "support/TestData.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real program as a script or a remote shell would: no display and no
// windowing plugin named.
Run run(
    const QStringList &arguments, const QStringList &extraEnvironment = {}, const std::function<void()> &inChild = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    for (const QString &setting : extraEnvironment)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    QProcess process;
    process.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
    if (inChild)
        process.setChildProcessModifier(inChild);
#else
    Q_UNUSED(inChild);
#endif
    process.start(qEnvironmentVariable("REDUCAOZ_PROGRAM"), arguments);
    if (!process.waitForFinished(60000))
        return {};
    Run result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString fixture(const char *name)
{
    return fiscalMemoryFile(QString::fromLatin1(name));
}

const QString ExportedCrz124 = u"Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml"_s;

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheStagedReductions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two reductions") << fixture("two-reductions.txt") << u"command-line/two-reductions.tsv"_s;
        QTest::newRow("several ECFs, a reduction with OPNF")
            << fixture("command-line-checks.txt") << u"command-line/checks.tsv"_s;
    }
    void listsTheStagedReductions()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const Run result = run({u"--listar"_s, file});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, readBytes(testDataPath(expected)));
    }

    // The same bytes as the window writes after the same choice and typing, also
    // with no language set and with the values typed unformatted or formatted.
    void exportsWhatTheWindowWrites_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("environment");
        const QStringList values{u"--crz"_s, u"124"_s, u"--gt-final"_s, u"1234567,89"_s, u"--ecf"_s, u"001"_s};
        QTest::newRow("CRZ as a number") << values << QStringList{};
        QTest::newRow("no language set") << values << QStringList{u"LANG=C"_s, u"LC_ALL=C"_s};
        QTest::newRow("CRZ as staged, grand total formatted, serial named") << QStringList{u"--crz"_s, u"000124"_s,
            u"--gt-final"_s, u"1.234.567,89"_s, u"--ecf"_s, u"001"_s, u"--serie"_s, u"QB0911BR000000275968"_s}
                                                                            << QStringList{};
    }
    void exportsWhatTheWindowWrites()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, environment);
        QTemporaryDir folder;
        const Run result
            = run(QStringList{u"--exportar"_s, fixture("two-reductions.txt"), u"--pasta"_s, folder.path()} + values,
                environment);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        const QString path = QDir(folder.path()).filePath(ExportedCrz124);
        QCOMPARE(result.out, QDir::toNativeSeparators(path).toUtf8() + '\n');
        QCOMPARE(readBytes(path), golden("export-imported-crz124.xml"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{ExportedCrz124});
    }

    // Each check refuses as the status line of the window would say, writing nothing.
    void refusedChecks_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString file = fixture("command-line-checks.txt");
        QTest::newRow("one field empty") << QStringList{file, u"--crz"_s, u"3"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s,
            QString()} << u"Preencha o Campo Destacado."_s;
        QTest::newRow("two fields empty") << QStringList{file, u"--crz"_s, u"3"_s, u"--gt-final"_s, QString(),
            u"--ecf"_s, QString()} << u"Preencha os Campos em Destaque."_s;
        QTest::newRow("time") << QStringList{file, u"--crz"_s, u"1"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s}
                              << u"Hora Informada é inválida."_s;
        QTest::newRow("gross sales typed") << QStringList{file, u"--crz"_s, u"5"_s, u"--serie"_s,
            u"QB0911BR000000275968"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--venda-bruta"_s, u"49,99"_s}
                                           << u"A Soma dos Totalizadores não bate com o valor da Venda Bruta."_s;
        QTest::newRow("file name") << QStringList{file, u"--crz"_s, u"2"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s}
                                   << u"Nº Fabricação ou Crz contém caractere inválido para nome de arquivo."_s;
    }
    void refusedChecks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const Run result = run(QStringList{u"--exportar"_s} + arguments + QStringList{u"--pasta"_s, folder.path()});
        QCOMPARE(QString::fromUtf8(result.err), message + u'\n');
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A gross sales typed after the pencil replaces the sum and is reformatted.
    void grossSalesTypedByHand()
    {
        QTemporaryDir folder;
        const Run result = run({u"--exportar"_s, fixture("command-line-checks.txt"), u"--crz"_s, u"5"_s, u"--serie"_s,
            u"QB0911BR000000299999"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--venda-bruta"_s, u"55"_s,
            u"--pasta"_s, folder.path()});
        QCOMPARE(result.exitCode, 0);
        const QByteArray document = readBytes(QString::fromUtf8(result.out.trimmed()));
        QVERIFY(document.contains("<VendaBruta>55</VendaBruta>"));
        QVERIFY(document.contains("<NumeroFabricacao>QB0911BR000000299999</NumeroFabricacao><Marca>"));
        QVERIFY(document.contains("<DataHora>2018-08-05T09:15:00</DataHora>"));
    }

    // Bad usage and files that cannot be taken: one sentence, exit code 2, no file.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString file = fixture("two-reductions.txt");
        const QString checks = fixture("command-line-checks.txt");
        const QStringList values{u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s};
        QTest::newRow("unknown option") << QStringList{u"--listra"_s, file} << u"Opção desconhecida 'listra'."_s;
        QTest::newRow("list without a file")
            << QStringList{u"--listar"_s} << u"Informe o arquivo da memória fiscal depois de --listar."_s;
        QTest::newRow("two files") << QStringList{u"--listar"_s, file, file}
                                   << u"Informe um só arquivo; foram dados 2."_s;
        QTest::newRow("list and export") << QStringList{u"--listar"_s, u"--exportar"_s, file}
                                         << u"Use --listar ou --exportar, não os dois."_s;
        QTest::newRow("export option without export")
            << QStringList{u"--listar"_s, file, u"--crz"_s, u"1"_s} << u"A opção --crz só vale com --exportar."_s;
        QTest::newRow("export without its values") << QStringList{u"--exportar"_s, file, u"--crz"_s, u"124"_s}
                                                   << u"Para exportar, informe também --gt-final, --ecf."_s;
        QTest::newRow("CRZ not a number")
            << QStringList{u"--exportar"_s, file, u"--crz"_s, u"abc"_s} + values << u"O CRZ \"abc\" não é um número."_s;
        QTest::newRow("unknown CRZ") << QStringList{u"--exportar"_s, file, u"--crz"_s, u"999"_s}
                + values << u"O arquivo \"%1\" não tem redução com o CRZ 999."_s.arg(QDir::toNativeSeparators(file));
        QTest::newRow("CRZ of two serial numbers")
            << QStringList{u"--exportar"_s, checks, u"--crz"_s, u"5"_s} + values
            << u"O CRZ 5 está em reduções de mais de um ECF (QB0911BR000000299999, QB0911BR000000275968); "
               u"escolha uma com --serie."_s;
        QTest::newRow("serial number not on that CRZ")
            << QStringList{u"--exportar"_s, checks, u"--crz"_s, u"5"_s, u"--serie"_s, u"XX"_s} + values
            << u"O arquivo \"%1\" não tem redução com o CRZ 5 e o nº de fabricação XX."_s.arg(
                   QDir::toNativeSeparators(checks));
        QTest::newRow("value not a number") << QStringList{u"--exportar"_s, file, u"--crz"_s, u"124"_s, u"--gt-final"_s,
            u"1.234,5x"_s, u"--ecf"_s,
            u"1"_s} << u"O valor de --gt-final, \"1.234,5x\", não é um número na forma 98765,43."_s;
        QTest::newRow("unreadable file") << QStringList{u"--listar"_s, u"/nenhum/arquivo.txt"_s}
                                         << u"Não foi possível abrir o arquivo \"%1\": "_s.arg(
                                                QDir::toNativeSeparators(u"/nenhum/arquivo.txt"_s));
        QTest::newRow("bad value line")
            << QStringList{u"--listar"_s, fixture("value-with-letter.txt")}
            << u"Linha 7 do arquivo: valor \"00000000123A5\" do totalizador não é um número de 13 dígitos."_s;
        QTest::newRow("reduction dated on no day")
            << QStringList{u"--listar"_s, fixture("date-30-february.txt")}
            << u"Linha 4 do arquivo: data \"20180230\" da redução não é uma data do calendário."_s;
        const QString noReduction = u"O arquivo não tem nenhuma redução Z (nenhuma linha E12)."_s;
        QTest::newRow("list of a file without reductions")
            << QStringList{u"--listar"_s, fixture("identification-only.txt")} << noReduction;
        QTest::newRow("export of a file without reductions")
            << QStringList{u"--exportar"_s, fixture("identification-only.txt"), u"--crz"_s, u"1"_s} + values
            << noReduction;
        QTest::newRow("folder that does not exist")
            << QStringList{u"--exportar"_s, file, u"--crz"_s, u"124"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s,
                   u"--pasta"_s, u"/nenhuma/pasta"_s}
            << u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": "_s.arg(
                   ExportedCrz124, QDir::toNativeSeparators(u"/nenhuma/pasta"_s));
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        if (!arguments.contains(u"--pasta"_s) && arguments.contains(u"--exportar"_s))
            arguments << u"--pasta"_s << folder.path();
        const Run result = run(arguments);
        const QString err = QString::fromUtf8(result.err);
        // A system's reason ends some messages; the sentence up to it is ours.
        QVERIFY2(message.endsWith(u": "_s) ? err.startsWith(message) : err == message + u'\n', qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }

    // A reduction whose gross sales leave out its non-fiscal rows exports; one whose
    // totalizers do not add up to the printer's gross sales exports with a warning.
    void exportsWithTheListsSum_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("grossSales");
        QTest::addColumn<QString>("warning");
        QTest::newRow("non-fiscal rows") << QStringList{fixture("command-line-checks.txt"), u"--crz"_s, u"3"_s}
                                         << QByteArray("<VendaBruta>30</VendaBruta>") << QString();
        QTest::newRow("totalizer lines missing")
            << QStringList{fixture("totalizers-cut-short.txt"), u"--crz"_s, u"700"_s}
            << QByteArray("<VendaBruta>200</VendaBruta>")
            << u"A Venda Bruta que o ECF registrou na redução (300,00) não bate com a soma dos seus totalizadores sem "
               u"OPNF (200,00).\n"_s;
    }
    void exportsWithTheListsSum()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, grossSales);
        QFETCH(QString, warning);
        QTemporaryDir folder;
        const Run result = run(QStringList{u"--exportar"_s} + arguments
            + QStringList{u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(QString::fromUtf8(result.err), warning);
        QCOMPARE(result.exitCode, 0);
        QVERIFY(readBytes(QString::fromUtf8(result.out.trimmed())).contains(grossSales));
    }

#ifdef Q_OS_UNIX
    // A write that fails (here the file-size limit of the process) is an error: exit
    // code 2, its sentence, and an earlier file of that name byte for byte as it was.
    void failedWriteKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QByteArray>("earlier"); // empty: none
        QTest::newRow("no earlier file") << QByteArray();
        QTest::newRow("an earlier file") << QByteArray("<?xml version=\"1.0\"?><EcfDadosReducaoZ>anterior");
    }
    void failedWriteKeepsTheEarlierFile()
    {
        QFETCH(QByteArray, earlier);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(ExportedCrz124);
        if (!earlier.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        }
        const Run result = run({u"--exportar"_s, fixture("two-reductions.txt"), u"--crz"_s, u"124"_s, u"--gt-final"_s,
                                   u"1"_s, u"--ecf"_s, u"1"_s, u"--pasta"_s, folder.path()},
            {}, [] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{200, 200};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        const QString err = QString::fromUtf8(result.err);
        QVERIFY2(err.startsWith(u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": "_s.arg(
                     ExportedCrz124, QDir::toNativeSeparators(folder.path()))),
            qPrintable(err));
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            earlier.isEmpty() ? QStringList{} : QStringList{ExportedCrz124});
        if (!earlier.isEmpty())
            QCOMPARE(readBytes(path), earlier);
    }

    // A link under the file's name is replaced; the file it points to stays.
    void linkUnderTheNameIsReplaced()
    {
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(u"senhas"_s);
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("root:x:0:0") == 10);
        file.close();
        QVERIFY(QFile::link(target, QDir(folder.path()).filePath(ExportedCrz124)));
        const Run result = run({u"--exportar"_s, fixture("two-reductions.txt"), u"--crz"_s, u"124"_s, u"--gt-final"_s,
            u"1234567,89"_s, u"--ecf"_s, u"001"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(readBytes(target), QByteArray("root:x:0:0"));
        QVERIFY(!QFileInfo(QDir(folder.path()).filePath(ExportedCrz124)).isSymLink());
        QCOMPARE(readBytes(QDir(folder.path()).filePath(ExportedCrz124)), golden("export-imported-crz124.xml"));
    }

    // A pipe is refused, not waited for.
    void pipeIsRefused()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"canal"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const Run result = run({u"--listar"_s, path});
        QCOMPARE(QString::fromUtf8(result.err),
            u"O arquivo \"%1\" não pode ser lido: não é um arquivo comum.\n"_s.arg(path));
        QCOMPARE(result.exitCode, 2);
    }
#endif

    void helpAndVersion()
    {
        const Run help = run({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--exportar ARQUIVO --crz N --gt-final VALOR --ecf NÚMERO"));
        QVERIFY(help.out.contains("Opções:"));
        const Run version = run({u"-v"_s});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("Gera XML Redução Z 1.0.0.0\n"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_cli.moc"
