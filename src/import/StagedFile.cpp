/*
 * Builds the index of the staged reductions once, in the constructor, and answers lookups from it.
 * Each reduction's gross sales are summed from its totalizers first, because each printer's
 * running sums are made from them. A lookup goes from serial to printer by hash, then from CRZ to
 * row by binary search, which relies on the sorting done here.
 */
#include "import/StagedFile.h"

#include "core/Totalizers.h"

#include <algorithm>
#include <utility>

StagedFile::StagedFile(QList<StagedReduction> reductions, std::vector<StagedTotalizer> totalizers,
    QList<TotalizerCode> codes, std::optional<QString> brand)
    : m_reductions(std::move(reductions))
    , m_totalizers(std::move(totalizers))
    , m_codes(std::move(codes))
    , m_brand(std::move(brand))
{
    // The gross sales of each reduction's document, by the rule of the gross sales
    // (Totalizers::countsInGrossSales), asked once for each code.
    std::vector<bool> counts(std::size_t(m_codes.size()));
    for (qsizetype code = 0; code < m_codes.size(); ++code)
        counts[std::size_t(code)] = Totalizers::countsInGrossSales(m_codes.at(code).category);
    for (StagedReduction &reduction : m_reductions) {
        Money sum;
        for (const StagedTotalizer &totalizer : totalizersOf(reduction)) {
            if (counts[std::size_t(totalizer.code)])
                sum += totalizer.value;
        }
        reduction.totalizersGrossSales = sum;
    }

    // Each printer's places, by CRZ. A file lists a printer's reductions together,
    // so the printer of the row before is tried first.
    Printer *printer = nullptr;
    // Both pointers stay good through the loop: the list no longer changes, and an unordered_map
    // keeps its elements in place as it grows.
    const QString *serial = nullptr;
    for (qsizetype row = 0; row < m_reductions.size(); ++row) {
        const StagedReduction &reduction = m_reductions.at(row);
        if (!serial || *serial != reduction.id.serial) {
            serial = &reduction.id.serial;
            printer = &m_printers[*serial];
        }
        printer->rows.push_back(row);
    }
    for (auto &[key, reductionsOf] : m_printers) {
        std::vector<qsizetype> &rows = reductionsOf.rows;
        const auto crzOf = [this](qsizetype row) { return m_reductions.at(row).id.crz; };
        // The grid lists each file's reductions in the reverse order of its lines.
        std::reverse(rows.begin(), rows.end());
        // Stable, so equal CRZs keep the order the reversal gave: rows 0 and 1 of one CRZ become
        // 1, 0, and rowOf finds row 1.
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) { return crzOf(a) < crzOf(b); });
        reductionsOf.crzs.reserve(rows.size());
        reductionsOf.grossSalesBefore.reserve(rows.size() + 1);
        // The leading zero makes a run's sum a plain difference: sales of 100, 250 and 50 cents
        // give 0, 100, 350, 400, and the last two reductions make 400 - 100 = 300.
        reductionsOf.grossSalesBefore.push_back(WideCents());
        for (std::size_t place = 0; place < rows.size(); ++place) {
            const StagedReduction &reduction = m_reductions.at(rows[place]);
            reductionsOf.crzs.push_back(reduction.id.crz);
            reductionsOf.grossSalesBefore.push_back(
                reductionsOf.grossSalesBefore.back() + WideCents(reduction.totalizersGrossSales));
            // Place 0 has no predecessor and is not noted; users A, A, B, A give 2 and 3.
            if (place > 0 && reduction.user != m_reductions.at(rows[place - 1]).user)
                reductionsOf.userChanges.push_back(qsizetype(place));
        }
    }
}

const StagedFile::Printer *StagedFile::printer(const QString &serial) const
{
    const auto found = m_printers.find(serial);
    return found != m_printers.end() ? &found->second : nullptr;
}

std::optional<qsizetype> StagedFile::rowOf(const ReductionId &id) const
{
    const Printer *reductions = printer(id.serial);
    if (!reductions)
        return std::nullopt;
    // Finds the first CRZ not below the one sought, so equality is still to be checked. Among 5,
    // 7, 9, a search for 8 stops at 9 and gives nothing; 7 stops at place 1, which is also its
    // place in rows.
    const auto found = std::lower_bound(reductions->crzs.begin(), reductions->crzs.end(), id.crz);
    if (found == reductions->crzs.end() || *found != id.crz)
        return std::nullopt;
    return reductions->rows[std::size_t(found - reductions->crzs.begin())];
}

const StagedReduction *StagedFile::find(const ReductionId &id) const
{
    const std::optional<qsizetype> row = rowOf(id);
    return row ? &m_reductions.at(*row) : nullptr;
}
