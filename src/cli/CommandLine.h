#pragma once

#include "core/Errors.h"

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
    Done = 0, // listed, or the file was written
    Refused = 1, // a check of the export refused the reduction; nothing was written
    Failed = 2, // bad usage, a file that cannot be read, a bad line, an unknown CRZ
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
    Kind kind = Kind::Window;
    QString file; // the fiscal memory file; may be empty for the window
    QString crz;
    QString gtFinal;
    QString ecf;
    std::optional<QString> vendaBruta;
    std::optional<QString> serie;
    std::optional<QString> pasta;
};

// True when the arguments (argv as the process got them) ask for something that
// runs without a window: a command, help, version, or an option the window does
// not know, whose error is then told on the terminal.
bool runsWithoutWindow(int argc, char *argv[]);

// Parses the arguments (the application's, program name first). Throws
// UsageError with one sentence on bad usage.
Request parse(const QStringList &arguments);

// The help text and the version line.
QString helpText();
QString versionText();

// Runs a request that needs no window and returns its exit code. Results go to
// out, messages to err.
int execute(const Request &request, QTextStream &out, QTextStream &err);

// The whole command line without a window: parses, runs, reports. For main().
int run(const QStringList &arguments);

} // namespace CommandLine
