#include "core/TextForms.h"
#include "support/AmountTexts.h"
#include "support/Documents.h"
#include "support/TestData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What one finished process left behind. It is filled once, at the end of run(), and a
// default-constructed one stands for a process that never started or did not end in time.
struct Run
{
    // No test expects -1, so a hang, a failed start or a crash cannot pass for one of the
    // program's own exit codes 0, 1 and 2.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The lines of what the program wrote, ended by LF. On Windows it writes the
// console's CR LF, each line alike, and a line ended by LF alone fails the test.
QByteArray writtenLines(const QByteArray &written)
{
#ifdef Q_OS_WIN
    QByteArray lines = written;
    lines.replace("\r\n", "\n");
    if (lines.count('\n') != written.count("\r\n"))
        QTest::qFail("a line written without the console's CR LF", __FILE__, __LINE__);
    return lines;
#else
    return written;
#endif
}

// Runs the real program as a script or a remote shell would: no display and no
// windowing plugin named.
Run run(const QStringList &arguments, const QStringList &extraEnvironment = {},
    const std::function<void()> &inChild = {}, const QString &program = qEnvironmentVariable("REDUCAOZ_PROGRAM"))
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
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    Run result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = writtenLines(process.readAllStandardOutput());
    result.err = writtenLines(process.readAllStandardError());
    return result;
}

// Takes the name as Latin-1, which is enough for the plain ASCII names given here.
QString fixture(const char *name)
{
    return fiscalMemoryFile(QString::fromLatin1(name));
}

// The name expected for CRZ 124 of two-reductions.txt. It carries the serial number and the CRZ
// padded to six digits, so "--crz 124" and "--crz 000124" must both lead to it.
const QString ExportedCrz124 = u"Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml"_s;

// The reductions of consecutive-reductions.txt, by serial number.
const QString RunSerial = u"QB0911BR000000275968"_s;
const QString GapSerial = u"QB0911BR000000400001"_s;
const QString UserSerial = u"QB0911BR000000400002"_s;
const QString RefusedSerial = u"QB0911BR000000400003"_s;

#ifdef Q_OS_UNIX
// A fiscal memory file of daily reductions with twenty totalizers each, for the test
// that limits the program's memory.
bool writeYears(const QString &path, int reductions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray serial = "QB0911BR000000275968 ";
    const QByteArray model = "ECF-IF QB4000 VERS 2";
    file.write("E01" + serial + "ECF-IF QUILLBROOK AUTOMACAO     " + model + "\r\n");
    for (int i = 0; i < reductions; ++i) {
        const QByteArray crz = QByteArray::number(i + 1).rightJustified(6, '0');
        const QByteArray date = QDate(2000, 1, 1).addDays(i).toString(u"yyyyMMdd"_s).toLatin1();
        // Each day's COO after the day before's, so that a run of them exports.
        const QByteArray coo = QByteArray::number(40 * (i + 1)).rightJustified(6, '0');
        // The day's gross sales are those of its twenty totalizers, each of its own code.
        file.write("E12" + serial + model + "01" + crz + coo + "000001" + date + date + "183000"
            + QByteArray::number(190000 + 20 * i).rightJustified(14, '0') + "N\r\n");
        for (int c = 0; c < 20; ++c) {
            file.write("E13" + serial + model + "01" + crz + QByteArray::number(c + 1).rightJustified(2, '0') + "T1800"
                + QByteArray::number(1000 * c + i).rightJustified(13, '0') + "\r\n");
        }
    }
    return file.error() == QFile::NoError;
}
#endif

