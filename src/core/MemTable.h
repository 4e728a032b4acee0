#pragma once

#include "core/GapBuffer.h"
#include "core/Money.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <array>
#include <concepts>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <vector>

enum class FieldKind {
    AnsiText, // single-byte text of the system code page
    WideText, // UTF-16 text
    Money, // an amount, exact to the cent
};

struct FieldDef
{
    QString name;
    FieldKind kind = FieldKind::WideText;
    int size = 0; // largest number of characters of a text field
};

// A field as a table declares it in a constant table of its fields, whose order an
// enumeration of the same names follows: the code names fields by that enumeration,
// which the compiler checks, and the name is kept for the grids and for the look-up
// by name that the table offers.
struct FieldDeclaration
{
    QStringView name;
    FieldKind kind;
    int size;
};

template <std::size_t N> QList<FieldDef> fieldDefs(const std::array<FieldDeclaration, N> &declared)
{
    QList<FieldDef> defs;
    for (const FieldDeclaration &field : declared)
        defs.append({field.name.toString(), field.kind, field.size});
    return defs;
}

// The enumeration that names the fields of one table.
template <typename T>
concept TableField = std::is_enum_v<T> && !std::is_convertible_v<T, int>;

// An in-memory table of named, typed fields with a current row. A new row opens
// immediately before the current row (the only row of an empty table) and is the
// current row once stored. Texts longer than their field are cut to its size; an
// empty amount field reads as zero.
//
// The fields hold texts or amounts (Money); an amount field written as text reads
// it as a box does, and reads as its general number text.
//
// Changes are reported with signals shaped after QAbstractItemModel's, so a model
// can show the table in a grid. A batch (beginBatch/endBatch) reports its changes
// as one reset.
//
// The rows are held field by field, in columns: an amount as its cents, a text as a
// reference to the one copy the column keeps of each distinct text, so that the
// hundreds of thousands of rows of an import that repeat a few texts take a few
// bytes each. A caller that adds many rows can give them as stored values
// (shared(), amount(), insertRow()) and pay for each distinct text once.
class MemTable : public QObject
{
    Q_OBJECT

public:
    // A field's value as a column holds it: a text as its reference among the
    // column's texts, an amount as its cents. Equal texts of one field are equal
    // stored values.
    class Stored
    {
    public:
        constexpr Stored() = default;
        constexpr bool operator==(const Stored &) const = default;
        constexpr qint64 bits() const { return m_bits; }

    private:
        friend class MemTable;
        constexpr explicit Stored(qint64 bits)
            : m_bits(bits)
        { }
        qint64 m_bits = 0;
    };

    MemTable(QString name, QList<FieldDef> fields, QObject *parent = nullptr);

    QString tableName() const { return m_name; }
    const QList<FieldDef> &fieldDefs() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Field index by name, regardless of letter case; -1 when the table has none.
    int findField(QStringView name) const;
    // As findField; throws TableError when the table has no such field.
    int field(QStringView name) const;

    void open();
    // Closing keeps the rows; opening again makes the first row current.
    void close();
    bool isOpen() const { return m_open; }
    // Removes every row.
    void emptyTable();

    int recordCount() const { return m_rowCount; }
    // -1 while the table has no rows.
    int currentRow() const { return m_rowCount == 0 ? -1 : m_current; }
    void setCurrentRow(int row);
    void first();
    void next();
    bool eof() const { return m_eof || m_rowCount == 0; }

    // Opens a new row before the current one; a row still open is stored first.
    void insert();
    // Stores the open row, which becomes the current row.
    void post();
    // Discards the open row.
    void cancel();
    bool isInserting() const { return m_inserting; }
    // Removes the current row (or discards the open one); the following row, or the
    // new last row, becomes current. Throws TableError on an empty table.
    void deleteCurrent();

    // Fields of the open row while inserting, else of the current row.
    QVariant value(int field) const;
    QString text(int field) const;
    // An amount field; an empty one reads as zero.
    Money money(int field) const;
    void setText(int field, const QString &text);
    void setValue(int field, const QVariant &value);
    void setMoney(int field, std::optional<Money> amount);

    // Fields of any stored row, by index: what a grid shows and edits in place.
    QString textAt(int row, int field) const;
    // Empty when the field is empty.
    std::optional<Money> moneyAt(int row, int field) const;
    void setTextAt(int row, int field, const QString &text);
    void setValueAt(int row, int field, const QVariant &value);

