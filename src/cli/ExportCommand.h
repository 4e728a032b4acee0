#pragma once

class QTextStream;

namespace CommandLine {
struct ErrorOutput;
struct Ran;
struct Request;
} // namespace CommandLine

// gera-xml-reducao-z --exportar ARQUIVO --crz N --gt-final VALOR --ecf NÚMERO [...]:
// the file the window writes once that reduction is chosen in the grid and the
// values are typed into their boxes, through the same code and the same checks.
// With --todas or a range of CRZs, the file of each reduction of the run, each the
// file its own export would write given the grand total derived for it; every
// reduction is checked before the first file is written.
namespace ExportCommand {

CommandLine::Ran execute(const CommandLine::Request &request, QTextStream &out, QTextStream &err,
    const CommandLine::ErrorOutput &errorOutput);

} // namespace ExportCommand