// Every file of a folder, hidden ones (a write's new files) included.
QStringList filesIn(const QString &folder)
{
    // QDir sorts by name unless told otherwise. Tests rely on that when they take the first name
    // or compare the names with the program's own list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The refusal of an option's amount: the sentence the window's box gives for the
// same text, with the form the command line takes.
QString amountFormSentence(const QString &option, const QString &typed)
{
    return u"O valor de %1 não serve: %2 A forma é 98765,43 ou 98.765,43 (vírgula decimal, pontos só entre grupos "
           u"de três dígitos, sem sinal nem expoente, até 15 dígitos)."_s.arg(
               option, TextForms::conversionErrorMessage(typed));
}
#ifdef Q_OS_UNIX
// Sets up the standard output of the program's process: "full" /dev/full, "pipe" a
// pipe whose reader is gone, "closed" none.
std::function<void()> outputFor(const QString &output)
{
    if (output == u"full") {
        return [] {
            const int full = ::open("/dev/full", O_WRONLY);
            ::dup2(full, STDOUT_FILENO);
        };
    }
    if (output == u"pipe") {
        return [] {
            int ends[2];
            if (::pipe(ends) == 0) {
                ::close(ends[0]);
                ::dup2(ends[1], STDOUT_FILENO);
            }
        };
    }
    return [] { ::close(STDOUT_FILENO); };
}
#endif

const QString NoDisplaySentence = u"Não há tela para abrir a janela (nem DISPLAY nem WAYLAND_DISPLAY); sem ela, use "
                                  u"--listar ARQUIVO ou --exportar ARQUIVO, como mostra --help."_s;

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheStagedReductions_data()
    {
        // The first column holds a full path, the second a path below the test data, resolved only
        // when the test reads it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two reductions") << fixture("two-reductions.txt") << u"command-line/two-reductions.tsv"_s;
        QTest::newRow("several ECFs, a reduction with OPNF")
            << fixture("command-line-checks.txt") << u"command-line/checks.tsv"_s;
        // Escape sequences, a tab, a backslash and a right-to-left override.
        QTest::newRow("control characters escaped")
            << fixture("control-characters.txt") << u"command-line/control-characters.tsv"_s;
    }
    void listsTheStagedReductions()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const Run result = run({u"--listar"_s, file});
        // With the error stream compared first, a failure shows the program's own sentence and not
        // just an unexpected exit code.
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        // Compared as bytes, without decoding, so line ends, tabs between fields and the spelling
        // of escapes all count.
        QCOMPARE(result.out, readBytes(testDataPath(expected)));
    }

    // The same bytes as the window writes after the same choice and typing, also
    // with no language set and with the values typed unformatted or formatted.
    void exportsWhatTheWindowWrites_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("environment");
        // The CRZ comes without its zeros and the grand total without thousands points. The last
        // row gives both in full form and must still lead to the same document.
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
        // The row's values follow the file and the folder, so the program has to accept its
        // options after the file name.
        const Run result
            = run(QStringList{u"--exportar"_s, fixture("two-reductions.txt"), u"--pasta"_s, folder.path()} + values,
                environment);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        const QString path = QDir(folder.path()).filePath(ExportedCrz124);
        // Success prints the path of the written file and a line end, nothing else. Later tests
        // depend on this when they trim the output and open it as a path.
        QCOMPARE(result.out, QDir::toNativeSeparators(path).toUtf8() + '\n');
        // One golden document serves all rows: neither the language of the environment nor the way
        // a value is typed may show in the result.
        QCOMPARE(readDocument(path), golden("export-imported-crz124.xml"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{ExportedCrz124});
    }

    // Each check refuses as the status line of the window would say, writing nothing.
    void refusedChecks_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString file = fixture("command-line-checks.txt");
        // What the window highlights is named as the command line's option or the
        // file's data.
        QTest::newRow("an option given empty") << QStringList{file, u"--crz"_s, u"3"_s, u"--gt-final"_s, u"1"_s,
            u"--ecf"_s, QString(), u"--coo-inicial"_s, u"721"_s} << u"Informe o Nº ECF em --ecf."_s;
        QTest::newRow("two options given empty") << QStringList{file, u"--crz"_s, u"3"_s, u"--gt-final"_s, u"1"_s,
            u"--ecf"_s, QString(), u"--coo-inicial"_s, QString()}
                                                 << u"Informe o COO inicial em --coo-inicial e o Nº ECF em --ecf."_s;
        // The last COO is the reduction's own (E12); the first follows the reduction
        // before, which the file does not hold.
        QTest::newRow("file without the COO range")
            << QStringList{fixture("without-coo-range.txt"), u"--crz"_s, u"900"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s,
                   u"1"_s}
            << u"O arquivo não traz o COO inicial da redução de CRZ 900 (linha E10, ou a redução anterior); informe o "
               u"COO inicial em --coo-inicial."_s;
        QTest::newRow("file without the COO range, in a run")
            << QStringList{fixture("without-coo-range.txt"), u"--todas"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s}
            << u"CRZ 900: O arquivo não traz o COO inicial da redução (linha E10, ou a redução anterior); informe o "
               u"COO inicial em --coo-inicial."_s;
        // One refused reduction of a run stops it before anything is written.
        QTest::newRow("one reduction of a run") << QStringList{fixture("consecutive-reductions.txt"), u"--todas"_s,
            u"--serie"_s, RefusedSerial, u"--gt-final"_s, u"100,00"_s, u"--ecf"_s, u"1"_s, u"--coo-inicial"_s, u"1"_s}
                                                << u"CRZ 8: Hora Informada é inválida."_s;
        QTest::newRow("time") << QStringList{file, u"--crz"_s, u"1"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s}
                              << u"Hora Informada é inválida."_s;
        QTest::newRow("file name") << QStringList{file, u"--crz"_s, u"2"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s,
            u"--coo-inicial"_s, u"711"_s}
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
        QCOMPARE(filesIn(folder.path()), QStringList{});
    }

    // A file without the E10 line exports once the options give the COO range.
    void cooRangeGivenForTheFile()
    {
        QTemporaryDir folder;
        const Run result = run({u"--exportar"_s, fixture("without-coo-range.txt"), u"--crz"_s, u"900"_s,
            u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--coo-inicial"_s, u"000941"_s, u"--coo-final"_s, u"000950"_s,
            u"--pasta"_s, folder.path()});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        // The printed path leads to the document, which spares the test from knowing the file name
        // built for CRZ 900.
        const QByteArray document = readDocument(QString::fromUtf8(result.out.trimmed()));
        QVERIFY(document.contains("<Coo>000950</Coo>"));
        QVERIFY(document.contains("<PrimeiroCoo>000941</PrimeiroCoo>"));
    }

    // The amounts that are taken, and what the document makes of them.
    void amountForms_data()
    {
        // The expected text is the document's form: a decimal point, no grouping and two decimals
        // always. So 1.234 becomes 1234.00, the point being a thousands separator and never a
        // decimal one.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("grandTotal");
        QTest::newRow("decimal comma") << u"98765,43"_s << QByteArray("98765.43");
        QTest::newRow("thousands points") << u"98.765,43"_s << QByteArray("98765.43");
        QTest::newRow("thousands points without decimals") << u"1.234"_s << QByteArray("1234.00");
        // Thirteen digits before the comma and two after make fifteen, the most the form allows.
        // They must come through without rounding.
        QTest::newRow("15 significant digits") << u"9.999.999.999.999,99"_s << QByteArray("9999999999999.99");
    }
    void amountForms()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, grandTotal);
        QTemporaryDir folder;
        const Run result = run({u"--exportar"_s, fixture("two-reductions.txt"), u"--crz"_s, u"124"_s, u"--gt-final"_s,
            typed, u"--ecf"_s, u"1"_s, u"--pasta"_s, folder.path()});
        // Checked before the output is used: after a refusal the output is empty and would not
        // name a document.
        QCOMPARE(result.exitCode, 0);
        QVERIFY(readDocument(QString::fromUtf8(result.out.trimmed()))
                    .contains("<GrandeTotal>" + grandTotal + "</GrandeTotal>"));
    }

    // Any other amount is refused rather than read as something else, with the
    // sentence the window's box gives for the same text; nothing is written.
    void refusedAmountForms_data()
    {
        QTest::addColumn<QString>("typed");
        // These texts are shared through the support header, so a text added there gets a row here
        // too. The row name is the text itself, and newRow copies it, so the temporary from
        // qPrintable may end with the statement.
        for (const QString &text : RefusedAmountTexts)
            QTest::newRow(qPrintable(text)) << text;
        // What only a box of the window takes.
        QTest::newRow("three decimals") << u"1,234"_s;
        // The text starts with a dash but stands where --gt-final wants its value, so it has to be
        // judged as an amount and not reported as an unknown option.
        QTest::newRow("sign") << u"-5"_s;
        QTest::newRow("blanks around") << u" 5"_s;
        // An empty amount gets the amount sentence and exit code 2. An empty --ecf, by contrast,
        // goes through the checks and ends with 1.
        QTest::newRow("empty") << QString();
    }
    void refusedAmountForms()
    {
        QFETCH(QString, typed);
        QTemporaryDir folder;
        const Run result = run({u"--exportar"_s, fixture("two-reductions.txt"), u"--crz"_s, u"124"_s, u"--ecf"_s,
            u"1"_s, u"--pasta"_s, folder.path(), u"--gt-final"_s, typed});
        // For "-5" the expected line holds the option name, the sentence TextForms gives for "-5",
        // and the description of the form, so both the reason and the remedy are checked.
        QCOMPARE(QString::fromUtf8(result.err), amountFormSentence(u"--gt-final"_s, typed) + u'\n');
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(filesIn(folder.path()), QStringList{});
    }

    // A text the document cannot carry is refused before anything is written: in an
    // option naming it, in the file naming its line, in a run naming the reduction.
    void unwritableTexts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString file = fixture("two-reductions.txt");
        const QStringList common{u"--gt-final"_s, u"1"_s};
        // The character is named by its code point and not echoed, so the error line itself
        // carries no escape sequence to the terminal.
        QTest::newRow("escape in --ecf") << QStringList{file, u"--crz"_s, u"124"_s, u"--ecf"_s, u"\x1b[31mRED"_s}
                + common << u"O valor de --ecf contém um caractere que o XML não aceita (U+001B)."_s;
        // A trailing carriage return, easily picked up from a text file with Windows line ends, is
        // refused and not trimmed away.
        QTest::newRow("carriage return after --ecf") << QStringList{file, u"--crz"_s, u"124"_s, u"--ecf"_s, u"001\r"_s}
                + common << u"O valor de --ecf contém um caractere que o XML não aceita (U+000D)."_s;
        QTest::newRow("bell in --coo-final")
            << QStringList{file, u"--crz"_s, u"124"_s, u"--ecf"_s, u"1"_s, u"--coo-final"_s, u"45\x07"_s} + common
            << u"O valor de --coo-final contém um caractere que o XML não aceita (U+0007)."_s;
        // The bad text comes from the file this time, so the sentence points to its line, record
        // type and field. No option is at fault.
        QTest::newRow("tab in the file's model")
            << QStringList{fixture("control-characters.txt"), u"--crz"_s, u"1"_s, u"--ecf"_s, u"1"_s} + common
            << u"A linha 2 do arquivo (E12) traz em Modelo um caractere que o XML não aceita (U+0009)."_s;
        QTest::newRow("in a run")
            << QStringList{fixture("control-characters.txt"), u"--todas"_s, u"--ecf"_s, u"1"_s} + common
            << u"CRZ 1: A linha 2 do arquivo (E12) traz em Modelo um caractere que o XML não aceita (U+0009)."_s;
    }
    void unwritableTexts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const Run result = run(QStringList{u"--exportar"_s} + arguments + QStringList{u"--pasta"_s, folder.path()});
        QCOMPARE(QString::fromUtf8(result.err), message + u'\n');
        // Exit code 2, not 1: such a text counts as unusable input, and not as a reduction refused
        // by a check.
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(filesIn(folder.path()), QStringList{});
    }

    // The gross sales are the sum of the reduction's totalizers; no option replaces it.
    void grossSalesAreTheSum()
    {
        QTemporaryDir folder;
        const Run result = run({u"--exportar"_s, fixture("command-line-checks.txt"), u"--crz"_s, u"5"_s, u"--serie"_s,
            u"QB0911BR000000299999"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--coo-inicial"_s, u"700"_s,
            u"--pasta"_s, folder.path()});
        QCOMPARE(result.exitCode, 0);
        const QByteArray document = readDocument(QString::fromUtf8(result.out.trimmed()));
        QVERIFY(document.contains("<VendaBruta>55</VendaBruta>"));
        QVERIFY(document.contains("<NumeroFabricacao>QB0911BR000000299999</NumeroFabricacao><Marca>"));
        QVERIFY(document.contains("<DataHora>2018-08-05T09:15:00</DataHora>"));

        const Run retired = run({u"--exportar"_s, fixture("command-line-checks.txt"), u"--crz"_s, u"5"_s,
            u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--venda-bruta"_s, u"55"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(retired.exitCode, 2);
        QCOMPARE(QString::fromUtf8(retired.err),
            u"A opção --venda-bruta não existe mais: a Venda Bruta é sempre a soma dos totalizadores da redução.\n"_s);
    }

    // Bad usage and files that cannot be taken: one sentence, exit code 2, no file.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString file = fixture("two-reductions.txt");
        const QString checks = fixture("command-line-checks.txt");
        const QStringList values{u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s};
        QTest::newRow("unknown option") << QStringList{u"--listra"_s, file}
                                        << u"A opção --listra não existe; veja --help."_s;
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
        QTest::newRow("unreadable file") << QStringList{u"--listar"_s, u"/nenhum/arquivo.txt"_s}
                                         << u"Não foi possível abrir o arquivo \"%1\": "_s.arg(
                                                QDir::toNativeSeparators(u"/nenhum/arquivo.txt"_s));
        QTest::newRow("bad value line")
            << QStringList{u"--listar"_s, fixture("value-with-letter.txt")}
            << u"Linha 7 do arquivo: valor \"00000000123A5\" do totalizador não é um número de 13 dígitos."_s;
        QTest::newRow("reduction dated on no day")
            << QStringList{u"--listar"_s, fixture("date-30-february.txt")}
            << u"Linha 4 do arquivo: data \"20180230\" da redução não é uma data do calendário."_s;
        QTest::newRow("reduction dated before any fiscal printer")
            << QStringList{u"--exportar"_s, fixture("date-before-1990.txt"), u"--crz"_s, u"600"_s} + values
            << u"Linha 4 do arquivo: data 31/12/1989 da redução não está entre 01/01/1990 e 31/12/2099."_s;
        const QString noReduction = u"O arquivo não tem nenhuma redução Z (nenhuma linha E12)."_s;
        QTest::newRow("list of a file without reductions")
            << QStringList{u"--listar"_s, fixture("identification-only.txt")} << noReduction;
        QTest::newRow("export of a file without reductions")
            << QStringList{u"--exportar"_s, fixture("identification-only.txt"), u"--crz"_s, u"1"_s} + values
            << noReduction;

        // The small refusals: nothing guessed.
        const QStringList export124{u"--exportar"_s, file, u"--crz"_s, u"124"_s, u"--gt-final"_s, u"1"_s};
        QTest::newRow("an option twice") << export124
                + QStringList{u"--ecf"_s, u"1"_s, u"--pasta"_s, u"a"_s, u"--pasta"_s, u"b"_s}
                                         << u"A opção --pasta foi dada mais de uma vez."_s;
        QTest::newRow("a flag twice") << QStringList{u"--listar"_s, file, u"-listar"_s}
                                      << u"A opção --listar foi dada mais de uma vez."_s;
        QTest::newRow("an option followed by another")
            << QStringList{u"--exportar"_s, file, u"--crz"_s, u"--gt-final"_s, u"1,00"_s, u"--ecf"_s, u"1"_s}
            << u"A opção --crz pede um valor (N)."_s;
        QTest::newRow("an option at the end")
            << export124 + QStringList{u"--ecf"_s} << u"A opção --ecf pede um valor (NÚMERO)."_s;
        QTest::newRow("a flag given a value")
            << QStringList{u"--listar=sim"_s, file} << u"A opção --listar não leva valor."_s;
        QTest::newRow("folder empty") << export124 + QStringList{u"--ecf"_s, u"1"_s, u"--pasta"_s, QString()}
                                      << u"A opção --pasta pede uma pasta, e veio um texto vazio."_s;
        QTest::newRow("folder that is a file")
            << export124 + QStringList{u"--ecf"_s, u"1"_s, u"--pasta"_s, file}
            << u"\"%1\", de --pasta, é um arquivo, não uma pasta."_s.arg(QDir::toNativeSeparators(file));
        QTest::newRow("folder that does not exist")
            << export124 + QStringList{u"--ecf"_s, u"1"_s, u"--pasta"_s, u"/nenhuma/pasta"_s}
            << u"A pasta \"%1\" de --pasta não existe."_s.arg(QDir::toNativeSeparators(u"/nenhuma/pasta"_s));

        // Runs of reductions: asked for in a way that names no run, or a run whose
        // grand totals cannot be derived. Nothing is written.
        const QString consecutive = fixture("consecutive-reductions.txt");
        const QStringList exportRun{u"--exportar"_s, consecutive, u"--gt-final"_s, u"100,00"_s, u"--ecf"_s, u"1"_s};
        QTest::newRow("CRZ and all") << exportRun + QStringList{u"--crz"_s, u"120"_s, u"--todas"_s}
                                     << u"Use --crz ou --todas, não os dois."_s;
        QTest::newRow("range backwards") << exportRun + QStringList{u"--crz"_s, u"125-120"_s}
                                         << u"A faixa de CRZs 125-120 termina antes de começar."_s;
        QTest::newRow("range not of numbers") << exportRun + QStringList{u"--crz"_s, u"120-12x"_s}
                                              << u"A faixa de CRZs \"120-12x\" não está na forma 120-130."_s;
        QTest::newRow("a value of one reduction in a run")
            << exportRun + QStringList{u"--todas"_s, u"--coo-final"_s, u"1"_s}
            << u"A opção --coo-final vale só para uma redução, não com --todas ou uma faixa de CRZs."_s;
        QTest::newRow("reductions of several ECFs")
            << exportRun + QStringList{u"--todas"_s}
            << u"O arquivo tem reduções de mais de um ECF (%1, %2, %3, %4); escolha um com --serie."_s.arg(
                   RunSerial, GapSerial, UserSerial, RefusedSerial);
        QTest::newRow("range with a gap")
            << exportRun + QStringList{u"--crz"_s, u"40-43"_s, u"--serie"_s, GapSerial}
            << u"O arquivo não tem a redução de CRZ 42 do ECF %1: o Gt Final de cada redução vem da seguinte, e por "
               u"isso as reduções precisam ser seguidas."_s.arg(GapSerial);
        QTest::newRow("all with a gap")
            << exportRun + QStringList{u"--todas"_s, u"--serie"_s, GapSerial}
            << u"O arquivo não tem a redução de CRZ 42 do ECF %1: o Gt Final de cada redução vem da seguinte, e por "
               u"isso as reduções precisam ser seguidas."_s.arg(GapSerial);
        QTest::newRow("range beyond the file")
            << exportRun + QStringList{u"--crz"_s, u"119-121"_s}
            << u"O arquivo não tem a redução de CRZ 119 do ECF %1: o Gt Final de cada redução vem da seguinte, e por "
               u"isso as reduções precisam ser seguidas."_s.arg(RunSerial);
        QTest::newRow("range outside the file")
            << exportRun + QStringList{u"--crz"_s, u"200-210"_s}
            << u"O arquivo \"%1\" não tem redução com CRZ de 200 a 210."_s.arg(QDir::toNativeSeparators(consecutive));
        QTest::newRow("user number changes")
            << exportRun + QStringList{u"--todas"_s, u"--serie"_s, UserSerial}
            << u"O nº do usuário muda de 01 para 02 na redução de CRZ 11: o grande total de outro usuário começa de "
               u"novo; exporte as reduções de cada usuário separadamente."_s;
        QTest::newRow("grand total below the later gross sales")
            << QStringList{u"--exportar"_s, consecutive, u"--todas"_s, u"--serie"_s, RunSerial, u"--gt-final"_s,
                   u"1.000,00"_s, u"--ecf"_s, u"1"_s}
            << u"O Gt Final informado é menor que a venda bruta das reduções seguintes: o da redução de CRZ 123 "
               u"ficaria em -235,55."_s;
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
        QCOMPARE(filesIn(folder.path()), QStringList{});
    }

    // A reduction whose gross sales leave out its non-fiscal rows exports; one whose
    // totalizers do not add up to the printer's gross sales is refused, naming its
    // CRZ with both figures, and exports with a warning when the option accepts it.
    void exportsWithTheListsSum_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("grossSales");
        QTest::addColumn<QString>("warning");
        QTest::newRow("non-fiscal rows") << QStringList{fixture("command-line-checks.txt"), u"--crz"_s, u"3"_s,
            u"--coo-inicial"_s, u"721"_s}
                                         << QByteArray("<VendaBruta>30</VendaBruta>") << QString();
        const QStringList cut{fixture("totalizers-cut-short.txt"), u"--crz"_s, u"700"_s};
        QTest::newRow("totalizer lines missing")
            << cut << QByteArray()
            << u"CRZ 700: A venda bruta registrada pelo ECF (300,00) não bate com a soma dos totalizadores (200,00).\n"
               u"Nada foi gravado. Para gravar mesmo assim, com a soma dos totalizadores como venda bruta, use "
               u"--aceitar-divergencia.\n"_s;
        QTest::newRow("totalizer lines missing, accepted")
            << cut + QStringList{u"--aceitar-divergencia"_s} << QByteArray("<VendaBruta>200</VendaBruta>")
            << u"A Venda Bruta que o ECF registrou na redução (300,00) não bate com a soma dos seus totalizadores que "
               u"entram na venda bruta (200,00).\n"_s;
    }
    void exportsWithTheListsSum()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, grossSales); // empty: refused
        QFETCH(QString, warning);
        QTemporaryDir folder;
        const Run result = run(QStringList{u"--exportar"_s} + arguments
            + QStringList{u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(QString::fromUtf8(result.err), warning);
        if (grossSales.isEmpty()) {
            QCOMPARE(result.exitCode, 1);
            QCOMPARE(filesIn(folder.path()), QStringList{});
            return;
        }
        QCOMPARE(result.exitCode, 0);
        QVERIFY(readDocument(QString::fromUtf8(result.out.trimmed())).contains(grossSales));
    }

#ifdef Q_OS_UNIX
    // A write that fails (here the file-size limit of the process, which does not
    // end the program) is an error: exit code 2, its sentence, and an earlier file of
    // that name byte for byte as it was.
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
                const rlimit limit{200, 200};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        QCOMPARE(QString::fromUtf8(result.err),
            u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": o arquivo passa do tamanho máximo permitido.\n"_s
                .arg(ExportedCrz124, QDir::toNativeSeparators(folder.path())));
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
        // Lies in another folder, so the check of its bytes later shows whether the export wrote
        // through the link.
        const QString target = elsewhere.filePath(u"senhas"_s);
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("root:x:0:0") == 10);
        // The object lives on to the end of the test, so without this call the ten bytes could
        // still sit in its buffer when the program runs.
        file.close();
        QVERIFY(QFile::link(target, QDir(folder.path()).filePath(ExportedCrz124)));
        const Run result = run({u"--exportar"_s, fixture("two-reductions.txt"), u"--crz"_s, u"124"_s, u"--gt-final"_s,
            u"1234567,89"_s, u"--ecf"_s, u"001"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(readBytes(target), QByteArray("root:x:0:0"));
        // The link itself has to give way to a regular file. Comparing the document alone would
        // not show this, since reading follows a link.
        QVERIFY(!QFileInfo(QDir(folder.path()).filePath(ExportedCrz124)).isSymLink());
        QCOMPARE(readDocument(QDir(folder.path()).filePath(ExportedCrz124)), golden("export-imported-crz124.xml"));
    }

    // What is not a file of data is refused, not waited for: a pipe, and the files
    // through which the kernel shows itself, one of which waits for messages forever
    // once it has told the last (/proc/kmsg).
    void notAFileIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a pipe") << QString();
        QTest::newRow("/proc/kmsg") << u"/proc/kmsg"_s;
        QTest::newRow("/proc/self/status") << u"/proc/self/status"_s;
        QTest::newRow("a file of /sys") << u"/sys/kernel/mm/transparent_hugepage/enabled"_s;
    }
    void notAFileIsRefused()
    {
        QFETCH(QString, path);
        QTemporaryDir folder;
        if (path.isEmpty()) {
            path = folder.filePath(u"canal"_s);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (!QFileInfo::exists(path)) {
            QSKIP("this system has no such file");
        }
        const Run result = run({u"--listar"_s, path});
        QCOMPARE(QString::fromUtf8(result.err),
            u"O arquivo \"%1\" não pode ser lido: não é um arquivo comum.\n"_s.arg(path));
        QCOMPARE(result.exitCode, 2);
    }

    // A listing that does not all arrive is a failure, not a short success, told in
    // the program's words, whatever language the C library speaks, and in the same
    // words for a listing of two lines and one of thousands: a full disk, a reader
    // that closed the pipe (| head), an output that was closed (>&-).
    void listingThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("reductions"); // 0: the file of two
        QTest::addColumn<QString>("reason");
        for (const int reductions : {0, 3000}) {
            const QByteArray size = reductions == 0 ? "two lines" : "thousands of lines";
            QTest::addRow("full disk, %s", size.constData())
                << u"full"_s << reductions << u"não há espaço livre no disco"_s;
            QTest::addRow("closed pipe, %s", size.constData())
                << u"pipe"_s << reductions << u"quem recebia a saída a fechou"_s;
            QTest::addRow("closed output, %s", size.constData())
                << u"closed"_s << reductions << u"o arquivo ou a saída não está aberto para isso"_s;
        }
    }
    void listingThatCannotBeWritten()
    {
        QFETCH(QString, output);
        QFETCH(int, reductions);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QString file = fixture("two-reductions.txt");
        if (reductions > 0) {
            file = folder.filePath(u"anos.txt"_s);
            QVERIFY(writeYears(file, reductions));
        }
        const Run result = run({u"--listar"_s, file}, {u"LC_ALL=C"_s, u"LANG=C"_s}, outputFor(output));
        QCOMPARE(QString::fromUtf8(result.err), u"Não foi possível escrever a saída do comando: %1.\n"_s.arg(reason));
        QCOMPARE(result.exitCode, 2);
    }

    // The files of an export are written, and only the list of them cannot be: the
    // sentence says they were, and which.
    void writtenFilesSaidWhenTheListCannotBe_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << u"full"_s << u"não há espaço livre no disco"_s;
        QTest::newRow("closed pipe") << u"pipe"_s << u"quem recebia a saída a fechou"_s;
    }
    void writtenFilesSaidWhenTheListCannotBe()
    {
        QFETCH(QString, output);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const Run result = run({u"--exportar"_s, fixture("consecutive-reductions.txt"), u"--crz"_s, u"123-124"_s,
                                   u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s, u"1"_s, u"--aceitar-divergencia"_s,
                                   u"--pasta"_s, folder.path()},
            {}, outputFor(output));
        QCOMPARE(result.exitCode, 2);
        const QStringList written = filesIn(folder.path());
        QCOMPARE(written.size(), 2);
        // After the warnings of the run, the sentence and the files, one a line.
        QStringList lines = QString::fromUtf8(result.err).split(u'\n', Qt::SkipEmptyParts);
        while (!lines.isEmpty() && lines.constFirst().startsWith(u"CRZ "))
            lines.removeFirst();
        QCOMPARE(lines.value(0),
            u"Os arquivos foram gravados, mas não foi possível escrever a lista deles na saída: %1. Foram "
            u"gravados:"_s.arg(reason));
        QCOMPARE(lines.mid(1),
            (QStringList{QDir::toNativeSeparators(QDir(folder.path()).filePath(written.at(0))),
                QDir::toNativeSeparators(QDir(folder.path()).filePath(written.at(1)))}));
    }

    // A file name is bytes; one that is not UTF-8 is still found. QProcess would
    // encode the name as text, so a shell builds it from its bytes.
    void fileNameNotUtf8()
    {
        // Declared before the guard below and so destroyed after it: the file is unlinked first,
        // and the folder is empty when its turn comes.
        QTemporaryDir folder;
        // The single byte E9 followed by a point is not valid UTF-8, so no QString can be turned
        // back into this name. The test therefore creates and removes the file with system calls
        // on the bytes.
        const QByteArray name = QFile::encodeName(folder.path()) + "/caf\xe9.txt";
        const QByteArray bytes = readBytes(fixture("two-reductions.txt"));
        const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(file >= 0);
        // A name the folder's removal cannot spell.
        const auto removeFile = qScopeGuard([&name] { ::unlink(name.constData()); });
        QCOMPARE(::write(file, bytes.constData(), bytes.size()), bytes.size());
        ::close(file);
        // After -c and the script, the shell takes the next two arguments as $0, the program, and
        // $1, the path up to "caf". printf turns octal 351, which is 3 × 64 + 5 × 8 + 1 = 233 or
        // hex E9, into the missing byte. exec puts the program in the place of the shell, so the
        // exit code is the program's own.
        const Run result = run({u"-c"_s, u"exec \"$0\" --listar \"$1$(printf '\\351').txt\""_s,
                                   qEnvironmentVariable("REDUCAOZ_PROGRAM"), folder.filePath(u"caf"_s)},
            {}, {}, u"/bin/sh"_s);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, readBytes(testDataPath(u"command-line/two-reductions.tsv"_s)));
    }

    // A value that is not UTF-8 text is refused, naming the option and showing the
    // bytes, instead of going into the document as U+FFFD. QProcess would encode the
    // value as text, so a shell builds it from its bytes.
    void valueNotUtf8_data()
    {
        QTest::addColumn<QString>("given"); // shell words, $B the byte 0xE9
        QTest::addColumn<QString>("message");
        QTest::newRow("--ecf") << u"--ecf \"caf$B\""_s
                               << u"O valor de --ecf (\"caf\\xE9\") não é texto em UTF-8; escreva-o como texto."_s;
        QTest::newRow("--ecf=") << u"--ecf=\"$B\""_s
                                << u"O valor de --ecf (\"\\xE9\") não é texto em UTF-8; escreva-o como texto."_s;
        QTest::newRow("--coo-inicial")
            << u"--ecf 1 --coo-inicial \"1$B\""_s
            << u"O valor de --coo-inicial (\"1\\xE9\") não é texto em UTF-8; escreva-o como texto."_s;
        QTest::newRow("--pasta")
            << u"--ecf 1 --pasta \"/tmp/$B\""_s
            << u"O valor de --pasta (\"/tmp/\\xE9\") não é texto em UTF-8; escreva-o como texto."_s;
    }
    void valueNotUtf8()
    {
        QFETCH(QString, given);
        QFETCH(QString, message);
        const Run result = run(
            {u"-c"_s,
                u"B=$(printf '\\351'); eval exec \"\\\"$0\\\"\" --exportar \"\\\"$1\\\"\" --crz 124 --gt-final 1 "_s
                    + given,
                qEnvironmentVariable("REDUCAOZ_PROGRAM"), fixture("two-reductions.txt")},
            {}, {}, u"/bin/sh"_s);
        QCOMPARE(QString::fromUtf8(result.err), message + u'\n');
        QCOMPARE(result.exitCode, 2);
    }

    // A --pasta that exists but whose path is longer than the system takes is said to
    // be so, not to be missing.
    void folderPathTooLong()
    {
        QTemporaryDir scratch;
        const QByteArray part(200, 'p');
        QString path = scratch.path();
        int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folder >= 0);
        int depth = 0;
        for (; path.size() <= PATH_MAX; ++depth) {
            QCOMPARE(::mkdirat(folder, part.constData(), 0700), 0);
            const int inner = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = inner;
            path += u'/' + QString::fromLatin1(part);
        }
        ::close(folder);
        // The folders, removed from the deepest up through a descriptor each, since
        // their paths are too long for a removal by path.
        const auto removeFolders = qScopeGuard([&] {
            for (int level = depth; level > 0; --level) {
                int parent = ::open(QFile::encodeName(scratch.path()).constData(), O_RDONLY | O_DIRECTORY);
                for (int step = 1; step < level; ++step) {
                    const int inner = ::openat(parent, part.constData(), O_RDONLY | O_DIRECTORY);
                    ::close(parent);
                    parent = inner;
                }
                ::unlinkat(parent, part.constData(), AT_REMOVEDIR);
                ::close(parent);
            }
        });
        const Run result = run({u"--exportar"_s, fixture("two-reductions.txt"), u"--crz"_s, u"124"_s, u"--gt-final"_s,
            u"1"_s, u"--ecf"_s, u"1"_s, u"--pasta"_s, path});
        QCOMPARE(QString::fromUtf8(result.err),
            u"A pasta \"%1\" de --pasta não pode ser usada: o nome ou o caminho é longo demais.\n"_s.arg(path));
        QCOMPARE(result.exitCode, 2);
    }

    // A stop (SIGTERM, SIGINT, SIGHUP) while an export writes its files waits for
    // them: the program puts back every name it replaced and says so, or, when every
    // name had its new file by then, says that they were written; either way it ends
    // with 128 and the signal's number, and no name is left half replaced.
    void stopDuringAnExport_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("when"); // the run's record is there, or the first temporary name
        QTest::newRow("SIGTERM while writing") << int(SIGTERM) << u".registro"_s;
        QTest::newRow("SIGTERM while replacing") << int(SIGTERM) << u".tmp"_s;
        QTest::newRow("SIGINT while writing") << int(SIGINT) << u".registro"_s;
        QTest::newRow("SIGHUP while writing") << int(SIGHUP) << u".registro"_s;
    }
    void stopDuringAnExport()
    {
        QFETCH(int, signal);
        QFETCH(QString, when);
        QTemporaryDir scratch;
        const QString file = scratch.filePath(u"anos.txt"_s);
        QVERIFY(writeYears(file, 400));
        const QString folder = scratch.filePath(u"pasta"_s);
        QVERIFY(QDir().mkpath(folder));
        const QStringList arguments{u"--exportar"_s, file, u"--todas"_s, u"--ecf"_s, u"1"_s, u"--coo-inicial"_s, u"1"_s,
            u"--pasta"_s, folder, u"--gt-final"_s};
        QCOMPARE(run(arguments + QStringList{u"100.000.000,00"_s}).exitCode, 0);
        const QStringList names = filesIn(folder);
        QCOMPARE(names.size(), 400);
        QHash<QString, QByteArray> before;
        for (const QString &name : names)
            before.insert(name, readBytes(QDir(folder).filePath(name)));

        // The warnings of 400 reductions fill a pipe that no one reads meanwhile.
        const QString errors = scratch.filePath(u"erros.txt"_s);
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(errors);
        process.start(qEnvironmentVariable("REDUCAOZ_PROGRAM"), arguments + QStringList{u"200.000.000,00"_s});
        QVERIFY(process.waitForStarted());
        const auto seen = [&] {
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                if (name.endsWith(when))
                    return true;
            }
            return false;
        };
        QElapsedTimer waited;
        waited.start();
        while (!seen() && process.state() == QProcess::Running && waited.elapsed() < 60000)
            QTest::qSleep(1);
        QVERIFY(seen());
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 128 + signal);
        QStringList err = QString::fromUtf8(readBytes(errors)).split(u'\n', Qt::SkipEmptyParts);
        err.removeIf([](const QString &line) { return line.startsWith(u"CRZ "_s); });
        const QString name = signal == SIGTERM ? u"SIGTERM"_s : signal == SIGINT ? u"SIGINT"_s : u"SIGHUP"_s;
        const bool putBack = err.value(0).startsWith(u"A gravação"_s);
        // Four hundred files synced to disk one by one take far longer than the stop
        // takes to arrive: a stop while they are written always finds the run short of whole.
        QVERIFY(putBack || when != u".registro");
        QCOMPARE(err,
            QStringList{putBack
                    ? u"A gravação na pasta \"%1\" foi interrompida (%2): nenhum arquivo foi gravado, e os "
                      u"que já existiam ficaram como estavam."_s.arg(QDir::toNativeSeparators(folder), name)
                    : u"O programa recebeu %1 depois de gravar os arquivos, que ficaram gravados."_s.arg(name)});
        QCOMPARE(filesIn(folder), names);
        for (const QString &written : names) {
            const QByteArray bytes = readBytes(QDir(folder).filePath(written));
            QVERIFY2(putBack ? bytes == before.value(written) : bytes != before.value(written), qPrintable(written));
        }
    }

    // A run's write that fails (here at its largest file, the file-size limit
    // between it and the others) leaves no file of the run, and an earlier file of a
    // run's name as it was.
    void failedWriteInARunWritesNothing()
    {
        const QStringList arguments{u"--exportar"_s, fixture("consecutive-reductions.txt"), u"--todas"_s, u"--serie"_s,
            RunSerial, u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s, u"1"_s, u"--aceitar-divergencia"_s, u"--pasta"_s};
        QTemporaryDir unlimited;
        const Run sizes = run(arguments + QStringList{unlimited.path()});
        QCOMPARE(sizes.exitCode, 0);
        QList<qint64> written;
        for (const QString &file : filesIn(unlimited.path()))
            written << QFileInfo(QDir(unlimited.path()).filePath(file)).size();
        std::sort(written.begin(), written.end());
        QVERIFY(written.size() == 6 && written.at(4) < written.at(5));
        const rlimit limit{rlim_t(written.at(5) - 1), rlim_t(written.at(5) - 1)};

        QTemporaryDir folder;
        const QString earlierName = filesIn(unlimited.path()).constFirst();
        QFile earlier(folder.filePath(earlierName));
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("anterior") == 8);
        earlier.close();
        const Run result
            = run(arguments + QStringList{folder.path()}, {}, [limit] { ::setrlimit(RLIMIT_FSIZE, &limit); });
        QVERIFY2(result.err.contains("Não foi possível gravar o arquivo"), result.err.constData());
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(filesIn(folder.path()), QStringList{earlierName});
        QCOMPARE(readBytes(folder.filePath(earlierName)), QByteArray("anterior"));
    }
