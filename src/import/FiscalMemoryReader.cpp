#include "import/FiscalMemoryReader.h"

#include "core/Errors.h"
#include "core/HeaderRules.h"
#include "core/ReductionHeader.h"
#include "core/SystemReason.h"
#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/Hashing.h"
#include "import/LineReader.h"
#include "import/RecordLayout.h"
#include "import/StagedFile.h"
#include "import/TotalizerCodes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#else
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <optional>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace FiscalMemoryReader {

namespace {

using namespace RecordLayout;
using Record = LineReader::Record;

QString badValueMessage(qsizetype lineNumber, QStringView value)
{
    return u"Linha %1 do arquivo: valor \"%2\" do totalizador não é um número de 13 dígitos."_s.arg(
        QString::number(lineNumber), value.toString());
}

QString badDateMessage(qsizetype lineNumber, QStringView what, QStringView date)
{
    return u"Linha %1 do arquivo: %2 \"%3\" da redução não é uma data do calendário."_s.arg(
        QString::number(lineNumber), what.toString(), date.toString());
}

QString dateOutOfRangeMessage(qsizetype lineNumber, QStringView what, const QDate &date)
{
    return u"Linha %1 do arquivo: %2 %3 da redução não está entre %4 e %5."_s.arg(QString::number(lineNumber),
        what.toString(), date.toString(u"dd/MM/yyyy"), HeaderFields::firstReductionDate().toString(u"dd/MM/yyyy"),
        HeaderFields::lastReductionDate().toString(u"dd/MM/yyyy"));
}

QString textEndMessage(qsizetype line, qsizetype after)
{
    return u"O texto do arquivo termina num caractere NUL na linha %1: %2."_s.arg(QString::number(line),
        after == 1 ? u"a linha seguinte não foi lida"_s
                   : u"as %1 linhas seguintes não foram lidas"_s.arg(QString::number(after)));
}

QString badGrossSalesMessage(qsizetype lineNumber, QStringView digits)
{
    return u"Linha %1 do arquivo: venda bruta \"%2\" da redução não é um número de 14 dígitos."_s.arg(
        QString::number(lineNumber), digits.toString());
}

QString badCrzMessage(qsizetype lineNumber, QStringView of, QStringView crz)
{
    return u"Linha %1 do arquivo: CRZ \"%2\" %3 não é um número."_s.arg(
        QString::number(lineNumber), crz.toString(), of.toString());
}

QString repeatedReductionMessage(const ReductionId &id, qsizetype earlier, qsizetype later)
{
    return u"O arquivo tem mais de uma linha E12 da redução de CRZ %1 do ECF %2, com valores diferentes (linhas %3 e "
           u"%4); vale a da linha %4."_s.arg(ConsecutiveReductions::crzText(id.crz), id.serial,
               QString::number(earlier), QString::number(later));
}

QString repeatedCodeMessage(const ReductionId &id, const QString &code, qsizetype earlier, qsizetype later)
{
    return u"O arquivo tem mais de uma linha E13 do totalizador \"%1\" da redução de CRZ %2 do ECF %3, com valores "
           u"diferentes (linhas %4 e %5); vale a da linha %5."_s.arg(code, ConsecutiveReductions::crzText(id.crz),
               id.serial, QString::number(earlier), QString::number(later));
}

QString unknownCodeMessage(qsizetype lineNumber, const QString &code, Money value)
{
    return u"Linha %1 do arquivo: o código de totalizador \"%2\" não está na tabela de códigos; o seu valor (%3) "
           u"fica fora da lista, da venda bruta e do documento."_s.arg(
               QString::number(lineNumber), code, TextForms::FormatAmount(value));
}

// A column's text of the line before, handed out again while the lines repeat it:
// the serial number, model, user and CRO of thousands of a printer's lines are held
// once, without a look-up.
class RepeatedText
{
public:
    const QString &operator()(QStringView text)
    {
        if (text != m_last)
            m_last = text.toString();
        return m_last;
    }

private:
    QString m_last;
};

struct IdHash
{
    std::size_t operator()(const ReductionId &id) const noexcept { return qHashMulti(0, id.serial, id.crz); }
};

// The places of codes among a list of them, by their text: a table of places with
// open addressing, so that a file of as many codes as lines finds each code in
// constant time and allocates nothing for one.
class CodeIndex
{
public:
    // The place of the code, whose hash is given; -1 when it is not there.
    qint32 find(QStringView code, std::size_t hash, const QList<TotalizerCode> &codes) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[at];
            if (slot.place < 0)
                return -1;
            if (slot.hash == hash && codes.at(slot.place).code == code)
                return slot.place;
        }
    }

    // Adds a code that find() did not find.
    void insert(std::size_t hash, qint32 place)
    {
        // Kept at most half full, so that a look-up ends after a step or two.
        if (2 * (m_count + 1) > m_slots.size()) {
            std::vector<Slot> slots(std::max<std::size_t>(64, 2 * m_slots.size()));
            for (const Slot &slot : m_slots) {
                if (slot.place >= 0)
                    put(slots, slot);
            }
            m_slots = std::move(slots);
        }
        put(m_slots, {hash, place});
        ++m_count;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        qint32 place = -1;
    };

    static void put(std::vector<Slot> &slots, const Slot &slot)
    {
        std::size_t at = slot.hash & (slots.size() - 1);
        while (slots[at].place >= 0)
            at = (at + 1) & (slots.size() - 1);
        slots[at] = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// A detail tape that an E10 line lists: the COOs it printed, of one printer. A range
// whose last COO is below its first went past 999999.
struct Tape
{
    QString serial;
    int first;
    int last;
};

// The values of two E12 lines of one reduction are the same: a download joined twice.
bool sameValues(const StagedReduction &a, const StagedReduction &b)
{
    return a.model == b.model && a.user == b.user && a.cro == b.cro && a.date == b.date && a.issueDate == b.issueDate
        && a.issueTime == b.issueTime && a.grossSales == b.grossSales && a.coo == b.coo && a.facts == b.facts;
}

// What a file says, line by line, before anything staged changes: its reductions as
// staged records (E12 lines), its totalizers (E13 lines) and the reductions and codes
// it names, each by its place. A file holds hundreds of thousands of totalizers of a
// few thousand reductions and a few dozen codes.
class FileRows
{
public:
    // An E12 line; a later one of the same reduction makes it no longer the latest.
    struct ReductionLine
    {
        StagedReduction reduction;
        qsizetype place; // of its reduction
        bool latest = true;
    };
    // An E13 line of a code outside the table: told, never staged.
    struct UnknownCode
    {
        qint32 place;
        qint32 code;
        Money value;
        qsizetype line;
    };

    // size: the file's bytes, from which the room for its lines is reserved.
    explicit FileRows(qint64 size)
    {
        // An E13 line takes 74 bytes with its break, and a day brings an E12 line with
        // a dozen totalizers or so; a detail download's other lines are not read, so
        // the room is kept to what twenty years of days need.
        totalizers.reserve(std::size_t(std::clamp<qint64>(size / 74, 16, 1 << 18)));
        totalizerPlaces.reserve(totalizers.capacity());
        totalizerLineNumbers.reserve(totalizers.capacity());
        reductionLines.reserve(std::size_t(std::clamp<qint64>(size / 1000, 4, 1 << 14)));
    }

    void read(qsizetype number, Record type, QStringView line)
    {
        switch (type) {
        case Record::E01:
            m_brand = unpadded(field(line, E01::Brand)).toString();
            brand = m_brand;
            break;
        case Record::E10:
            readTape(line);
            break;
        case Record::E12:
            readReduction(number, line);
            break;
        case Record::E13:
            readTotalizer(number, line);
            break;
        }
    }

    // The reductions the file names, by E12 or E13 lines, by place; by place, the
    // latest E12 line among reductionLines, or -1.
    std::vector<ReductionId> ids;
    std::vector<qsizetype> e12;
    std::vector<ReductionLine> reductionLines;
    // The E13 lines of codes of the table, in the order of the lines: each one's
    // totalizer, the place of its reduction and its number in the file.
    std::vector<StagedTotalizer> totalizers;
    std::vector<qint32> totalizerPlaces;
    std::vector<qsizetype> totalizerLineNumbers;
    std::vector<UnknownCode> unknownCodes;
    qsizetype totalizerLines = 0;
    // The codes, by place; those outside the table have no category.
    QList<TotalizerCode> codes;
    // Each reduction's totalizer lines stand together, and none of them came again.
    bool grouped = true;
    bool repeated = false;
    std::optional<QString> brand; // of the last E01 line
    std::vector<Tape> tapes; // of the E10 lines, in their order

private:
    // The CRZ of a line; one that is no number makes the line a bad one.
    static qint64 crzOf(qsizetype number, QStringView line, Column column, QStringView of)
    {
        const QStringView text = field(line, column);
        const std::optional<qint64> crz = RecordLayout::number(text, column);
        if (!crz)
            throw FileContentError(badCrzMessage(number, of, text));
        return *crz;
    }

    static Coo counter(QStringView text, Column column)
    {
        const std::optional<qint64> value = number(text, column);
        return value ? Coo(int(*value)) : std::nullopt;
    }

    // A tape without both of its COOs holds none that is known.
    void readTape(QStringView line)
    {
        const Coo first = counter(field(line, E10::FirstCoo), E10::FirstCoo);
        const Coo last = counter(field(line, E10::LastCoo), E10::LastCoo);
        if (first && last)
            tapes.push_back({m_tapeSerials(unpadded(field(line, E10::Serial))), *first, *last});
    }

    void readReduction(qsizetype number, QStringView line)
    {
        // A reduction dated on no day of the calendar, or on a day no fiscal printer
        // wrote, is a bad line, as a bad value is.
        std::array<QDate, 2> dates;
        constexpr std::array<std::pair<Column, QStringView>, 2> DateColumns{
            {{E12::Date, u"data"}, {E12::IssueDate, u"data de emissão"}}};
        for (std::size_t i = 0; i < dates.size(); ++i) {
            const auto &[column, what] = DateColumns[i];
            dates[i] = date(field(line, column));
            if (!dates[i].isValid())
                throw FileContentError(badDateMessage(number, what, field(line, column)));
            if (dates[i] < HeaderFields::firstReductionDate() || dates[i] > HeaderFields::lastReductionDate())
                throw FileContentError(dateOutOfRangeMessage(number, what, dates[i]));
        }
        // So is one whose gross sales are cut short or are no number: the runs of
        // reductions take each day's grand total from them.
        const QStringView grossSales = field(line, E12::GrossSales);
        const std::optional<Money> cents = impliedCents(grossSales, E12::GrossSales);
        if (!cents)
            throw FileContentError(badGrossSalesMessage(number, grossSales));
        const qsizetype place
            = placeOf(unpadded(field(line, E12::Serial)), crzOf(number, line, E12::Crz, u"da redução"));
        StagedReduction reduction{
            .id = ids[std::size_t(place)],
            .brand = m_brand,
            .model = m_models(unpadded(field(line, E12::Model))),
            .user = m_users(field(line, E12::User)),
            .cro = m_cros(field(line, E12::Cro)),
            .date = dates[0],
            .issueDate = dates[1],
            .issueTime = field(line, E12::IssueTime).toString(),
            .grossSales = *cents,
            .totalizersGrossSales = {},
            .coo = counter(field(line, E12::Coo), E12::Coo),
            .tapeFirstCoo = std::nullopt,
            .facts = {.permiteDescontoIss = field(line, E12::IssqnDiscount) != u"N",
                .mfAdicional = m_letters(field(line, E12::AdditionalMemory).trimmed())},
            .line = number,
            .notices = {},
            .firstTotalizer = 0,
            .totalizerCount = 0,
        };
        // A reduction read again keeps its last line; a line with other values is
        // told, the same line again (a download joined twice) is not.
        qsizetype &latest = e12[std::size_t(place)];
        if (latest >= 0) {
            ReductionLine &earlier = reductionLines[std::size_t(latest)];
            earlier.latest = false;
            reduction.notices = std::move(earlier.reduction.notices);
            if (!sameValues(earlier.reduction, reduction))
                reduction.notices << repeatedReductionMessage(reduction.id, earlier.reduction.line, number);
        }
        latest = qsizetype(reductionLines.size());
        reductionLines.push_back({std::move(reduction), place});
    }

    void readTotalizer(qsizetype number, QStringView line)
    {
        const QStringView value = field(line, E13::Value);
        const std::optional<Money> cents = impliedCents(value, E13::Value);
        if (!cents)
            throw FileContentError(badValueMessage(number, value));
        const qint64 crz = crzOf(number, line, E13::Crz, u"do totalizador");
        ++totalizerLines;
        // Places fit in 32 bits: that many totalizer lines would take hundreds of GB.
        const qint32 place = totalizerPlace(unpadded(field(line, E13::Serial)), crz);
        const qint32 code = codeOf(field(line, E13::Code));
        if (codes.at(code).category.isEmpty()) {
            unknownCodes.push_back({place, code, *cents, number});
            return;
        }
        qint32 &seenIn = m_codeSeenIn[std::size_t(code)];
        if (seenIn == place)
            repeated = true;
        seenIn = place;
        totalizers.push_back({code, *cents});
        totalizerPlaces.push_back(place);
        totalizerLineNumbers.push_back(number);
    }

    qsizetype placeOf(QStringView serial, qint64 crz)
    {
        ReductionId id{m_serials(serial), crz};
        const auto [found, added] = m_places.try_emplace(id, qsizetype(ids.size()));
        if (added) {
            ids.push_back(std::move(id));
            e12.push_back(-1);
            m_hasTotalizers.push_back(false);
        }
        return found->second;
    }

    // The totalizers of a reduction stand together in a file, as a rule.
    qint32 totalizerPlace(QStringView serial, qint64 crz)
    {
        if (m_lastPlace >= 0) {
            const ReductionId &last = ids[std::size_t(m_lastPlace)];
            if (last.crz == crz && last.serial == serial)
                return m_lastPlace;
        }
        m_lastPlace = qint32(placeOf(serial, crz));
        if (m_hasTotalizers[std::size_t(m_lastPlace)])
            grouped = false;
        m_hasTotalizers[std::size_t(m_lastPlace)] = true;
        return m_lastPlace;
    }

    // The code of a code field; two fields that differ only in their blanks are one
    // code. A printer writes each day's codes in the order of the day before, so the
    // code that followed the last one then is tried first.
    qint32 codeOf(QStringView field)
    {
        const QStringView code = TotalizerCodes::trimmedCode(field);
        if (m_lastCode >= 0) {
            const qint32 next = m_nextCode[std::size_t(m_lastCode)];
            if (next >= 0 && codes.at(next).code == code)
                return m_lastCode = next;
        }
        const std::size_t hash = qHash(code);
        qint32 place = m_codeIndex.find(code, hash, codes);
        if (place < 0) {
            place = qint32(codes.size());
            codes.append({code.toString(), TotalizerCodes::RetornaTotalizadorCorretoImportado(code),
                TotalizerCodes::rateOf(code)});
            m_codeIndex.insert(hash, place);
            m_nextCode.push_back(-1);
            m_codeSeenIn.push_back(-1);
        }
        if (m_lastCode >= 0)
            m_nextCode[std::size_t(m_lastCode)] = place;
        return m_lastCode = place;
    }

    RepeatedText m_serials;
    RepeatedText m_models;
    RepeatedText m_users;
    RepeatedText m_cros;
    RepeatedText m_letters;
    RepeatedText m_tapeSerials;
    QString m_brand; // of the latest E01 line read

    std::unordered_map<ReductionId, qsizetype, IdHash> m_places;
    std::vector<bool> m_hasTotalizers; // by place
    qint32 m_lastPlace = -1; // of the last totalizer line
    // By code: the code that followed it last, and the place of its last line.
    CodeIndex m_codeIndex;
    std::vector<qint32> m_nextCode;
    qint32 m_lastCode = -1;
    std::vector<qint32> m_codeSeenIn;
};

// A reduction's totalizer lines: a stretch of FileRows::totalizers.
struct Stretch
{
    qsizetype first = 0;
    qsizetype count = 0;
};

// The file's totalizer lines by reduction: the stretch of each one's lines, by its
// place, and what the file says of them (a code that comes twice with other values).
struct ByReduction
{
    std::vector<Stretch> stretches;
    std::vector<QStringList> told;
};

// Leaves the file's totalizer lines standing together by reduction, in the order of
// their lines, each reduction and code once (its last line), and gives the stretch
// of each reduction by its place. A printer's file has them so already. A code that
// comes twice in a reduction with other values is told, naming both lines.
ByReduction byReduction(FileRows &file)
{
    std::vector<StagedTotalizer> &lines = file.totalizers;
    std::vector<qint32> &places = file.totalizerPlaces;
    std::vector<qsizetype> &numbers = file.totalizerLineNumbers;
    ByReduction result{std::vector<Stretch>(file.ids.size()), std::vector<QStringList>(file.ids.size())};
    if (!file.grouped || file.repeated) {
        // By place, keeping the order of the lines (a counting sort)...
        std::vector<qsizetype> start(file.ids.size() + 1, 0);
        for (const qint32 place : places)
            ++start[std::size_t(place) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        std::vector<StagedTotalizer> sorted(lines.size());
        std::vector<qint32> sortedPlaces(lines.size());
        std::vector<qsizetype> sortedNumbers(lines.size());
        std::vector<qsizetype> next(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t at = std::size_t(next[std::size_t(places[i])]++);
            sorted[at] = lines[i];
            sortedPlaces[at] = places[i];
            sortedNumbers[at] = numbers[i];
        }
        // ...then each code's last line of each reduction.
        std::vector<qint32> keptFor(std::size_t(file.codes.size()), -1); // by code: the place whose line is kept
        std::vector<qsizetype> keptAt(std::size_t(file.codes.size()), -1); // by code: that line
        std::vector<bool> kept(sorted.size(), false);
        for (std::size_t place = 0; place + 1 < start.size(); ++place) {
            QStringList &told = result.told[place];
            for (qsizetype at = start[place + 1] - 1; at >= start[place]; --at) {
                const StagedTotalizer &line = sorted[std::size_t(at)];
                const auto code = std::size_t(line.code);
                if (keptFor[code] != qint32(place)) {
                    keptFor[code] = qint32(place);
                    keptAt[code] = at;
                    kept[std::size_t(at)] = true;
                } else if (line.value != sorted[std::size_t(keptAt[code])].value) {
                    told.prepend(repeatedCodeMessage(file.ids[place], file.codes.at(line.code).code,
                        sortedNumbers[std::size_t(at)], sortedNumbers[std::size_t(keptAt[code])]));
                }
            }
        }
        lines.clear();
        places.clear();
        for (std::size_t at = 0; at < sorted.size(); ++at) {
            if (kept[at]) {
                lines.push_back(sorted[at]);
                places.push_back(sortedPlaces[at]);
            }
        }
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        Stretch &stretch = result.stretches[std::size_t(places[i])];
        if (stretch.count++ == 0)
            stretch.first = qsizetype(i);
    }
    return result;
}

// Each reduction's tape: the first COO of the latest E10 line of its printer whose
// range holds its own COO. The ranges, cut at the counter's turn into stretches, and
// the reductions, each by printer and COO, are swept together: the stretches that
// start at or below a COO are open, the latest tape on top, and one that ends below
// it is closed as it comes up.
void findTapes(std::vector<FileRows::ReductionLine> &lines, const std::vector<Tape> &tapes)
{
    if (tapes.empty())
        return;
    struct Span
    {
        const QString *serial;
        int start;
        int end;
        std::size_t tape;
    };
    std::vector<Span> spans;
    spans.reserve(tapes.size() + 1);
    for (std::size_t tape = 0; tape < tapes.size(); ++tape) {
        const Tape &range = tapes[tape];
        if (range.first <= range.last) {
            spans.push_back({&range.serial, range.first, range.last, tape});
        } else {
            spans.push_back({&range.serial, range.first, HeaderRules::LastCoo, tape});
            spans.push_back({&range.serial, 0, range.last, tape});
        }
    }
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
        return std::tie(*a.serial, a.start) < std::tie(*b.serial, b.start);
    });
    std::vector<std::size_t> asked; // the lines with a COO, by printer and COO
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].reduction.coo)
            asked.push_back(i);
    }
    const auto key = [&](std::size_t i) {
        const StagedReduction &reduction = lines[i].reduction;
        return std::tie(reduction.id.serial, *reduction.coo);
    };
    std::sort(asked.begin(), asked.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });

    std::size_t next = 0;
    const QString *printer = nullptr;
    std::priority_queue<std::pair<std::size_t, int>> open; // tape and end
    for (const std::size_t i : asked) {
        StagedReduction &reduction = lines[i].reduction;
        const int coo = *reduction.coo;
        if (!printer || *printer != reduction.id.serial) {
            printer = &reduction.id.serial;
            open = {};
            while (next < spans.size() && *spans[next].serial < *printer)
                ++next;
        }
        for (; next < spans.size() && *spans[next].serial == *printer && spans[next].start <= coo; ++next)
            open.push({spans[next].tape, spans[next].end});
        while (!open.empty() && open.top().second < coo)
            open.pop();
        if (!open.empty())
            reduction.tapeFirstCoo = tapes[open.top().first].first;
    }
}

