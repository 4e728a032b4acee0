#pragma once

class QTextStream;

namespace CommandLine {
struct ErrorOutput;
struct Ran;
struct Request;
} // namespace CommandLine

// gera-xml-reducao-z --listar ARQUIVO: the reductions of a fiscal memory file as
// the import stages them, one tab-separated line each after a header line, with
// the COOs and the totalizers' gross sales a choice would take; what the file says
// of them goes to the error output.
namespace ListCommand {

CommandLine::Ran execute(const CommandLine::Request &request, QTextStream &out, QTextStream &err,
    const CommandLine::ErrorOutput &errorOutput);

} // namespace ListCommand
