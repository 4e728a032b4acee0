#pragma once

#include "core/Errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// The program's command line. Without options it opens the window, on a file
// when one is named; --listar and --exportar read a fiscal memory file and run
// without a window, so they work where no display is.
namespace CommandLine {

// Exit codes of the commands.
enum ExitCode {
    Done = 0, // listed, or the files were written
    Refused = 1, // a check of the export refused a reduction; nothing was written
    Failed = 2, // bad usage, a file that cannot be read, a bad line, an unknown CRZ, a write error
};

// Arguments the command line cannot take; the message is one sentence.
class UsageError : public ReducaoError
{
public:
    using ReducaoError::ReducaoError;
};

// What the arguments ask for.
struct Request
{
    enum class Kind { Window, List, Export, Help, Version };
    // The reductions to export: the one of a CRZ, those of a range of CRZs, or all
    // of the file (of one serial number).
    enum class Selection { One, Range, All };

    Kind kind = Kind::Window;
    QString file; // the fiscal memory file; may be empty for the window
    // The file's name as the system's bytes, where the system names files by bytes
    // (Unix); empty when it was not given.
    QByteArray nativeFile;
    Selection selection = Selection::One;
    QString crz; // as given, for the messages
    qint64 firstCrz = 0;
    qint64 lastCrz = 0;
    qint64 gtFinal = 0; // in cents; of the last reduction of a range
    QString ecf;
    std::optional<qint64> vendaBruta; // in cents
    std::optional<QString> cooInicial;
    std::optional<QString> cooFinal;
    std::optional<QString> serie;
    std::optional<QString> pasta;
};

// True when the arguments (argv as the process got them) ask for something that
// runs without a window: a command, help, version, or an option the window does
// not know, whose error is then told on the terminal.
bool runsWithoutWindow(int argc, char *argv[]);

// The sentence that tells why the window cannot open where no display is, and what
// works there instead; nothing when a display, or a windowing that needs none, is
// at hand, as far as can be told before the windowing starts. For a start that
// would open the window.
std::optional<QString> missingDisplay(int argc, char *argv[]);

// Parses the arguments (the application's, program name first). nativeArguments,
// when given, are the same arguments as the system's bytes, from which the file's
// name is taken where a name need not be text. Throws UsageError with one sentence
// on bad usage.
Request parse(const QStringList &arguments, const QList<QByteArray> &nativeArguments = {});

// The help text and the version line.
QString helpText();
QString versionText();

// A text as a terminal should get it: control characters and invisible format
// characters (a right-to-left override) written as \xHH or \uHHHH, so that a text
// read from a file can neither drive the terminal nor disguise itself.
QString escapeControls(QStringView text);

// Runs a request that needs no window and returns its exit code. Results go to
// out, messages to err.
int execute(const Request &request, QTextStream &out, QTextStream &err);

// The whole command line without a window: parses, runs, reports; an output that
// cannot be written fails the command. For main().
int run(const QStringList &arguments, const QList<QByteArray> &nativeArguments = {});

} // namespace CommandLine
