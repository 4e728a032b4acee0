#pragma once

#include "core/Money.h"
#include "core/ReductionHeader.h"
#include "core/Refusal.h"
#include "core/Totalizers.h"
#include "export/OutputFolder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The Z-reduction XML document: its text, its checks, its file name, and the
// export command that writes it.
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

// One <Totalizadores> element per exported row, numbered from 1 in the rows' order.
QStringList GeraTotalizadores(const QList<TotalizerRow> &rows);

// A text as document content: markup characters escaped and every character
// outside ASCII written as a numeric character reference, so the file reads the
// same whatever encoding its reader assumes.
QString escapeText(QStringView text);

// The whole document, each totalizer line followed by CR LF, and CR LF at its end.
QString document(const ReductionHeader &header, const AdjustmentTotals &totals, const QStringList &totalizadores);

// The file name without its extension, from the date, serial number and CRZ.
QString NomeXml(const ReductionHeader &header);

// True when a text can stand in a file name without changing the path.
bool isFileNameSafe(QStringView text);

// A header text that the document cannot carry as it stands: a character that
// XML 1.0 does not allow (a control character, U+FFFE, U+FFFF, half a surrogate
// pair), or a tab or line break, which a reader would not give back as typed. The
// field is empty for a value no box shows (the additional fiscal memory letter).
struct UnwritableText
{
    std::optional<HeaderField> field;
    QString name; // as the window's label names it
    char32_t character;
};
std::optional<UnwritableText> unwritableText(const ReductionHeader &header);
std::optional<char32_t> unwritableCharacter(QStringView text);
// "U+000D".
QString codePoint(char32_t character);

// The checks in order (required values, time, the order of the COOs, the gross
// sales against the sum of the totalizers, file name, texts the document can
// carry); the first that fails, or none. A refusal of the required values
// highlights the empty ones, one of the COOs the last COO, one of a text the field
// that holds it.
std::optional<Refusal> failedCheck(const ReductionHeader &header, Money totalizersSum);

struct ExportOutcome
{
    std::optional<Refusal> refusal; // empty when the file was written
    QString path; // the file written
    QStringList totalizadores; // the totalizer lines of the document
};

// A document built and checked, not yet written: what the export writes once its
// checks pass, so that several reductions can all be checked before any is written.
struct PreparedDocument
{
    std::optional<Refusal> refusal; // the check that failed, if any
    QString fileName; // the file's name in its folder, extension included
    QByteArray bytes; // the file's content
    QStringList totalizadores; // the totalizer lines of the document
};

// The export up to its checks: the totalizer lines and the adjustment totals of the
// rows, the document, and the checks, the gross sales against the rows' sum among
// them.
PreparedDocument prepare(const QList<TotalizerRow> &rows, const ReductionHeader &header);

// Writes prepared documents that passed their checks into the folder, all of them
// or none (WholeFile::write), replacing files of the same names; returns their
// paths in the order given. Throws SystemError when they cannot be written; earlier
// files of those names then stay as they were.
QStringList write(const QList<PreparedDocument> &documents, const QString &folder);
// The same into the chosen folder; where the documents folder stood in for the
// program's and cannot be written either, the sentence says both.
QStringList write(const QList<PreparedDocument> &documents, const OutputFolder::Choice &where);

// The export command: prepares the document and, when all checks pass, writes it
// into the folder, replacing one of the same name. Throws SystemError when the
// file cannot be written; an earlier file of that name then stays as it was.
ExportOutcome GeraXml(const QList<TotalizerRow> &rows, const ReductionHeader &header, const QString &folder);
ExportOutcome GeraXml(
    const QList<TotalizerRow> &rows, const ReductionHeader &header, const OutputFolder::Choice &where);

} // namespace XmlExport
