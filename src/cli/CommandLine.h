#pragma once

#include "core/ReductionHeader.h"
#include "core/Refusal.h"
#include "import/ReductionSelection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <chrono>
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

// A header value that an option gives to the reductions exported: the one table
// that parsing, the help text and the sentences of the export are made from.
struct Override
{
    enum class Form { Text, Amount };
    // What a run of several reductions does with it: each takes it, the newest or
    // the oldest one takes it (the others' follow from it), or it is for one
    // reduction only.
    enum class InRun { Every, Newest, Oldest, Refused };

    QStringView option; // without its dashes
    QStringView valueName;
    HeaderField field;
    Form form;
    InRun inRun;
    bool required;
    QStringView what; // the value as a sentence names it
    QStringView help;
};

inline constexpr std::array<Override, 4> Overrides{{
    {u"gt-final", u"VALOR", HeaderField::GtFinal, Override::Form::Amount, Override::InRun::Newest, true, u"o Gt Final",
        u"O Gt Final (98765,43 ou 98.765,43); com --todas ou uma faixa, o da última redução."},
    {u"ecf", u"NÚMERO", HeaderField::NEcf, Override::Form::Text, Override::InRun::Every, true, u"o Nº ECF",
        u"O Nº ECF."},
    {u"coo-inicial", u"COO", HeaderField::CooInicial, Override::Form::Text, Override::InRun::Oldest, false,
        u"o COO inicial",
        u"O COO inicial, em vez do que o arquivo traz; com --todas ou uma faixa, o da redução mais antiga."},
    {u"coo-final", u"COO", HeaderField::CooFinal, Override::Form::Text, Override::InRun::Refused, false, u"o COO final",
        u"O COO final, em vez do que o arquivo traz; só para uma redução."},
}};

// The override of a header value; nothing for a value no option gives.
const Override *overrideOf(HeaderField field);

// What the arguments ask for.
struct Request
{
    enum class Kind { Window, List, Export, Help, Version };

    Kind kind = Kind::Window;
    QString file; // the fiscal memory file; may be empty for the window
    // The file's name as the system's bytes, where the system names files by bytes
    // (Unix); empty when it was not given.
    QByteArray nativeFile;
    // The reductions to export.
    ReductionSelection::Criteria selection;
    // The header values the options give, and which of them were given.
    ReductionHeader given;
    QList<HeaderField> givenFields;
    std::optional<QString> pasta;
    // Reductions whose recorded gross sales are not their totalizers' sum are
    // written too, with the sum, instead of refusing the export.
    bool acceptDivergence = false;

    bool gives(HeaderField field) const { return givenFields.contains(field); }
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
// name is taken where a name need not be text. Bad usage is refused with one
// sentence.
Outcome<Request> parse(const QStringList &arguments, const QList<QByteArray> &nativeArguments = {});

// The help text and the version line.
QString helpText();
QString versionText();

// A text as a terminal should get it: control characters and invisible format
// characters (a right-to-left override) written as \xHH or \uHHHH, so that a text
// read from a file can neither drive the terminal nor disguise itself. A text with
// none of them is handed back as it is, without a copy.
QString escapeControls(QStringView text);
QString escapeControls(const QString &text);

// What a command did: its exit code, and the files it wrote.
struct Ran
{
    int exitCode = Failed;
    QStringList written;
};

// What the error output is: a terminal shows how far the reading of a file that
// takes longer than progressAfter has come, on a line that rewrites itself.
struct ErrorOutput
{
    bool terminal = false;
    std::chrono::milliseconds progressAfter = std::chrono::seconds(1);
};

// Runs a request that needs no window. Results go to out, messages to err.
Ran execute(const Request &request, QTextStream &out, QTextStream &err, const ErrorOutput &errorOutput = {});

// The whole command line without a window: parses, runs, reports; any failure is a
// sentence on err and exit code Failed, and an output that cannot be written fails
// the command. For main().
int run(const QStringList &arguments, const QList<QByteArray> &nativeArguments = {});

} // namespace CommandLine
