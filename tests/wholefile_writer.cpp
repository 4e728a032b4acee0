// A run of WholeFile::write in a process of its own, for the tests that stop, kill,
// race or limit a writer (tst_wholefile).
//
// usage: wholefile_writer <folder> [--named] [--tag TEXT]
//            [--stop written|replacing|replaced|discarding:<index>] <name>...
//
// Writes the names given into the folder, file i holding writerBytes(name, i, tag).
// With --named the files go through named temporary files. With --stop it prints
// "parado" at that point of the run and waits there for a line on its input. It
// holds stops as the command line does: a failure's sentence goes to the error
// output, with exit code 1; a run that a stop ended says so and exits with 128 and
// the signal's number, as does one that a stop came to after it was whole. A wrong
// call exits with 2.

#include "core/Errors.h"
#include "core/Interruption.h"
#include "core/WholeFile.h"
#include "support/WriterRun.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN); // as the program does
#endif
    Interruption::install(Interruption::AfterHeld::Report);
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString folder = arguments.takeFirst();
    WholeFile::Options options;
    WholeFile::Step stopStep = WholeFile::Step::Written;
    qsizetype stopIndex = -1;
    QString tag;
    while (!arguments.isEmpty() && arguments.first().startsWith(u"--"_s)) {
        const QString option = arguments.takeFirst();
        if (option == u"--named") {
            options.namedTemporaries = true;
        } else if (option == u"--tag" && !arguments.isEmpty()) {
            tag = arguments.takeFirst();
        } else if (option == u"--stop" && !arguments.isEmpty()) {
            const QStringList point = arguments.takeFirst().split(u':');
            const QStringList steps{u"written"_s, u"replacing"_s, u"replaced"_s, u"discarding"_s};
            if (point.size() != 2 || !steps.contains(point.first()))
                return 2;
            stopStep = WholeFile::Step(steps.indexOf(point.first()));
            stopIndex = point.last().toLongLong();
        } else {
            return 2;
        }
    }
    options.between = [&](WholeFile::Step step, qsizetype index) {
        if (step != stopStep || index != stopIndex)
            return;
        std::fputs("parado\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            std::exit(2);
    };

    QList<WholeFile::File> files;
    for (const QString &name : std::as_const(arguments))
        files << WholeFile::File{name, writerBytes(name, files.size(), tag)};
    try {
        WholeFile::write(folder, files, options);
    } catch (const WholeFile::Interrupted &stopped) {
        std::fprintf(stderr, "%s\n", stopped.what());
        return Interruption::exitCode(stopped.signal());
    } catch (const ReducaoError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (const int signal = Interruption::pending())
        return Interruption::exitCode(signal);
    return 0;
}
