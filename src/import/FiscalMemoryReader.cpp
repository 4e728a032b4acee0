#include "import/FiscalMemoryReader.h"

#include "core/Errors.h"
#include "core/MemTable.h"
#include "core/SystemReason.h"
#include "core/TextForms.h"
#include "import/Hashing.h"
#include "import/LineReader.h"
#include "import/RecordLayout.h"
#include "import/StagedFile.h"
#include "import/TotalizerCodes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

QString repeatedReductionMessage(const QString &crz, const QString &serial, qsizetype earlier, qsizetype later)
{
    return u"O arquivo tem mais de uma linha E12 da redução de CRZ %1 do ECF %2, com valores diferentes (linhas %3 e "
           u"%4); vale a da linha %4."_s.arg(
               crz, RecordLayout::unpadded(serial), QString::number(earlier), QString::number(later));
}

QString unknownCodeMessage(qsizetype lineNumber, const QString &code, Money value)
{
    return u"Linha %1 do arquivo: o código de totalizador \"%2\" não está na tabela de códigos; o seu valor (%3) "
           u"fica fora da lista, da venda bruta e do documento."_s.arg(
               QString::number(lineNumber), code, TextForms::FormatAmount(value));
}

// Hands out one shared QString for each distinct text, so the serial number, the CRZ
// and the other texts repeated on thousands of lines are held once.
class SharedTexts
{
public:
    QString operator()(QStringView text)
    {
        if (text == m_last)
            return m_last;
        const auto found = m_texts.find(QString::fromRawData(text.data(), text.size()));
        m_last = found != m_texts.cend() ? *found : *m_texts.insert(text.toString()).first;
        return m_last;
    }

private:
    std::unordered_set<QString, TextHash> m_texts;
    QString m_last;
};

struct Code
{
    QString code; // trimmed
    QString category;
    QString rate;
};

using ReductionKey = std::pair<QString, QString>; // serial number, CRZ

struct StagedReduction
{
    qsizetype reduction; // its place among the file's reductions
    QString marca;
    QString modelo;
    QString coduser;
    QString cro;
    QString coo_inicial;
    QString coo_final;
    QString vendabruta;
    QString dataemissao;
    QString datahora;
    QString hora;
    QString coo_reducao;
    QString desconto_iss;
    QString mf_adicional;
    qsizetype line; // its number in the file
    size_t values; // of the line's text with its CRZ as the identity has it
    QStringList notices; // what the file says of the reduction
    bool latest = true; // no later line of the file holds the same reduction
};

struct StagedTotalizer
{
    qint32 reduction; // its place among the file's reductions
    qint32 code; // its place among the file's codes
    Money valor;
    qint64 line; // its number in the file
    bool latest = true; // no later line of the file holds the same totalizer
    bool replacing = false; // gives a totalizer staged before its new value in place
};

// The latest totalizer line of each reduction and code: by reduction, a slot for each
// of the first codes of the file (a file has a few dozen), and a table for the rest.
class LatestTotalizers
{
public:
    // The place of the latest line, + 1; 0 before the first.
    qint64 &operator()(qint32 reduction, qint32 code)
    {
        if (code < Slots) {
            const std::size_t slot = std::size_t(reduction) * Slots + std::size_t(code);
            if (slot >= m_slots.size())
                m_slots.resize(std::max(slot + 1, 2 * m_slots.size()), 0);
            return m_slots[slot];
        }
        return m_others[quint64(quint32(reduction)) << 32 | quint32(code)];
    }

private:
    static constexpr qint32 Slots = 32;
    std::vector<qint64> m_slots;
    std::unordered_map<quint64, qint64> m_others;
};

