#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class FieldAccess;
class MemTable;
struct ReductionTotals;

namespace XmlExport {

inline constexpr QStringView FileNamePrefix = u"Atualizado_Quillbrook_DadosReducaoZ_";

inline constexpr QStringView OneFieldMessage = u"Preencha o Campo Destacado.";
inline constexpr QStringView FieldsMessage = u"Preencha os Campos em Destaque.";
inline constexpr QStringView TimeMessage = u"Hora Informada é inválida.";
inline constexpr QStringView SumMessage = u"A Soma dos Totalizadores não bate com o valor da Venda Bruta.";
inline constexpr QStringView FileNameMessage = u"Nº Fabricação ou Crz contém caractere inválido para nome de arquivo.";

// True for the categories that have an element of their own in the document.
bool isExported(QStringView label);

// The document's type code of an exported category ("Tributado ICMS" gives
// "IcmsTributado"); the empty text for any other label.
QString RetornaTotalizadorCorreto(QStringView label);

// One <Totalizadores> element per exported row of the copy, numbered from 1 in
// table order; the copy is left on its last row.
QStringList GeraTotalizadores(MemTable &cds);

// Puts the totalizer elements into the hidden memo, each line followed by CR LF.
void fillMemo(FieldAccess &fields, const QStringList &totalizadores);

// A text as document content: markup characters escaped and every character
// outside ASCII written as a numeric character reference, so the file reads the
// same whatever encoding its reader assumes.
QString escapeText(QStringView text);

// The file name without its extension, from the date, serial number and CRZ.
QString NomeXml(const FieldAccess &fields);

// True when the gross-sales box and the last computed sum are the same amount to
// the cent. An empty sum or a box that does not read as a number never agrees.
bool grossSalesAgree(const QString &boxText, const QString &totalGeral);

// True when a text can stand in a file name without changing the path.
bool isFileNameSafe(QStringView text);

struct Environment
{
    QString programFolder; // where the file is written
    std::function<void(const QString &folder)> openFolder; // shows it afterwards
};

// Opens a folder in the desktop's file manager; a failure is ignored.
void openInFileManager(const QString &folder);

enum class Outcome {
    Written,
    Refused, // a check failed: its message is in the status line
};

// The export command. Copies the rows into `cds`, builds the document, runs the
// checks in order (required fields, time, gross sales, file name) and writes the
// file beside the program, replacing one of the same name. Throws ReducaoError
// when the file cannot be written; an earlier file of that name then stays as it was.
Outcome GeraXml(
    FieldAccess &fields, MemTable &cdsAliq, MemTable &cds, ReductionTotals &totals, const Environment &environment);

} // namespace XmlExport
