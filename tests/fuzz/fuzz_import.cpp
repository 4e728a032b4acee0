// libFuzzer target over the fiscal memory file import. The first byte of an input
// chooses the size of the blocks the file is read in (1 to 192 bytes, or the usual
// size); the rest is the file. Its lines are read in those blocks and in the usual
// ones with each scan of the line reader, which must hand on the same lines or the
// same error. It is staged in those blocks and in the usual ones, which must give
// the same rows or the same error; then staged again, and every staged reduction's
// choice is run. Crashes, sanitizer reports and broken invariants are findings.
#include "core/Errors.h"
#include "core/MemTable.h"
#include "core/Reduction.h"
#include "import/FiscalMemoryReader.h"
#include "import/LineReader.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"
#include "support/TableRows.h"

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

// The rows of each reduction (serial number and CRZ, the fourth and fifth fields)
// in their order; how the rows of different reductions interleave does not count.
QStringList byReduction(QStringList rows)
{
    const auto reduction = [](const QString &row) { return row.section(u'|', 3, 4); };
    std::stable_sort(
        rows.begin(), rows.end(), [&](const QString &a, const QString &b) { return reduction(a) < reduction(b); });
    return rows;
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
    MemTable &cds_import_E12{staged.cds_import_E12};
    MemTable &cdsTemp{staged.cdsTemp};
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
    require(tableRows(inBlocks.cds_import_E12) == tableRows(whole.cds_import_E12));
    require(tableRows(inBlocks.cdsTemp) == tableRows(whole.cdsTemp));
    if (!first) {
        // The import refuses the file as a whole.
        require(inBlocks.cds_import_E12.recordCount() == 0 && inBlocks.cdsTemp.recordCount() == 0);
        return 0;
    }
    require(first->lineCount == reference->lineCount && first->brand == reference->brand);
    require(inBlocks.cds_import_E12.recordCount() == first->reductions
        && inBlocks.cdsTemp.recordCount() == first->totalizers);

    // Read again, the file replaces all it staged: the tables hold what they held.
    const QStringList reductions = tableRows(inBlocks.cds_import_E12);
    const QStringList totalizers = byReduction(tableRows(inBlocks.cdsTemp));
    const auto again = inBlocks.stage(bytes, blockSize);
    require(again && again->replacedReductions == first->reductions);
    require(tableRows(inBlocks.cds_import_E12) == reductions);
    require(byReduction(tableRows(inBlocks.cdsTemp)) == totalizers);

    const int rows = inBlocks.staged.reductionCount();
    for (int row = 0; row < std::max(rows, 1) && row < 16; ++row) {
        const ReductionId id = row < rows ? inBlocks.staged.identity(row) : ReductionId();
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(inBlocks.staged, id);
        inBlocks.reduction.replaceRows(taken.rows);
        const auto totals = ReductionChoice::stagedTotals(inBlocks.staged, id);
        require(inBlocks.reduction.rows().size() == totals.totalizers);
        require(inBlocks.reduction.grossSales() == totals.grossSales);
    }
    return 0;
}
