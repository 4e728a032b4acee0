// libFuzzer target over the fiscal memory file import. The first byte of an input
// chooses the size of the blocks the file is read in (1 to 192 bytes, or the usual
// size); the rest is the file. Its lines are read in those blocks and in the usual
// ones with each scan of the line reader, which must hand on the same lines or the
// same error. It is staged in those blocks and in the usual ones, which must give
// the same rows or the same error; then staged again, and every staged reduction's
// choice is run. Crashes, sanitizer reports and broken invariants are findings.
#include "core/Errors.h"
#include "core/Reduction.h"
#include "import/FiscalMemoryReader.h"
#include "import/LineReader.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"
#include "support/StagedRows.h"

#include <QBuffer>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// What the line reader hands on from bytes fed in blocks with a scan: each line read
// and the counts, or the lines up to the refusal and its sentence.
QStringList linesRead(const QByteArray &bytes, qsizetype blockSize, LineReader::Scan scan)
{
    QStringList read;
    LineReader reader(
        [&read](qsizetype number, LineReader::Record type, QStringView text) {
            read << QString::number(number) + u' ' + QString::number(int(type)) + u' ' + text.toString();
        },
        scan);
    try {
        for (qsizetype at = 0; at < bytes.size(); at += blockSize)
            reader.feed(QByteArrayView(bytes).sliced(at, std::min(blockSize, bytes.size() - at)));
        reader.finish();
    } catch (const ReducaoError &error) {
        return read << error.message();
    }
    return read << QString::number(reader.lineCount()) << QString::number(reader.textEndLine())
                << QString::number(reader.linesAfterTextEnd());
}

struct Staging
{
    // The summary, or the error's message when the file is refused.
    std::optional<FiscalMemoryReader::ImportSummary> stage(const QByteArray &bytes, qsizetype blockSize)
    {
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        try {
            return FiscalMemoryReader::stage(file, staged, {.blockSize = blockSize});
        } catch (const ReducaoError &error) {
            refusal = error.message();
            return std::nullopt;
        }
    }

    StagedFile staged;
    Reduction reduction;
    QString refusal;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool localePinned = [] {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return true;
    }();
    Q_UNUSED(localePinned);
    if (size == 0)
        return 0;

    const qsizetype blockSize = data[0] < 192 ? data[0] + 1 : FiscalMemoryReader::DefaultBlockSize;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // In the usual blocks the scans look at whole vectors.
    const QStringList read = linesRead(bytes, FiscalMemoryReader::DefaultBlockSize, LineReader::Scan::Plain);
    for (const LineReader::Scan scan : LineReader::scans()) {
        require(linesRead(bytes, FiscalMemoryReader::DefaultBlockSize, scan) == read);
        require(linesRead(bytes, blockSize, scan) == read);
    }

    Staging inBlocks;
    Staging whole;
    const auto first = inBlocks.stage(bytes, blockSize);
    const auto reference = whole.stage(bytes, FiscalMemoryReader::DefaultBlockSize);
    require(first.has_value() == reference.has_value() && inBlocks.refusal == whole.refusal);
    require(stagedReductions(inBlocks.staged) == stagedReductions(whole.staged));
    require(stagedTotalizers(inBlocks.staged) == stagedTotalizers(whole.staged));
    if (!first) {
        // The import refuses the file as a whole.
        require(inBlocks.staged.reductionCount() == 0 && inBlocks.staged.totalizers().empty());
        return 0;
    }
    require(first->lineCount == reference->lineCount && first->brand == reference->brand);
    require(inBlocks.staged.reductionCount() == first->reductions);

    // Read again, the file replaces all it staged: the staged file holds what it held.
    const QStringList reductions = stagedReductions(inBlocks.staged);
    const QStringList totalizers = stagedTotalizers(inBlocks.staged);
    const auto again = inBlocks.stage(bytes, blockSize);
    require(again && again->replacedReductions == first->reductions);
    require(stagedReductions(inBlocks.staged) == reductions);
    require(stagedTotalizers(inBlocks.staged) == totalizers);

    const qsizetype rows = inBlocks.staged.reductionCount();
    for (qsizetype row = 0; row < std::max<qsizetype>(rows, 1) && row < 16; ++row) {
        const StagedReduction *staged = row < rows ? &inBlocks.staged.reduction(row) : nullptr;
        require(!staged || inBlocks.staged.find(staged->id) == staged);
        const ReductionChoice::TakenReduction taken
            = ReductionChoice::take(inBlocks.staged, staged ? staged->id : ReductionId());
        inBlocks.reduction.replaceRows(taken.rows);
        require(inBlocks.reduction.rows().size() == (staged ? staged->totalizerCount : 0));
        require(inBlocks.reduction.grossSales() == taken.header.vendaBruta);
    }
    return 0;
}
