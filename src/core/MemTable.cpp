/*
 * Holds a table's rows column by column behind a cursor. A new row is first built apart from the
 * columns; post() then hands it to insertStored(), which insertRow() reaches with ready-made
 * values. Texts pass through shared(), so a text cell is a place in its column's list of texts
 * while an amount cell is cents; variant(), toText() and moneyOf() turn them back. Cursor moves
 * and field writes need an open table, and change signals are held back while a batch runs.
 */
#include "core/MemTable.h"

#include "core/Errors.h"
#include "core/TextForms.h"

using namespace Qt::StringLiterals;

MemTable::MemTable(QString name, QList<FieldDef> fields, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_fields(std::move(fields))
{
    setObjectName(m_name);
    resetColumns();
}

// Each new column starts with just the empty text at place 0. Stored text values obtained earlier
// refer to the discarded lists and must not be used afterwards. The callers put the cursor back
// themselves.
void MemTable::resetColumns()
{
    m_columns.clear();
    m_columns.resize(std::size_t(fieldCount()));
    m_rowCount = 0;
}

int MemTable::findField(QStringView name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (QStringView(m_fields.at(i).name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int MemTable::field(QStringView name) const
{
    const int index = findField(name);
    if (index < 0)
        throw TableError(u"%1: o campo '%2' não existe."_s.arg(m_name, name));
    return index;
}

void MemTable::open()
{
    // A second call must not send the cursor back to the first row.
    if (m_open)
        return;
    if (reporting())
        Q_EMIT aboutToReset();
    m_open = true;
    m_current = 0;
    m_eof = false;
    if (reporting()) {
        Q_EMIT reset();
        Q_EMIT currentRowChanged(currentRow());
    }
}

void MemTable::close()
{
    if (!m_open)
        return;
    // The open row is discarded here, whereas a cursor move would store it.
    if (m_inserting)
        cancel();
    m_open = false;
}

void MemTable::emptyTable()
{
    checkOpen();
    if (reporting())
        Q_EMIT aboutToReset();
    m_inserting = false;
    m_openRow.clear();
    resetColumns();
    m_current = 0;
    m_eof = false;
    if (reporting()) {
        Q_EMIT reset();
        Q_EMIT currentRowChanged(currentRow());
    }
}

// Leaves the range check to its callers. Moving to the row that is already current emits nothing.
void MemTable::moveTo(int row)
{
    const bool changed = row != m_current;
    m_current = row;
    if (changed && reporting())
        Q_EMIT currentRowChanged(currentRow());
}

void MemTable::setCurrentRow(int row)
{
    checkOpen();
    // Storing comes before the range test, so even a refused index stores the open row, and the
    // index counts that row: with a row open before row 2, asking for 3 selects the former row 2.
    if (m_inserting)
        post();
    if (row < 0 || row >= recordCount())
        return;
    m_eof = false;
    moveTo(row);
}

void MemTable::first()
{
    checkOpen();
    if (m_inserting)
        post();
    m_eof = false;
    moveTo(0);
}

void MemTable::next()
{
    checkOpen();
    if (m_inserting)
        post();
    // On the last row the cursor stays and just the end flag rises: with 3 rows, next() from row 2
    // keeps row 2 current and makes eof() true.
    if (m_current + 1 < recordCount())
        moveTo(m_current + 1);
    else
        m_eof = true;
}

void MemTable::insert()
{
    checkOpen();
    if (m_inserting)
        post();
    // The new row lives outside the columns, so recordCount() leaves it out and its insertion is
    // not signalled until post().
    m_openRow.clear();
    m_openRow.reserve(std::size_t(fieldCount()));
    for (const FieldDef &def : std::as_const(m_fields))
        m_openRow.push_back(empty(def.kind));
    m_inserting = true;
}

void MemTable::post()
{
    checkOpen();
    if (!m_inserting)
        return;
    // The flag drops after the row is stored, so a failed allocation leaves the row open with its
    // values.
    insertStored(m_openRow);
    m_openRow.clear();
    m_inserting = false;
}

// A text value must come from shared() for the same field of this table, since it is no more than
// a place in that column's list.
void MemTable::insertRow(std::span<const Stored> values)
{
    Q_ASSERT(qsizetype(values.size()) == fieldCount());
    checkOpen();
    if (m_inserting)
        post();
    insertStored(values);
}

void MemTable::insertStored(std::span<const Stored> values)
{
    // The new row takes the current index and pushes the former current row down, so rows added in
    // a run end up reversed: A, B, C are held as C, B, A.
    const int row = m_rowCount == 0 ? 0 : m_current;
    if (reporting())
        Q_EMIT rowsAboutToBeInserted(row, row);
    // Room first, so that a failed allocation leaves the columns of one length; it
    // doubles, so that rows added one by one move each row a few times at most.
    if (qsizetype(m_rowCount) == capacity())
        reserve(std::max<qsizetype>(16, 2 * qsizetype(m_rowCount)));
    for (int field = 0; field < fieldCount(); ++field) {
        Column &column = m_columns[std::size_t(field)];
        if (isMoney(field))
            column.cents.insert(row, values[std::size_t(field)].bits());
        else
            column.refs.insert(row, quint32(values[std::size_t(field)].bits()));
    }
    ++m_rowCount;
    m_eof = false;
    m_current = row;
    if (reporting()) {
        Q_EMIT rowsInserted(row, row);
        Q_EMIT currentRowChanged(row);
    }
}

// Takes the smallest capacity because a reserve() that failed midway leaves the columns unequal.
// Only the buffer a field uses is asked; the other one stays at 0 and would hide the room there
// is.
qsizetype MemTable::capacity() const
{
    qsizetype rows = std::numeric_limits<qsizetype>::max();
    for (int field = 0; field < fieldCount(); ++field) {
        const Column &column = m_columns[std::size_t(field)];
        rows = std::min(rows, isMoney(field) ? column.cents.capacity() : column.refs.capacity());
    }
    return rows;
}

void MemTable::reserve(qsizetype rows)
{
    for (int field = 0; field < fieldCount(); ++field) {
        Column &column = m_columns[std::size_t(field)];
        if (isMoney(field))
            column.cents.reserve(rows);
        else
            column.refs.reserve(rows);
    }
}

void MemTable::cancel()
{
    m_inserting = false;
    m_openRow.clear();
}

void MemTable::deleteCurrent()
{
    checkOpen();
    if (m_inserting) {
        cancel();
        return;
    }
    checkRowsPresent();
    const int row = m_current;
    if (reporting())
        Q_EMIT rowsAboutToBeRemoved(row, row);
    // Only cells go: a text that no row refers to any more keeps its place, so stored values held
    // by a caller remain valid while rows are left.
    for (int field = 0; field < fieldCount(); ++field) {
        Column &column = m_columns[std::size_t(field)];
        if (isMoney(field))
            column.cents.erase(row);
        else
            column.refs.erase(row);
    }
    --m_rowCount;
    // The texts of an emptied table go with its rows.
    if (m_rowCount == 0)
        resetColumns();
    // The following row has slid into this index. After the last of 3 rows, row 2, is deleted,
    // min(2, 1) gives row 1; the inner max keeps the index at 0 for an emptied table.
    m_current = std::min(row, std::max(0, recordCount() - 1));
    m_eof = false;
    if (reporting()) {
        Q_EMIT rowsRemoved(row, row);
        Q_EMIT currentRowChanged(currentRow());
    }
}

MemTable::Stored MemTable::storedValue(int field) const
{
    checkOpen();
    // Tested before the row count, because the first row of an empty table can be read while it is
    // still open.
    if (m_inserting)
        return m_openRow.at(std::size_t(field));
    if (m_rowCount == 0)
        return empty(m_fields.at(field).kind); // every field of an empty table reads as empty
    return storedAt(m_current, field);
}

MemTable::Stored MemTable::storedAt(int row, int field) const
{
    Q_ASSERT(row >= 0 && row < m_rowCount);
    const Column &column = m_columns[std::size_t(field)];
    return Stored(isMoney(field) ? column.cents.at(row) : qint64(column.refs.at(row)));
}

std::optional<MemTable::Stored> MemTable::findShared(int field, QStringView text) const
{
    if (text.isEmpty())
        return Stored(0);
    const Column &column = m_columns[std::size_t(field)];
    // The raw-data string borrows the caller's characters, which is enough for a key used just
    // during the look-up. The text is not cut here, so one longer than the field does not match
    // its shortened copy.
    const auto found = column.places.find(QString::fromRawData(text.data(), text.size()));
    return found != column.places.cend() ? std::optional(Stored(found->second)) : std::nullopt;
}

MemTable::Stored MemTable::shared(int field, const QString &text)
{
    Q_ASSERT(!isMoney(field));
    Column &column = m_columns[std::size_t(field)];
    // Cutting comes before the look-up, so texts that differ beyond the field's size share one
    // place: with size 3, ABCD and ABCE are both kept as ABC.
    const QString cut = text.left(m_fields.at(field).size);
    // An empty text reads as an empty field does, and is one.
    if (cut.isEmpty())
        return Stored(0);
    // Rows are mostly added in runs that repeat the texts of the row before.
    const QString &last = column.texts[column.last];
    // Copies of one string share their data pointer, which settles a repeat without comparing
    // characters or hashing.
    if (column.last != 0 && cut.size() == last.size()
        && (cut.constData() == last.constData() || QStringView(cut) == QStringView(last)))
        return Stored(column.last);
    const auto found = column.places.find(cut);
    if (found != column.places.cend()) {
        column.last = found->second;
        return Stored(column.last);
    }
    // Cells are 32 bits wide, so a place beyond that range could not be stored in them.
    if (column.texts.size() > std::numeric_limits<quint32>::max() - 1)
        throw std::bad_alloc();
    // A text that refers to characters it does not own (a literal, raw data) is
    // copied; any other is shared.
    const QString kept = cut.data_ptr().isMutable() ? cut : QString(cut.constData(), cut.size());
    const quint32 place = quint32(column.texts.size());
    column.texts.push_back(kept);
    // The list and the map must stay in step. Without the rollback a failed emplace would leave a
    // text that look-ups miss, and a later call would add it again, giving equal texts different
    // stored values.
    try {
        column.places.emplace(kept, place);
    } catch (...) {
        column.texts.pop_back();
        throw;
    }
    column.last = place;
    return Stored(place);
}

// A null variant stands for an empty field of either kind, and stored() turns it back into one. An
// amount comes out as whole cents, 12.50 being 1250.
QVariant MemTable::variant(int field, Stored value) const
{
    if (isMoney(field))
        return value.bits() == NoCents ? QVariant() : QVariant(qlonglong(value.bits()));
    return value.bits() == 0 ? QVariant() : QVariant(m_columns[std::size_t(field)].texts[std::size_t(value.bits())]);
}

QString MemTable::toText(int field, Stored value) const
{
    if (isMoney(field))
        return value.bits() == NoCents ? QString() : TextForms::generalNumberText(Money::fromCents(value.bits()));
    // An empty field needs no test here, as its value 0 leads to the empty text at place 0.
    return m_columns[std::size_t(field)].texts[std::size_t(value.bits())];
}

// A text field holds the number of cents as its text.
std::optional<Money> MemTable::moneyOf(int field, Stored value) const
{
    if (isMoney(field))
        return value.bits() == NoCents ? std::nullopt : std::optional(Money::fromCents(value.bits()));
    // The text 1250 gives 1250 cents. A text that is not a whole number converts to 0, so it reads
    // as zero cents, not as no amount.
    const QVariant text = variant(field, value);
    return text.isNull() ? std::nullopt : std::optional(Money::fromCents(text.toLongLong()));
}

QVariant MemTable::value(int field) const
{
    return variant(field, storedValue(field));
}

QString MemTable::text(int field) const
{
    return toText(field, storedValue(field));
}

Money MemTable::money(int field) const
{
    return moneyOf(field, storedValue(field)).value_or(Money());
}

void MemTable::setText(int field, const QString &text)
{
    setValue(field, convert(field, text));
}

void MemTable::setMoney(int field, std::optional<Money> amount)
{
    setValue(field, moneyValue(amount));
}

QVariant MemTable::moneyValue(std::optional<Money> amount)
{
    return amount ? QVariant(qlonglong(amount->cents())) : QVariant();
}

MemTable::Stored MemTable::stored(int field, const QVariant &value)
{
    if (value.isNull())
        return empty(m_fields.at(field).kind);
    return isMoney(field) ? Stored(value.toLongLong()) : shared(field, value.toString());
}

void MemTable::store(int row, int field, Stored value)
{
    Column &column = m_columns[std::size_t(field)];
    if (isMoney(field))
        column.cents[row] = value.bits();
    else
        column.refs[row] = quint32(value.bits());
}

void MemTable::setValue(int field, const QVariant &value)
{
    checkOpen();
    if (m_inserting) {
        // No signal is sent, because the open row has no index yet that rowChanged could carry.
        m_openRow[std::size_t(field)] = stored(field, value);
        return;
    }
    checkRowsPresent();
    store(m_current, field, stored(field, value));
    if (reporting())
        Q_EMIT rowChanged(m_current);
}

QString MemTable::textAt(int row, int field) const
{
    return toText(field, storedAt(row, field));
}

std::optional<Money> MemTable::moneyAt(int row, int field) const
{
    return moneyOf(field, storedAt(row, field));
}

void MemTable::setTextAt(int row, int field, const QString &text)
{
    setValueAt(row, field, convert(field, text));
}

// Writes to a stored row even while another is open, and leaves the cursor where it is. The row
// must exist; it is not checked here.
void MemTable::setValueAt(int row, int field, const QVariant &value)
{
    checkOpen();
    store(row, field, stored(field, value));
    if (reporting())
        Q_EMIT rowChanged(row);
}

QVariant MemTable::convert(int index, const QString &text) const
{
    const FieldDef &def = m_fields.at(index);
    if (def.kind != FieldKind::Money)
        return text.left(def.size);
    // A null variant keeps the field empty, which moneyAt() can tell from an amount of zero though
    // money() cannot.
    if (text.isEmpty())
        return {};
    // This runs before setValue() or setValueAt() is entered, so a text that is no amount throws
    // with the field unchanged.
    const Outcome<Money> amount = TextForms::readAmount(text, TextForms::AmountSource::Box);
    if (!amount)
        throw TableError(u"'%1' não é um valor numérico válido para o campo '%2'."_s.arg(text, def.name));
    return moneyValue(*amount);
}

void MemTable::copyFrom(const MemTable &source)
{
    // Copying first means that running out of memory here leaves this table as it was, with no
    // reset announced. Cells and texts are copied together, so the references still fit; a row
    // open in the source is left out.
    std::vector<Column> columns = source.m_columns;
    if (reporting())
        Q_EMIT aboutToReset();
    m_columns.swap(columns);
    m_fields = source.m_fields;
    m_rowCount = source.m_rowCount;
    m_inserting = false;
    m_openRow.clear();
    m_open = true;
    m_current = 0;
    m_eof = false;
    if (reporting()) {
        Q_EMIT reset();
        Q_EMIT currentRowChanged(currentRow());
    }
}

void MemTable::beginBatch()
{
    // Batches nest, and only the outermost one announces the reset.
    if (m_batchDepth++ == 0)
        Q_EMIT aboutToReset();
}

void MemTable::endBatch()
{
    Q_ASSERT(m_batchDepth > 0);
    // The depth is back at 0 before the signals go out, so changes a slot makes in response are
    // reported one by one again.
    if (--m_batchDepth == 0) {
        Q_EMIT reset();
        Q_EMIT currentRowChanged(currentRow());
    }
}

// The reads by index, textAt() and moneyAt(), do not call this, so they also work on a closed
// table.
void MemTable::checkOpen() const
{
    if (!m_open)
        throw TableError(u"%1: a tabela está fechada."_s.arg(m_name));
}

// Counts stored rows only, so callers deal with an open row before asking.
void MemTable::checkRowsPresent() const
{
    if (m_rowCount == 0)
        throw TableError(u"%1: a tabela não tem linhas."_s.arg(m_name));
}