#endif

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where no display is, a start that would open the window says what works
    // instead, rather than letting Qt abort.
    void noDisplayForTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("a file for the window") << QStringList{fixture("two-reductions.txt")} << QStringList{};
        QTest::newRow("the window alone") << QStringList{} << QStringList{};
        QTest::newRow("X11 named, no display")
            << QStringList{fixture("two-reductions.txt")} << QStringList{u"QT_QPA_PLATFORM=xcb"_s};
        QTest::newRow("Wayland or X11, neither there")
            << QStringList{fixture("two-reductions.txt")} << QStringList{u"QT_QPA_PLATFORM=wayland;xcb"_s};
    }
    void noDisplayForTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        const Run result = run(arguments, environment);
        QCOMPARE(QString::fromUtf8(result.err), NoDisplaySentence + u'\n');
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
    }
#endif

    // A run of reductions writes, oldest first, the very files that one export each
    // writes given the grand totals derived from the last one's: each the one after
    // less the gross sales of the document after (CRZ 123's carries the 450,00 of its
    // totalizers, which --aceitar-divergencia lets through though its E12 line says
    // 500,00). The grand totals here are worked out by hand.
    void runWritesWhatSingleExportsWrite_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("gtFinal");
        QTest::addColumn<QStringList>("crzs");
        QTest::addColumn<QStringList>("grandTotals");
        QTest::addColumn<QString>("warnings");
        const QString crz123 = u"CRZ 123: A Venda Bruta que o ECF registrou na redução (500,00) não bate com a soma "
                               u"dos seus totalizadores que entram na venda bruta (450,00).\n"_s;
        QTest::newRow("all") << QStringList{u"--todas"_s} << u"10.000,00"_s
                             << QStringList{u"120"_s, u"121"_s, u"122"_s, u"123"_s, u"124"_s, u"125"_s}
                             << QStringList{u"8.233,95"_s, u"8.314,45"_s, u"8.314,45"_s, u"8.764,45"_s, u"9.999,01"_s,
                                    u"10.000,00"_s}
                             << crz123;
        QTest::newRow("a range") << QStringList{u"--crz"_s, u"121-123"_s} << u"8.764,45"_s
                                 << QStringList{u"121"_s, u"122"_s, u"123"_s}
                                 << QStringList{u"8.314,45"_s, u"8.314,45"_s, u"8.764,45"_s} << crz123;
        QTest::newRow("a range of one") << QStringList{u"--crz"_s, u"124-124"_s} << u"9999,01"_s
                                        << QStringList{u"124"_s} << QStringList{u"9.999,01"_s} << QString();
    }
    void runWritesWhatSingleExportsWrite()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, gtFinal);
        QFETCH(QStringList, crzs);
        QFETCH(QStringList, grandTotals);
        QFETCH(QString, warnings);
        const QString file = fixture("consecutive-reductions.txt");
        const QStringList common{u"--serie"_s, RunSerial, u"--ecf"_s, u"001"_s, u"--aceitar-divergencia"_s};
        QTemporaryDir runFolder;
        const Run runResult
            = run(QStringList{u"--exportar"_s, file, u"--gt-final"_s, gtFinal, u"--pasta"_s, runFolder.path()}
                + selection + common);
        QCOMPARE(QString::fromUtf8(runResult.err), warnings);
        QCOMPARE(runResult.exitCode, 0);
        const QStringList paths = QString::fromUtf8(runResult.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(paths.size(), crzs.size());
        QCOMPARE(filesIn(runFolder.path()).size(), crzs.size());

        for (qsizetype i = 0; i < crzs.size(); ++i) {
            QTemporaryDir oneFolder;
            const Run one = run(QStringList{u"--exportar"_s, file, u"--crz"_s, crzs.at(i), u"--gt-final"_s,
                                    grandTotals.at(i), u"--pasta"_s, oneFolder.path()}
                + common);
            QCOMPARE(one.exitCode, 0);
            const QString path = QString::fromUtf8(one.out.trimmed());
            QCOMPARE(QFileInfo(paths.at(i)).fileName(), QFileInfo(path).fileName());
            QCOMPARE(readDocument(paths.at(i)), readDocument(path));
        }
    }

