#pragma once

#include "cli/CommandLine.h"
#include "core/Errors.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The command line as the program runs it, in the test's own process: parsed,
// executed behind the door's guard, its output and error output kept.
struct CommandRun
{
    int code = -1;
    QString out;
    QString err;
};

inline CommandRun runCommand(const QStringList &arguments)
{
    CommandRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    const std::optional<QString> failure = guard([&] {
        const Outcome<CommandLine::Request> request
            = CommandLine::parse(QStringList{QStringLiteral("gera-xml-reducao-z")} + arguments);
        if (request)
            run.code = CommandLine::execute(*request, out, err).exitCode;
        else
            err << request.refusal().message << u'\n';
    });
    if (failure) {
        err << *failure << u'\n';
        run.code = CommandLine::Failed;
    }
    out.flush();
    err.flush();
    return run;
}
