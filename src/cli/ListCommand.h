#pragma once

class QString;
class QTextStream;

// gera-xml-reducao-z --listar ARQUIVO: the reductions of a fiscal memory file as
// the import stages them, one tab-separated line each after a header line.
namespace ListCommand {

int execute(const QString &file, QTextStream &out, QTextStream &err);

} // namespace ListCommand
