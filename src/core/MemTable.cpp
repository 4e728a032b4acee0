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
    m_rows.clear();
    m_current = 0;
    m_eof = false;
    if (reporting()) {
        Q_EMIT reset();
        Q_EMIT currentRowChanged(currentRow());
    }
}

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
    // Sized by resize(), which reports a failed allocation; QList's sized
    // constructor of Qt 6.4 does not, and would write through a null pointer.
    m_openRow.clear();
    m_openRow.resize(fieldCount());
    m_inserting = true;
}

void MemTable::post()
{
    checkOpen();
    if (!m_inserting)
        return;
    const int row = m_rows.isEmpty() ? 0 : m_current;
    if (reporting())
        Q_EMIT rowsAboutToBeInserted(row, row);
    m_rows.insert(row, std::move(m_openRow));
    m_openRow = Row();
    m_inserting = false;
    m_eof = false;
    m_current = row;
    if (reporting()) {
        Q_EMIT rowsInserted(row, row);
        Q_EMIT currentRowChanged(row);
    }
}

void MemTable::cancel()
{
    m_inserting = false;
    m_openRow = Row();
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
    m_rows.erase(row);
    m_current = std::min(row, std::max(0, recordCount() - 1));
    m_eof = false;
    if (reporting()) {
        Q_EMIT rowsRemoved(row, row);
        Q_EMIT currentRowChanged(currentRow());
    }
}

const MemTable::Row &MemTable::activeRow() const
{
    checkOpen();
    if (m_inserting)
        return m_openRow;
    checkRowsPresent();
    return m_rows.at(m_current);
}

QVariant MemTable::value(int field) const
{
    checkOpen();
    if (!m_inserting && m_rows.isEmpty())
        return {}; // every field of an empty table reads as empty
    return activeRow().at(field);
}

QString MemTable::text(int field) const
{
    return toText(field, value(field));
}

Money MemTable::money(int field) const
{
    const QVariant v = value(field);
    return v.isNull() ? Money() : Money::fromCents(v.toLongLong());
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

QVariant MemTable::stored(int field, const QVariant &value) const
{
    if (value.isNull())
        return value;
    const FieldDef &def = m_fields.at(field);
    return def.kind == FieldKind::Money ? QVariant(value.toLongLong()) : QVariant(value.toString().left(def.size));
}

void MemTable::setValue(int field, const QVariant &value)
{
    checkOpen();
    if (m_inserting) {
        m_openRow[field] = stored(field, value);
        return;
    }
    checkRowsPresent();
    m_rows[m_current][field] = stored(field, value);
    if (reporting())
        Q_EMIT rowChanged(m_current);
}

QVariant MemTable::valueAt(int row, int field) const
{
    return m_rows.at(row).at(field);
}

QString MemTable::textAt(int row, int field) const
{
    return toText(field, valueAt(row, field));
}

std::optional<Money> MemTable::moneyAt(int row, int field) const
{
    const QVariant v = valueAt(row, field);
    return v.isNull() ? std::nullopt : std::optional(Money::fromCents(v.toLongLong()));
}

void MemTable::setTextAt(int row, int field, const QString &text)
{
    setValueAt(row, field, convert(field, text));
}

void MemTable::setValueAt(int row, int field, const QVariant &value)
{
    checkOpen();
    m_rows[row][field] = stored(field, value);
    if (reporting())
        Q_EMIT rowChanged(row);
}

QVariant MemTable::convert(int index, const QString &text) const
{
    const FieldDef &def = m_fields.at(index);
    if (def.kind != FieldKind::Money)
        return text.left(def.size);
    if (text.isEmpty())
        return {};
    const Outcome<Money> amount = TextForms::readAmount(text, TextForms::AmountSource::Box);
    if (!amount)
        throw TableError(u"'%1' não é um valor numérico válido para o campo '%2'."_s.arg(text, def.name));
    return moneyValue(*amount);
}

QString MemTable::toText(int index, const QVariant &value) const
{
    if (value.isNull())
        return {};
    if (m_fields.at(index).kind == FieldKind::Money)
        return TextForms::generalNumberText(Money::fromCents(value.toLongLong()));
    return value.toString();
}

void MemTable::copyFrom(const MemTable &source)
{
    if (reporting())
        Q_EMIT aboutToReset();
    m_fields = source.m_fields;
    m_rows.clear();
    for (qsizetype i = 0; i < source.m_rows.size(); ++i)
        m_rows.insert(i, source.m_rows.at(i));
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
    if (m_batchDepth++ == 0)
        Q_EMIT aboutToReset();
}

void MemTable::endBatch()
{
    Q_ASSERT(m_batchDepth > 0);
    if (--m_batchDepth == 0) {
        Q_EMIT reset();
        Q_EMIT currentRowChanged(currentRow());
    }
}

void MemTable::checkOpen() const
{
    if (!m_open)
        throw TableError(u"%1: a tabela está fechada."_s.arg(m_name));
}

void MemTable::checkRowsPresent() const
{
    if (m_rows.isEmpty())
        throw TableError(u"%1: a tabela não tem linhas."_s.arg(m_name));
}
