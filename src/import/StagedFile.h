#pragma once

#include "core/Money.h"
#include "core/Rate.h"
#include "core/ReductionHeader.h"
#include "import/Hashing.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

// A staged reduction's identity: the serial number without the blanks that pad its
// column (the file's name carries it), and the CRZ's number, so that a CRZ the file
// pads with blanks, "   123", is the same reduction as "000123".
struct ReductionId
{
    QString serial;
    qint64 crz = 0;

    bool operator==(const ReductionId &) const = default;
};

// A COO, the printer's counter of documents: six digits, where the file gives them.
using Coo = std::optional<int>;

// A kind of partial totalizer as the file names it: its code, trimmed ("01T1800",
// "F1"; two codes can share a category and still be two totalizers), and the
// category and rate the table of codes gives it.
struct TotalizerCode
{
    QString code;
    QString category;
    Rate rate;
};

// One partial totalizer of a staged reduction: its code, by its place among the
// staged file's codes, and its value. Only codes of the table are staged.
struct StagedTotalizer
{
    int code = 0;
    Money value;
};

// One Z reduction as its E12 line gives it, with what the lines before it and the
// file say of it. Character fields are staged without the blanks that pad them.
struct StagedReduction
{
    ReductionId id;
    QString brand; // of the latest E01 line before its own; empty without one
    QString model;
    QString user; // the user number as written
    QString cro;
    QDate date; // of the day the reduction closes
    QDate issueDate;
    // "hhmmss" as written, not read as a time: the export's check of the time judges
    // it as it judges a typed one.
    QString issueTime;
    Money grossSales; // as the printer recorded them
    // What its staged totalizers add up to by the rule of the gross sales: the gross
    // sales its document carries. Set by the staged file.
    Money totalizersGrossSales;
    Coo coo; // its own, the day's last document
    // The first COO of the detail tape that holds its own: of the latest E10 line of
    // its file and printer whose range holds it, where one does.
    Coo tapeFirstCoo;
    FileFacts facts;
    qsizetype line = 0; // the number of its E12 line in its file
    QStringList notices; // what its file says of it, in the order it says it
    // Its totalizers among the staged file's, in the order of their lines.
    qsizetype firstTotalizer = 0;
    qsizetype totalizerCount = 0;
};

// A sum of cents wider than Money: a printer's gross sales over all its CRZs (up to
// 999999 days of fourteen digits each) can pass what 64 bits hold. Two's complement
// in 128 bits.
class WideCents
{
public:
    constexpr WideCents() = default;
    constexpr explicit WideCents(Money amount)
        : m_high(amount.isNegative() ? -1 : 0)
        , m_low(quint64(amount.cents()))
    { }

    friend constexpr WideCents operator+(WideCents a, WideCents b)
    {
        const quint64 low = a.m_low + b.m_low;
        return WideCents(a.m_high + b.m_high + (low < a.m_low ? 1 : 0), low);
    }
    friend constexpr WideCents operator-(WideCents a, WideCents b)
    {
        return WideCents(a.m_high - b.m_high - (a.m_low < b.m_low ? 1 : 0), a.m_low - b.m_low);
    }
    // Members compared in order, the high half signed: the order of the values.
    friend constexpr auto operator<=>(WideCents, WideCents) = default;
    friend constexpr bool operator==(WideCents, WideCents) = default;

    // The sum as an amount, for a sum that fits one.
    constexpr Money money() const { return Money::fromCents(qint64(m_low)); }

private:
    constexpr WideCents(qint64 high, quint64 low)
        : m_high(high)
        , m_low(low)
    { }

    qint64 m_high = 0;
    quint64 m_low = 0;
};

// The reductions of the fiscal memory files imported, staged for choosing one: the
// reductions in the order the grid shows them (each file's in the reverse order of
// its lines, ahead of those staged before), each with its totalizers. Built whole
// when a file is staged, with the index by identity and each printer's running sums
// of gross sales; read-only after that.
class StagedFile
{
public:
    // The staged reductions of one printer in the order of their CRZs, with the
    // running sums of the gross sales their documents carry (those of their
    // totalizers), from which the grand totals of a run follow: so that each
    // document's grand total is the one before's plus its own gross sales, also
    // where the printer recorded other gross sales than its totalizers add up to.
    struct Printer
    {
        std::vector<qint64> crzs;
        std::vector<qsizetype> rows; // each one's place among the staged reductions
        // grossSalesBefore[k]: the gross sales of the first k.
        std::vector<WideCents> grossSalesBefore;
        // The places whose user number is not that of the place before.
        std::vector<qsizetype> userChanges;
    };

    StagedFile() = default;
    // Reductions in the order the grid shows them, each naming its stretch of the
    // totalizers, whose codes are places in codes; brand: the last E01 line's. Each
    // reduction's totalizersGrossSales is summed here.
    StagedFile(QList<StagedReduction> reductions, std::vector<StagedTotalizer> totalizers, QList<TotalizerCode> codes,
        std::optional<QString> brand);

    const QList<StagedReduction> &reductions() const { return m_reductions; }
    qsizetype reductionCount() const { return m_reductions.size(); }
    const StagedReduction &reduction(qsizetype row) const { return m_reductions.at(row); }

    // The place of a reduction among the staged ones, and the reduction; nothing
    // when none is staged under that identity.
    std::optional<qsizetype> rowOf(const ReductionId &id) const;
    const StagedReduction *find(const ReductionId &id) const;

    std::span<const StagedTotalizer> totalizersOf(const StagedReduction &reduction) const
    {
        return std::span(m_totalizers)
            .subspan(std::size_t(reduction.firstTotalizer), std::size_t(reduction.totalizerCount));
    }
    const QList<TotalizerCode> &codes() const { return m_codes; }
    const TotalizerCode &code(const StagedTotalizer &totalizer) const { return m_codes.at(totalizer.code); }
    // The staged totalizers, of every reduction.
    const std::vector<StagedTotalizer> &totalizers() const { return m_totalizers; }

    // The reductions of a serial number; nothing when none is staged.
    const Printer *printer(const QString &serial) const;

    // The brand of the last E01 line that an import read; nothing before the first.
    const std::optional<QString> &brand() const { return m_brand; }

private:
    QList<StagedReduction> m_reductions;
    std::vector<StagedTotalizer> m_totalizers;
    QList<TotalizerCode> m_codes;
    std::optional<QString> m_brand;
    std::unordered_map<QString, Printer, TextHash> m_printers;
};
