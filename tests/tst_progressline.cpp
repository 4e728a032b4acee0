// How far the reading of a file has come, on the command line's error output: a
// line that rewrites itself on a terminal once the reading has taken a while, and
// is gone before anything else is said; nothing on an output that is no terminal.
#include "cli/CommandLine.h"
#include "cli/ProgressLine.h"
#include "support/Locale.h"
#include "support/TestData.h"

#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestProgressLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    void rewritesItselfOnATerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("late"); // the reading has taken longer than the wait
        QTest::addColumn<QString>("written");
        QTest::newRow("a terminal, a long reading")
            << true << true
            << u"\rLendo o arquivo: 0 %\rLendo o arquivo: 42 %\rLendo o arquivo: 100 %\r                      \r"_s;
        QTest::newRow("a terminal, a short reading") << true << false << QString();
        QTest::newRow("no terminal") << false << true << QString();
    }
    void rewritesItselfOnATerminal()
    {
        QFETCH(bool, terminal);
        QFETCH(bool, late);
        QFETCH(QString, written);
        QString text;
        QTextStream err(&text);
        {
            ProgressLine progress(err, terminal, late ? 0ms : 1h);
            // The same figure twice is written once.
            for (const double share : {0.0, 0.42, 0.421, 1.0})
                QCOMPARE(progress(share), FiscalMemoryReader::Progress::Continue);
        }
        QCOMPARE(text, written);
    }

    // The commands read their file through it: the line is erased before the
    // listing's notices, and the listing itself goes to the output untouched.
    void commandsShowIt()
    {
        const Outcome<CommandLine::Request> request = CommandLine::parse(
            {u"gera-xml-reducao-z"_s, u"--listar"_s, fiscalMemoryFile(u"reduction-twice-last-wins.txt"_s)});
        QVERIFY(request);
        QString quiet;
        QString listing;
        {
            QTextStream out(&listing);
            QTextStream err(&quiet);
            QCOMPARE(CommandLine::execute(*request, out, err).exitCode, int(CommandLine::Done));
        }
        QString shown;
        QString again;
        {
            QTextStream out(&again);
            QTextStream err(&shown);
            QCOMPARE(
                CommandLine::execute(*request, out, err, {.terminal = true, .progressAfter = 0ms}).exitCode,
                int(CommandLine::Done));
        }
        QCOMPARE(again, listing);
        QVERIFY2(!quiet.isEmpty() && !quiet.contains(u'\r'), qPrintable(quiet));
        const qsizetype erased = shown.lastIndexOf(u'\r');
        QVERIFY2(shown.startsWith(u"\rLendo o arquivo: "_s) && erased > 0, qPrintable(shown));
        QCOMPARE(shown.sliced(erased + 1), quiet);
    }
};

QTEST_GUILESS_MAIN(TestProgressLine)
#include "tst_progressline.moc"
