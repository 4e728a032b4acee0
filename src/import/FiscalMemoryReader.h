#pragma once

#include <QString>
#include <QStringView>

#include <chrono>
#include <functional>
#include <optional>

class QIODevice;
class StagedFile;

// Reading a fiscal memory text file: its E12 lines (one per Z reduction) and E13
// lines (the partial totalizers of each reduction) become the staged file's
// reductions and their totalizers, from which a reduction is taken.
namespace FiscalMemoryReader {

// The file is read this much at a time: few enough reads for a file of hundreds of
// MB, and a block still in the processor's cache while its lines are cut.
inline constexpr qsizetype DefaultBlockSize = 1024 * 1024;

enum class Progress { Continue, Cancel };

struct ReadOptions
{
    qsizetype blockSize = DefaultBlockSize;
    // Told the share of the file read (0 to 1) after the first block, after a block
    // once progressInterval has passed since it was last told, and after the last
    // block; Cancel stops the import, which then stages nothing.
    std::function<Progress(double share)> progress = {};
    std::chrono::milliseconds progressInterval = std::chrono::milliseconds(50);
};

// What an import did. The window enlarges itself and shows the grid when the file
// held at least one line, even if none of them was a reduction.
struct ImportSummary
{
    qsizetype lineCount = 0;
    qsizetype reductions = 0; // reductions staged from the file
    qsizetype totalizers = 0; // totalizers staged from it, or given a new value
    qsizetype replacedReductions = 0; // reductions of earlier imports that a reduction read again replaced
    bool cancelled = false;
    // False for a file without a single reduction or totalizer line (an empty file,
    // one that is not a fiscal memory file); nothing of it is taken.
    bool holdsReductions = true;
    // The brand of the file's last E01 line, when it has one.
    std::optional<QString> brand;
    // The sentence that tells of a NUL that ended the file's text before its last
    // line, naming that line and the lines not read; each reduction staged from the
    // file carries it among its notices.
    std::optional<QString> textEnd;

    bool showsChooser() const { return lineCount > 0 && !cancelled && holdsReductions; }
};

// The sentence for a file that holds no reduction.
inline constexpr QStringView NoReductionMessage = u"O arquivo não tem nenhuma redução Z (nenhuma linha E12).";

// Stages a file read from a device open for reading, in blocks. Every line is
// checked before anything is staged: an E13 value that is not 13 digits, a CRZ that
// is no number, an E12 date that is no day of the calendar or lies outside 1990 to
// 2099, or E12 gross sales that are not 14 digits throw FileContentError naming the
// line and the text found, and a cancel returns a summary marked cancelled; either
// way the staged file stays as it was. A file without reduction and totalizer lines
// stages nothing.
//
// A reduction is its serial number and CRZ (a number: "   123" and "000123" are one
// reduction), a totalizer the serial number, CRZ and code; the last line read wins,
// within the file and over earlier imports:
// - a reduction whose E12 line the file holds replaces that reduction and all its
//   totalizers staged before;
// - an E13 line whose reduction has no E12 line in the file gives the staged
//   totalizer of its code its new value in place, and is added to the staged
//   reduction otherwise; without a staged reduction it has nowhere to go.
// The file's reductions stand in the reverse order of their lines ahead of those
// kept; each one's totalizers in the order of their lines.
//
// What the file says of a reduction is staged with it (StagedReduction::notices): a
// NUL that ended the text before the file's last line, an E12 line read again with
// other values, an E13 line of a code read again in the reduction with another
// value (the last stays), a totalizer code outside the table (which is not staged).
// Character fields are staged without the blanks that pad them; each reduction of
// the file gets the first COO of its detail tape, from the E10 lines of its printer
// (StagedReduction::tapeFirstCoo).
ImportSummary stage(QIODevice &source, StagedFile &staged, const ReadOptions &options = {});

// Stages the file at path. Throws SystemError naming the file and the system's
// reason when it cannot be opened or read, and naming the file when it is no
// regular file (a pipe, a device).
ImportSummary importFile(const QString &path, StagedFile &staged, const ReadOptions &options = {});
// As importFile(path), for a file that the system names by bytes which need not be
// text in the locale's encoding (a Unix file name is any bytes but "/" and NUL, and
// one that is not UTF-8 does not survive a QString): nativePath opens it, path
// names it in messages. Where the system names files by text, nativePath is not
// used.
ImportSummary importFile(
    const QString &path, const QByteArray &nativePath, StagedFile &staged, const ReadOptions &options = {});

// Stages the whole file at path for a command that reads it without the window:
// throws FileContentError when it holds no reduction.
ImportSummary stageWholeFile(
    const QString &path, const QByteArray &nativePath, StagedFile &staged, const ReadOptions &options = {});

} // namespace FiscalMemoryReader