#ifdef Q_OS_UNIX
    // Twenty years of reductions listed where memory runs short: the program ends with
    // its sentence and exit code 2, never a crash or the library's English words.
    void outOfMemoryIsASentence_data()
    {
        QTest::addColumn<int>("limitKb");
        for (const int kb : {80'000, 100'000, 130'000})
            QTest::newRow(qPrintable(QString::number(kb))) << kb;
    }
    void outOfMemoryIsASentence()
    {
#ifdef REDUCAOZ_SANITIZED
        QSKIP("the sanitizers reserve more address space than any limit leaves");
#endif
        QFETCH(int, limitKb);
        QTemporaryDir folder;
        const QString file = folder.filePath(u"20-anos.txt"_s);
        QVERIFY(writeYears(file, 7300));
        const Run result = run({u"--listar"_s, file}, {}, [limitKb] {
            const rlimit limit{rlim_t(limitKb) * 1024, rlim_t(limitKb) * 1024};
            ::setrlimit(RLIMIT_AS, &limit);
        });
        QVERIFY2(result.exitCode == 0 || result.exitCode == 2, qPrintable(QString::number(result.exitCode)));
        if (result.exitCode == 2)
            QCOMPARE(result.err, u"Não há memória para concluir a operação.\n"_s.toUtf8());
    }
#endif

    void helpAndVersion()
    {
        const Run help = run({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--exportar ARQUIVO --crz N --gt-final VALOR --ecf NÚMERO"));
        QVERIFY(help.out.contains("--exportar ARQUIVO --todas --gt-final VALOR --ecf NÚMERO"));
        QVERIFY(help.out.contains("Opções:"));
        for (const char *option : {"--listar", "--exportar", "--todas", "--crz <N>", "--gt-final <VALOR>",
                 "--ecf <NÚMERO>", "--coo-inicial <COO>", "--coo-final <COO>", "--serie <NÚMERO>", "--pasta <PASTA>",
                 "--aceitar-divergencia", "--help", "--version"})
            QVERIFY2(help.out.contains(option), option);
        QVERIFY(!help.out.contains("--venda-bruta"));
        // The grand-total rule, with its example.
        QVERIFY(
            help.out.contains("com --gt-final 10.000,00 para a redução\n125, que vendeu 0,99, a 124 recebe 9.999,01"));
        const Run version = run({u"-v"_s});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("Gera XML Redução Z 1.0.0.0\n"));
    }
};

// Creates a QCoreApplication, so the tests themselves need no display. The class is declared in a
// source file, so the code moc generates for it has to be included below.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_cli.moc"