// What the file says of the codes outside the table, by the place of each reduction
// it names: each reduction and code once, on its last line.
std::vector<QStringList> unknownCodes(const FileRows &file)
{
    std::vector<QStringList> told(file.ids.size());
    const auto key
        = [](const FileRows::UnknownCode &line) { return quint64(quint32(line.place)) << 32 | quint32(line.code); };
    std::unordered_map<quint64, std::size_t> last;
    for (std::size_t i = 0; i < file.unknownCodes.size(); ++i)
        last[key(file.unknownCodes[i])] = i;
    for (std::size_t i = 0; i < file.unknownCodes.size(); ++i) {
        const FileRows::UnknownCode &line = file.unknownCodes[i];
        if (last[key(line)] == i)
            told[std::size_t(line.place)] << unknownCodeMessage(line.line, file.codes.at(line.code).code, line.value);
    }
    return told;
}

// The staged file once a file is staged over what earlier imports staged: the file's
// reductions first, in the reverse order of their lines, each with its totalizer
// lines; then the earlier ones whose line the file does not hold, where an E13 line
// of the file gives the totalizer of its code its new value in place, or is added.
// The totalizer lines of a reduction neither in the file nor staged have nowhere to
// go. Every reduction staged from the file says what the file says of it.
StagedFile stagedOver(
    const StagedFile &earlier, FileRows &file, const std::optional<QString> &textEnd, ImportSummary &summary)
{
    const ByReduction perReduction = byReduction(file);
    const std::vector<Stretch> &stretches = perReduction.stretches;
    const std::vector<QStringList> unknown = unknownCodes(file);
    // What the file says of a reduction's totalizers, by its place, told with it.
    const auto tell = [&](StagedReduction &reduction, std::size_t place) {
        for (const QStringList *said : {&perReduction.told[place], &unknown[place]}) {
            if (!said->isEmpty())
                reduction.notices += *said;
        }
    };

    // The codes: the file's, then those of earlier files that it does not name.
    QList<TotalizerCode> codes = file.codes;
    std::vector<int> codeOfEarlier;
    if (!earlier.codes().isEmpty()) {
        CodeIndex index;
        for (qsizetype code = 0; code < codes.size(); ++code)
            index.insert(qHash(codes.at(code).code), qint32(code));
        for (const TotalizerCode &code : earlier.codes()) {
            const std::size_t hash = qHash(code.code);
            qint32 same = index.find(code.code, hash, codes);
            if (same < 0) {
                same = qint32(codes.size());
                codes.append(code);
                index.insert(hash, same);
            }
            codeOfEarlier.push_back(same);
        }
    }

    // The place in the file of each earlier reduction it names.
    std::vector<qint32> placeOfEarlier(std::size_t(earlier.reductionCount()), -1);
    // The file's lines stand as they were read when every one of them belongs to a
    // reduction whose line the file holds.
    bool asRead = true;
    for (std::size_t place = 0; place < file.ids.size(); ++place) {
        if (file.e12[place] < 0 && stretches[place].count > 0)
            asRead = false;
        if (earlier.reductionCount() == 0)
            continue;
        if (const std::optional<qsizetype> row = earlier.rowOf(file.ids[place]))
            placeOfEarlier[std::size_t(*row)] = qint32(place);
    }

    QList<StagedReduction> reductions;
    reductions.reserve(qsizetype(file.reductionLines.size()) + earlier.reductionCount());
    std::vector<StagedTotalizer> totalizers;
    if (asRead) {
        totalizers = std::move(file.totalizers);
    } else {
        totalizers.reserve(file.totalizers.size() + earlier.totalizers().size());
    }
    for (auto line = file.reductionLines.rbegin(); line != file.reductionLines.rend(); ++line) {
        if (!line->latest)
            continue;
        StagedReduction &reduction = line->reduction;
        const Stretch &stretch = stretches[std::size_t(line->place)];
        if (textEnd)
            reduction.notices.prepend(*textEnd);
        tell(reduction, std::size_t(line->place));
        if (asRead) {
            reduction.firstTotalizer = stretch.first;
        } else {
            reduction.firstTotalizer = qsizetype(totalizers.size());
            const auto lines = file.totalizers.cbegin() + stretch.first;
            totalizers.insert(totalizers.end(), lines, lines + stretch.count);
        }
        reduction.totalizerCount = stretch.count;
        summary.totalizers += stretch.count;
        reductions.append(std::move(reduction));
        ++summary.reductions;
    }

    for (qsizetype row = 0; row < earlier.reductionCount(); ++row) {
        const qint32 place = placeOfEarlier[std::size_t(row)];
        if (place >= 0 && file.e12[std::size_t(place)] >= 0) {
            ++summary.replacedReductions;
            continue;
        }
        StagedReduction reduction = earlier.reduction(row);
        const auto first = qsizetype(totalizers.size());
        for (const StagedTotalizer &totalizer : earlier.totalizersOf(reduction))
            totalizers.push_back({codeOfEarlier[std::size_t(totalizer.code)], totalizer.value});
        if (place >= 0) {
            const Stretch &stretch = stretches[std::size_t(place)];
            for (qsizetype at = stretch.first; at < stretch.first + stretch.count; ++at) {
                const StagedTotalizer &line = file.totalizers[std::size_t(at)];
                const auto same = std::find_if(totalizers.begin() + first, totalizers.end(),
                    [&](const StagedTotalizer &staged) { return staged.code == line.code; });
                if (same != totalizers.end())
                    same->value = line.value;
                else
                    totalizers.push_back(line);
                ++summary.totalizers;
            }
            tell(reduction, std::size_t(place));
        }
        reduction.firstTotalizer = first;
        reduction.totalizerCount = qsizetype(totalizers.size()) - first;
        reductions.append(std::move(reduction));
    }
    return StagedFile(
        std::move(reductions), std::move(totalizers), std::move(codes), file.brand ? file.brand : earlier.brand());
}

