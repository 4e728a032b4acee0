#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class MemTable;

// The rows of each reduction in a table of staged totalizers, so that choosing a
// reduction costs what that reduction holds rather than a walk over every staged
// totalizer. Any change to the table's rows makes it stale; the next look-up
// builds it again.
class TotalizerIndex : public QObject
{
    Q_OBJECT

public:
    explicit TotalizerIndex(MemTable &table);

    // The rows of one reduction's totalizers (serial number and CRZ as staged), in
    // table order.
    QList<int> rows(const QString &serial, const QString &crz);
    // Builds the index now if the table changed since it was last built.
    void refresh();

private:
    MemTable &m_table;
    QHash<std::pair<QString, QString>, QList<int>> m_rows;
    bool m_stale = true;
};