// The rows a file stages, gathered line by line before any table is touched. A
// reduction or totalizer read again in the same file keeps only its last line.
// The serial number and CRZ of a file's reductions and its totalizer codes are
// held once each, and the rows refer to them by place: a file holds hundreds of
// thousands of totalizers of a few thousand reductions and a few dozen codes.
class FileRows
{
public:
    void read(qsizetype number, Record type, QStringView line)
    {
        switch (type) {
        case Record::E01:
            m_brand = m_shared(field(line, E01::Brand));
            brand = m_brand;
            break;
        case Record::E10:
            m_firstCoo = m_shared(field(line, E10::FirstCoo));
            m_lastCoo = m_shared(field(line, E10::LastCoo));
            break;
        case Record::E12: {
            // A reduction dated on no day of the calendar is a bad line, as a bad value is.
            for (const auto &[column, what] :
                {std::pair{E12::Date, u"data"}, std::pair{E12::IssueDate, u"data de emissão"}}) {
                if (!isCalendarDate(field(line, column)))
                    throw FileContentError(badDateMessage(number, QStringView(what), field(line, column)));
            }
            // So is one whose gross sales are cut short or are no number: the runs of
            // reductions take each day's grand total from them.
            const QStringView grossSales = field(line, E12::GrossSales);
            if (!impliedCents(grossSales, E12::GrossSales))
                throw FileContentError(badGrossSalesMessage(number, grossSales));
            ++reductionLines;
            const QStringView crz = zeroFilled(field(line, E12::Crz), E12::Crz.length, m_crzBuffer);
            const qsizetype at = reductionOf(field(line, E12::Serial), crz);
            // A reduction read again keeps its last line; a line with other values is
            // told, the same line again (a download joined twice) is not.
            const qsizetype crzAt = E12::Crz.start - 1;
            const size_t values = qHashMulti(
                0, line.first(crzAt), QStringView(m_keys.at(at).second), line.sliced(crzAt + E12::Crz.length));
            QStringList notices;
            if (m_reductionRow[at] >= 0) {
                StagedReduction &earlier = reductions[m_reductionRow[at]];
                earlier.latest = false;
                notices = earlier.notices;
                if (earlier.values != values) {
                    notices << repeatedReductionMessage(
                        m_keys.at(at).second, m_keys.at(at).first, earlier.line, number);
                }
            }
            m_reductionRow[at] = reductions.size();
            reductions.append({
                .reduction = at,
                .marca = m_brand,
                .modelo = m_shared(field(line, E12::Model)),
                .coduser = m_shared(field(line, E12::User)),
                .cro = m_shared(field(line, E12::Cro)),
                .coo_inicial = m_firstCoo,
                .coo_final = m_lastCoo,
                .vendabruta = field(line, E12::GrossSales).toString(),
                .dataemissao = FormataData(field(line, E12::IssueDate)),
                .datahora = FormataData(field(line, E12::Date)),
                .hora = field(line, E12::IssueTime).toString(),
                .coo_reducao = field(line, E12::Coo).toString(),
                .desconto_iss = m_shared(field(line, E12::IssqnDiscount)),
                .mf_adicional = m_shared(field(line, E12::AdditionalMemory)),
                .line = number,
                .values = values,
                .notices = std::move(notices),
            });
            break;
        }
        case Record::E13: {
            const QStringView value = field(line, E13::Value);
            const std::optional<Money> valor = impliedCents(value, E13::Value);
            if (!valor)
                throw FileContentError(badValueMessage(number, value));
            ++totalizerLines;
            // Places fit in 32 bits: that many totalizer lines would take hundreds of GB.
            const qint32 reduction = qint32(reductionOf(
                field(line, E13::Serial), zeroFilled(field(line, E13::Crz), E13::Crz.length, m_crzBuffer)));
            const qint32 code = qint32(codeOf(field(line, E13::Code)));
            qint64 &row = m_latestTotalizer(reduction, code);
            if (row > 0)
                totalizers[std::size_t(row - 1)].latest = false;
            totalizers.push_back({.reduction = reduction, .code = code, .valor = *valor, .line = number});
            row = qint64(totalizers.size());
            break;
        }
        }
    }

    const ReductionKey &key(qsizetype reduction) const { return m_keys.at(reduction); }
    const Code &code(qsizetype code) const { return m_codes.at(code); }
    // Whether the file holds the E12 line of a reduction.
    bool holdsLine(qsizetype reduction) const { return m_reductionRow.at(reduction) >= 0; }
    qsizetype reductionCount() const { return m_keys.size(); }
    qsizetype codeCount() const { return m_codes.size(); }