#ifdef Q_OS_UNIX
// Whether an open file lies on one of the file systems through which the kernel shows
// itself, whose files are no one's data.
bool ofTheSystem(int descriptor)
{
#ifdef Q_OS_LINUX
    struct statfs system;
    if (::fstatfs(descriptor, &system) != 0)
        return false;
    constexpr unsigned long Pseudo[] = {PROC_SUPER_MAGIC, SYSFS_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC, SECURITYFS_MAGIC,
        CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, PSTOREFS_MAGIC, EFIVARFS_MAGIC, BPF_FS_MAGIC};
    return std::find(std::begin(Pseudo), std::end(Pseudo), static_cast<unsigned long>(system.f_type))
        != std::end(Pseudo);
#else
    Q_UNUSED(descriptor);
    return false;
#endif
}
#endif

QString deviceName(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    return file ? QDir::toNativeSeparators(file->fileName()) : QString();
}

} // namespace

ImportSummary stage(QIODevice &source, StagedFile &staged, const ReadOptions &options)
{
    const qint64 size = source.isSequential() ? 0 : source.size() - source.pos();
    FileRows file(size);
    LineReader reader([&file](qsizetype number, Record type, QStringView line) { file.read(number, type, line); });

    QByteArray block;
    block.resize(std::max<qsizetype>(1, options.blockSize));
    qint64 read = 0;
    // The progress is told after the first block, then as often as its interval
    // lets, and after the last: a callback that lets the window's events through
    // costs more than a block.
    qint64 toldAt = 0; // the bytes read when the progress was last told
    QElapsedTimer sinceTold;
    const auto tell = [&] {
        toldAt = read;
        sinceTold.start();
        const double share = size > 0 ? std::min(1.0, double(read) / double(size)) : 1.0;
        return options.progress(share) == Progress::Cancel;
    };
    const auto cancelled = [] {
        ImportSummary summary;
        summary.cancelled = true;
        return summary;
    };
    for (;;) {
        const qint64 count = source.read(block.data(), block.size());
        if (count < 0) {
            // The system's reason for the failed read, in our words: the device's
            // own error text is Qt's English.
            const QString reason = SystemReason::sentenceEnd(SystemReason::ofLastCall());
            throw SystemError(u"Não foi possível ler o arquivo \"%1\": %2"_s.arg(deviceName(source), reason));
        }
        if (count == 0)
            break;
        read += count;
        reader.feed(QByteArrayView(block.constData(), count));
        if (options.progress && (toldAt == 0 || sinceTold.elapsed() >= options.progressInterval.count()) && tell())
            return cancelled();
    }
    if (options.progress && toldAt != read && tell())
        return cancelled();
    reader.finish();

    ImportSummary summary;
    summary.lineCount = reader.lineCount();
    if (file.reductionLines.empty() && file.totalizerLines == 0) {
        // Nothing of a reduction: the file is not taken at all.
        summary.holdsReductions = false;
        return summary;
    }
    if (reader.linesAfterTextEnd() > 0)
        summary.textEnd = textEndMessage(reader.textEndLine(), reader.linesAfterTextEnd());
    findTapes(file.reductionLines, file.tapes);
    staged = stagedOver(staged, file, summary.textEnd, summary);
    summary.brand = file.brand;
    return summary;
}