    // The same, by a field's name in the table's enumeration of its fields.
    template <TableField F> QVariant value(F f) const { return value(int(f)); }
    template <TableField F> QString text(F f) const { return text(int(f)); }
    template <TableField F> Money money(F f) const { return money(int(f)); }
    template <TableField F> void setText(F f, const QString &t) { setText(int(f), t); }
    template <TableField F> void setValue(F f, const QVariant &v) { setValue(int(f), v); }
    template <TableField F> void setMoney(F f, std::optional<Money> m) { setMoney(int(f), m); }
    template <TableField F> QString textAt(int row, F f) const { return textAt(row, int(f)); }
    template <TableField F> std::optional<Money> moneyAt(int row, F f) const { return moneyAt(row, int(f)); }
    template <TableField F> void setTextAt(int row, F f, const QString &t) { setTextAt(row, int(f), t); }
    template <TableField F> void setValueAt(int row, F f, const QVariant &v) { setValueAt(row, int(f), v); }

    // An amount as a field holds it.
    static QVariant moneyValue(std::optional<Money> amount);

    // Adding many rows: a text of a field as stored (cut to the field's size; it
    // stays valid until the table is emptied; an empty text is an empty field), an
    // empty field, an amount.
    Stored shared(int field, const QString &text);
    template <TableField F> Stored shared(F f, const QString &text) { return shared(int(f), text); }
    static Stored empty(FieldKind kind) { return Stored(kind == FieldKind::Money ? NoCents : 0); }
    static Stored amount(std::optional<Money> amount) { return Stored(amount ? amount->cents() : NoCents); }
    // Room for this many rows in all.
    void reserve(qsizetype rows);
    // Adds a row as insert(), a value for each field, and post() would: before the
    // current row, and current once stored. values: one per field, in field order.
    void insertRow(std::span<const Stored> values);
    // A text field's stored value of a row, and the stored value of a text: nothing
    // when no row of the table holds or held that text.
    Stored storedAt(int row, int field) const;
    std::optional<Stored> findShared(int field, QStringView text) const;

    // Replaces this table's fields and rows by a copy of the source's; the table is
    // then open at its first row.
    void copyFrom(const MemTable &source);

    void beginBatch();
    void endBatch();

Q_SIGNALS:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void aboutToReset();
    void reset();
    void currentRowChanged(int row);

private:
    // An amount field with no amount: no amount has that many cents.
    static constexpr qint64 NoCents = std::numeric_limits<qint64>::min();

    struct TextHash
    {
        std::size_t operator()(const QString &text) const noexcept { return qHash(text); }
    };
    // The cells of one field in row order. A text field's cells refer to its texts
    // by place, 0 being no text; an amount field's cells hold cents.
    struct Column
    {
        GapBuffer<quint32> refs;
        GapBuffer<qint64> cents;
        std::vector<QString> texts{QString()};
        std::unordered_map<QString, quint32, TextHash> places;
        quint32 last = 0; // the text shared last, tried first
    };

    void checkOpen() const;
    void checkRowsPresent() const;
    QVariant convert(int field, const QString &text) const;
    Stored stored(int field, const QVariant &value);
    QVariant variant(int field, Stored value) const;
    QString toText(int field, Stored value) const;
    std::optional<Money> moneyOf(int field, Stored value) const;
    Stored storedValue(int field) const;
    void store(int row, int field, Stored value);
    void insertStored(std::span<const Stored> values);
    void resetColumns();
    qsizetype capacity() const;
    bool isMoney(int field) const { return m_fields.at(field).kind == FieldKind::Money; }
    void moveTo(int row);
    bool reporting() const { return m_batchDepth == 0; }

    QString m_name;
    QList<FieldDef> m_fields;
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    int m_current = 0;
    bool m_open = false;
    bool m_eof = false;
    bool m_inserting = false;
    std::vector<Stored> m_openRow;
    int m_batchDepth = 0;
};

// The changes made while it lives reach an attached grid as one reset, also when
// one of them fails.
class TableBatch
{
public:
    explicit TableBatch(MemTable &table)
        : m_table(table)
    {
        m_table.beginBatch();
    }
    ~TableBatch() { m_table.endBatch(); }
    TableBatch(const TableBatch &) = delete;
    TableBatch &operator=(const TableBatch &) = delete;

private:
    MemTable &m_table;
};