    QList<StagedReduction> reductions;
    std::vector<StagedTotalizer> totalizers;
    qsizetype reductionLines = 0;
    qsizetype totalizerLines = 0;
    std::optional<QString> brand; // of the last E01 line

private:
    qsizetype reductionOf(QStringView serial, QStringView crz)
    {
        // The totalizers of a reduction stand together in a file.
        if (m_lastKey >= 0 && m_keys.at(m_lastKey).first == serial && m_keys.at(m_lastKey).second == crz)
            return m_lastKey;
        ReductionKey key{m_shared(serial), m_shared(crz)};
        auto found = m_keyPlaces.find(key);
        if (found == m_keyPlaces.end()) {
            found = m_keyPlaces.emplace(key, m_keys.size()).first;
            m_keys.append(std::move(key));
            m_reductionRow.append(-1);
        }
        return m_lastKey = found->second;
    }

    qsizetype codeOf(QStringView field)
    {
        const auto found = m_codePlaces.find(QString::fromRawData(field.data(), field.size()));
        if (found != m_codePlaces.cend())
            return found->second;
        m_codes.append({TotalizerCodes::trimmedCode(field).toString(),
            TotalizerCodes::RetornaTotalizadorCorretoImportado(field), TotalizerCodes::RetornaAliquota(field)});
        // Two fields that differ only in their blanks are one code.
        for (qsizetype i = 0; i + 1 < m_codes.size(); ++i) {
            if (m_codes.at(i).code == m_codes.last().code) {
                m_codes.removeLast();
                return m_codePlaces.emplace(field.toString(), i).first->second;
            }
        }
        return m_codePlaces.emplace(field.toString(), m_codes.size() - 1).first->second;
    }

    SharedTexts m_shared;
    QString m_crzBuffer; // a CRZ padded with blanks, zero-filled
    // The brand and COO range of the latest E01 and E10 lines read.
    QString m_brand;
    QString m_firstCoo;
    QString m_lastCoo;

    QList<ReductionKey> m_keys;
    std::unordered_map<ReductionKey, qsizetype, TextPairHash> m_keyPlaces;
    qsizetype m_lastKey = -1;
    QList<qsizetype> m_reductionRow; // by reduction: its latest row, or -1
    QList<Code> m_codes;
    std::unordered_map<QString, qsizetype, TextHash> m_codePlaces; // by code field as the line carries it
    LatestTotalizers m_latestTotalizer;
};

void requireOpen(const MemTable &table)
{
    if (!table.isOpen())
        throw TableError(u"%1: a tabela está fechada."_s.arg(table.tableName()));
}

// Removes every staged reduction in keys; leaves the first row current.
qsizetype removeStaged(MemTable &table, const std::unordered_set<ReductionKey, TextPairHash> &keys)
{
    qsizetype removed = 0;
    if (!keys.empty() && table.recordCount() > 0) {
        // From the last row up, so each removal is next to the previous one.
        for (int row = table.recordCount() - 1; row >= 0; --row) {
            if (keys.count({table.textAt(row, ReductionField::nfabricacao), table.textAt(row, ReductionField::crz)})) {
                table.setCurrentRow(row);
                table.deleteCurrent();
                ++removed;
            }
        }
    }
    table.first();
    return removed;
}

QString deviceName(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    return file ? QDir::toNativeSeparators(file->fileName()) : QString();
}

} // namespace

