#pragma once

#include "cli/HeadlessForm.h"

#include <QString>

// A fiscal memory file staged as the window's import stages it, into the tables of
// a form without a window, where a reduction is chosen as a click in the grid of
// reductions chooses it. Throws ReducaoError, as the import does, when the file
// cannot be read or holds a bad line.
class StagedFile
{
public:
    explicit StagedFile(const QString &path);

    HeadlessForm &form() { return m_form; }
    int reductionCount() const { return m_form.cds_import_E12.recordCount(); }
    QString reductionText(int row, QStringView field) const;
    // The serial number as the operator writes it, without the blanks that pad the
    // file's column.
    QString serialNumber(int row) const { return unpadded(reductionText(row, u"nfabricacao")); }

    // A text of a fixed-width column without the blanks that pad it.
    static QString unpadded(QString text);

    // Copies a staged reduction into the form's header fields and list.
    void choose(int row);

private:
    HeadlessForm m_form;
};
