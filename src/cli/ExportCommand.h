#pragma once

class QTextStream;

namespace CommandLine {
struct Request;
}

// gera-xml-reducao-z --exportar ARQUIVO --crz N --gt-final VALOR --ecf NÚMERO
// [--venda-bruta VALOR] [--serie NÚMERO] [--pasta PASTA]: the file the window writes
// once that reduction is chosen in the grid and the values are typed into their
// boxes, through the same code and the same checks.
namespace ExportCommand {

int execute(const CommandLine::Request &request, QTextStream &out, QTextStream &err);

} // namespace ExportCommand