ImportSummary stage(QIODevice &source, StagedFile &staged, const ReadOptions &options)
{
    MemTable &cds_import_E12 = staged.cds_import_E12;
    MemTable &cdsTemp = staged.cdsTemp;
    FileRows file;
    LineReader reader([&file](qsizetype number, Record type, QStringView line) { file.read(number, type, line); });

    const qint64 size = source.isSequential() ? 0 : source.size() - source.pos();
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
            throw SystemError(
                u"Não foi possível ler o arquivo \"%1\": %2"_s.arg(deviceName(source), source.errorString()));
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

    requireOpen(cds_import_E12);
    requireOpen(cdsTemp);

    // What the file does to the totalizers staged before: those of a reduction whose
    // line it holds go; one it names by code alone gets its new value in place.
    ReductionIndex &index = staged.totalizerIndex();
    std::unordered_set<ReductionKey, TextPairHash> replacedKeys;
    QList<int> removed;
    for (qsizetype place = 0; place < file.reductionCount(); ++place) {
        if (file.holdsLine(place)) {
            const ReductionKey &key = file.key(place);
            replacedKeys.insert(key);
            removed += index.rows(key.first, key.second);
        }
    }
    std::sort(removed.begin(), removed.end(), std::greater<>());
    QList<std::pair<int, Money>> replaced;
    qsizetype added = 0;
    // The codes outside the table, told by reduction (by its place in the file).
    std::vector<QStringList> unknownCodes(std::size_t(file.reductionCount()));
    for (StagedTotalizer &row : file.totalizers) {
        if (!row.latest)
            continue;
        const Code &code = file.code(row.code);
        if (code.category.isEmpty())
            unknownCodes[std::size_t(row.reduction)] << unknownCodeMessage(row.line, code.code, row.valor);
        if (!file.holdsLine(row.reduction)) {
            const ReductionKey &key = file.key(row.reduction);
            for (const int stagedRow : index.rows(key.first, key.second)) {
                if (cdsTemp.textAt(stagedRow, TotalizerField::codigo) == file.code(row.code).code) {
                    replaced.append({stagedRow, row.valor});
                    row.replacing = true;
                }
            }
        }
        if (!row.replacing)
            ++added;
    }

    ImportSummary summary;
    summary.lineCount = reader.lineCount();
    if (file.reductionLines == 0 && file.totalizerLines == 0) {
        // Nothing of a reduction: the file is not taken at all.
        summary.holdsReductions = false;
        return summary;
    }
    if (reader.linesAfterTextEnd() > 0)
        summary.textEnd = textEndMessage(reader.textEndLine(), reader.linesAfterTextEnd());

    // What the file says of each of its reductions: that it was cut short, that a
    // reduction's line came again with other values, that a code is outside the table.
    const auto noticesOf = [&](const StagedReduction &row) {
        QStringList told;
        if (summary.textEnd)
            told << *summary.textEnd;
        return (told + row.notices + unknownCodes[std::size_t(row.reduction)]).join(u'\n');
    };
    {
        const TableBatch reductionsBatch(cds_import_E12);
        const TableBatch totalizersBatch(cdsTemp);
        // Unknown codes among totalizer lines without their reduction's line are
        // told where that reduction is staged: written before any staged row moves,
        // and inside the batch, so the grid sees no change of its own for them.
        for (qsizetype place = 0; place < file.reductionCount(); ++place) {
            const QStringList &unknown = unknownCodes[std::size_t(place)];
            if (unknown.isEmpty() || file.holdsLine(place))
                continue;
            const ReductionKey &key = file.key(place);
            if (const std::optional<int> row = staged.rowOf({key.first, key.second})) {
                const QStringList told = staged.notices(*row) + unknown;
                cds_import_E12.setTextAt(*row, ReductionField::avisos, told.join(u'\n'));
            }
        }

        for (const auto &[row, valor] : std::as_const(replaced)) {
            cdsTemp.setCurrentRow(row);
            cdsTemp.setMoney(TotalizerField::valor, valor);
        }
        for (const int row : std::as_const(removed)) {
            cdsTemp.setCurrentRow(row);
            cdsTemp.deleteCurrent();
        }
        cdsTemp.first();
        // Each text of the file is shared by the table once, after the rows that go
        // are gone (an emptied table lets its texts go too).
        using Stored = MemTable::Stored;
        struct CodeTexts
        {
            Stored category;
            Stored rate;
            Stored code;
        };
        std::vector<std::optional<CodeTexts>> codeTexts(std::size_t(file.codeCount()));
        std::vector<std::optional<std::pair<Stored, Stored>>> keyTexts(std::size_t(file.reductionCount()));
        cdsTemp.reserve(cdsTemp.recordCount() + added);
        std::array<Stored, TotalizerFields.size()> values;
        const auto at = [&values](TotalizerField f) -> Stored & { return values[std::size_t(f)]; };
        for (const StagedTotalizer &row : file.totalizers) {
            if (!row.latest || row.replacing)
                continue;
            std::optional<CodeTexts> &codeText = codeTexts[std::size_t(row.code)];
            if (!codeText) {
                const Code &code = file.code(row.code);
                codeText = CodeTexts{cdsTemp.shared(TotalizerField::Totalizador, code.category),
                    cdsTemp.shared(TotalizerField::Aliquota, code.rate), cdsTemp.shared(TotalizerField::codigo, code.code)};
            }
            auto &keyText = keyTexts[std::size_t(row.reduction)];
            if (!keyText) {
                const ReductionKey &key = file.key(row.reduction);
                keyText = {cdsTemp.shared(TotalizerField::nfabricacao, key.first),
                    cdsTemp.shared(TotalizerField::crz, key.second)};
            }
            at(TotalizerField::Totalizador) = codeText->category;
            at(TotalizerField::Aliquota) = codeText->rate;
            at(TotalizerField::valor) = MemTable::amount(row.valor);
            at(TotalizerField::nfabricacao) = keyText->first;
            at(TotalizerField::crz) = keyText->second;
            at(TotalizerField::codigo) = codeText->code;
            cdsTemp.insertRow(values);
        }
        summary.totalizers = added + replaced.size();

        summary.replacedReductions = removeStaged(cds_import_E12, replacedKeys);
        cds_import_E12.reserve(cds_import_E12.recordCount() + file.reductions.size());
        std::array<Stored, ReductionFields.size()> reduction;
        for (const StagedReduction &row : std::as_const(file.reductions)) {
            if (!row.latest)
                continue;
            const ReductionKey &key = file.key(row.reduction);
            const auto set = [&](ReductionField field, const QString &text) {
                reduction[std::size_t(field)] = cds_import_E12.shared(field, text);
            };
            set(ReductionField::marca, row.marca);
            set(ReductionField::modelo, row.modelo);
            set(ReductionField::coduser, row.coduser);
            set(ReductionField::cro, row.cro);
            set(ReductionField::crz, key.second);
            set(ReductionField::gt_final, QString());
            set(ReductionField::coo_inicial, row.coo_inicial);
            set(ReductionField::coo_final, row.coo_final);
            set(ReductionField::vendabruta, row.vendabruta);
            set(ReductionField::nfabricacao, key.first);
            set(ReductionField::numero_ecf, QString());
            set(ReductionField::dataemissao, row.dataemissao);
            set(ReductionField::datahora, row.datahora);
            set(ReductionField::hora, row.hora);
            set(ReductionField::coo_reducao, row.coo_reducao);
            set(ReductionField::desconto_iss, row.desconto_iss);
            set(ReductionField::mf_adicional, row.mf_adicional);
            set(ReductionField::avisos, noticesOf(row));
            set(ReductionField::linha, QString::number(row.line));
            cds_import_E12.insertRow(reduction);
            ++summary.reductions;
        }
    }
    summary.brand = file.brand;
    // The first choice after an import should not pay for the indexes.
    staged.refreshIndexes();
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
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
#else
    const int descriptor = openForReading(path);
#endif
    if (descriptor < 0)
        throw cannotOpen(SystemReason::sentenceEnd(SystemReason::ofLastCall()));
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

ImportSummary importCommand(StagedFile &staged, const std::function<QString()> &chooseFile, const ReadOptions &options)
{
    staged.cds_import_E12.close();
    staged.cds_import_E12.open();
    const QString path = chooseFile();
    if (path.isEmpty())
        return {};
    return importFile(path, staged, options);
}

ImportSummary stageWholeFile(const QString &path, const QByteArray &nativePath, StagedFile &staged)
{
    const ImportSummary summary
        = nativePath.isEmpty() ? importFile(path, staged) : importFile(path, nativePath, staged);
    if (staged.reductionCount() == 0)
        throw FileContentError(NoReductionMessage.toString());
    return summary;
}

} // namespace FiscalMemoryReader
