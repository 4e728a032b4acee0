/*
 * Turns the staged reductions into per-printer arrays sorted by CRZ, with prefix sums of gross
 * sales. Table signals only set a flag; the next look-up rebuilds everything in one pass. The
 * arrays of a printer share their index, the place, which the lists of unread amounts and user
 * changes refer to.
 */
#include "import/GrossSalesRuns.h"

#include "import/ConsecutiveReductions.h"
#include "import/RecordLayout.h"
#include "import/StagedFile.h"

#include <algorithm>
#include <tuple>

GrossSalesRuns::GrossSalesRuns(const MemTable &reductions)
    : m_table(reductions)
{
    const auto stale = [this] { m_stale = true; };
    connect(&reductions, &MemTable::reset, this, stale);
    connect(&reductions, &MemTable::rowsInserted, this, stale);
    connect(&reductions, &MemTable::rowsRemoved, this, stale);
    connect(&reductions, &MemTable::rowChanged, this, stale);
}

const GrossSalesRuns::Printer *GrossSalesRuns::printer(const QString &serial)
{
    refresh();
    const std::optional<MemTable::Stored> stored = m_table.findShared(int(ReductionField::nfabricacao), serial);
    if (!stored)
        return nullptr;
    // A serial number whose rows were all left out for their CRZ text has no entry here. The
    // pointer returned holds until the next rebuild clears the map.
    const auto found = m_printers.find(stored->bits());
    return found != m_printers.end() ? &found->second : nullptr;
}

void GrossSalesRuns::refresh()
{
    if (!m_stale)
        return;
    m_printers.clear();
    struct Staged
    {
        qint64 serial;
        qint64 crz;
        int row;
    };
    std::vector<Staged> staged;
    staged.reserve(std::size_t(m_table.recordCount()));
    for (int row = 0; row < m_table.recordCount(); ++row) {
        const QString crzText = m_table.textAt(row, ReductionField::crz);
        const std::optional<qint64> crz = ConsecutiveReductions::crzNumber(crzText);
        // The number must write back to the same text: "123" would come back as "000123", so that
        // row is left out.
        if (crz && ConsecutiveReductions::crzText(*crz) == crzText)
            staged.push_back({m_table.storedAt(row, int(ReductionField::nfabricacao)).bits(), *crz, row});
    }
    // Row is the last key, so the first of several equal reductions leads them.
    std::sort(staged.begin(), staged.end(),
        [](const Staged &a, const Staged &b) { return std::tie(a.serial, a.crz, a.row) < std::tie(b.serial, b.crz, b.row); });

    Printer *printer = nullptr;
    qint64 user = 0;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        const Staged &s = staged[i];
        if (i > 0 && s.serial == staged[i - 1].serial && s.crz == staged[i - 1].crz)
            continue; // the same reduction again: its first row is the one named
        if (!printer || s.serial != staged[i - 1].serial) {
            printer = &m_printers[s.serial];
            // The leading 0 keeps sums one longer than crzs: sales of 500 and 700 cents give 0,
            // 500, 1200.
            printer->sums.push_back(0);
        }
        const qsizetype place = qsizetype(printer->crzs.size());
        const qint64 rowUser = m_table.storedAt(s.row, int(ReductionField::coduser)).bits();
        if (place > 0 && rowUser != user)
            printer->userChanges.push_back(place);
        user = rowUser;
        const std::optional<Money> grossSales = RecordLayout::impliedCents(
            m_table.textAt(s.row, ReductionField::vendabruta), RecordLayout::E12::GrossSales);
        if (!grossSales)
            printer->unread.push_back(place);
        printer->crzs.push_back(s.crz);
        printer->rows.push_back(s.row);
        printer->sums.push_back(printer->sums.back() + quint64(grossSales.value_or(Money()).cents()));
    }
    // Cleared last, so a rebuild cut short by an exception is done again.
    m_stale = false;
}