ImportSummary importFile(const QString &path, StagedFile &staged, const ReadOptions &options)
{
    return importFile(path, QFile::encodeName(path), staged, options);
}

#ifdef Q_OS_WIN
namespace {

// Opens a file to read as a C runtime descriptor, shared with writers and readers as
// Qt shares the files it opens; -1 with the reason in GetLastError().
int openForReading(const QString &path)
{
    // The long form of the name, as Qt makes it, for paths beyond MAX_PATH; a device's
    // name (\\.\...) is kept.
    QString name = QDir::toNativeSeparators(path);
    if (!name.startsWith(u"\\\\.\\"_s)) {
        name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        name = name.startsWith(u"\\\\"_s) ? u"\\\\?\\UNC\\"_s + name.mid(2) : u"\\\\?\\"_s + name;
    }
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(name.utf16()), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    // Binary: the bytes as the file holds them, CR and Ctrl+Z included.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return descriptor;
}

} // namespace
#endif

ImportSummary importFile(
    const QString &path, const QByteArray &nativePath, StagedFile &staged, const ReadOptions &options)
{
    // A pipe or a device would block the import, or never end; only a file's bytes
    // are a fiscal memory file. Asked before opening, since opening a pipe waits for
    // its writer.
    const auto notAFile = [&] {
        return SystemError(
            u"O arquivo \"%1\" não pode ser lido: não é um arquivo comum."_s.arg(QDir::toNativeSeparators(path)));
    };
    const auto cannotOpen = [&](const QString &reason) {
        return SystemError(
            u"Não foi possível abrir o arquivo \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), reason));
    };
    QFile file;
    // Named for the messages of a failed read.
    file.setFileName(path);
    // The file is opened by the system's own call, whose failure gives the reason in
    // our words; only the calls differ between the systems.
#ifdef Q_OS_UNIX
    struct stat status;
    const bool exists = ::stat(nativePath.constData(), &status) == 0;
    const bool folder = exists && S_ISDIR(status.st_mode);
    const bool regular = exists && S_ISREG(status.st_mode);
#else
    Q_UNUSED(nativePath);
    const QFileInfo info(path);
    const bool exists = info.exists();
    const bool folder = info.isDir();
    const bool regular = info.isFile();
#endif
    if (folder)
        throw cannotOpen(SystemReason::sentenceEnd(SystemReason::fromErrno(EISDIR)));
    if (exists && !regular)
        throw notAFile();
#ifdef Q_OS_UNIX
    // Opened without waiting, should a pipe have come under the name since.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#else
    const int descriptor = openForReading(path);
#endif
    if (descriptor < 0)
        throw cannotOpen(SystemReason::sentenceEnd(SystemReason::ofLastCall()));
#ifdef Q_OS_UNIX
    // A file of the system's own (/proc, /sys) may wait forever for data that never
    // comes (/proc/kmsg) or change as it is read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || ofTheSystem(descriptor)) {
        ::close(descriptor);
        throw notAFile();
    }
#endif
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
#ifdef Q_OS_UNIX
        ::close(descriptor);
#else
        _close(descriptor);
#endif
        throw cannotOpen(file.errorString());
    }
    if (file.isSequential())
        throw notAFile();
    return stage(file, staged, options);
}

ImportSummary stageWholeFile(
    const QString &path, const QByteArray &nativePath, StagedFile &staged, const ReadOptions &options)
{
    const ImportSummary summary
        = nativePath.isEmpty() ? importFile(path, staged, options) : importFile(path, nativePath, staged, options);
    if (staged.reductionCount() == 0)
        throw FileContentError(NoReductionMessage.toString());
    return summary;
}

} // namespace FiscalMemoryReader
