// libFuzzer target over the fiscal memory file import: any bytes are staged (or
// refused with the command's error), staged again, and every staged reduction's
// choice is run. Crashes, sanitizer reports and broken invariants are findings.
#include "core/Errors.h"
#include "core/FieldAccess.h"
#include "core/MemTable.h"
#include "core/Totalizers.h"
#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "support/FakeFields.h"

#include <QHash>
#include <QLocale>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool localePinned = [] {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return true;
    }();
    Q_UNUSED(localePinned);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    FakeFields controls;
    ReductionTotals totals;
    MemTable cds_import_E12(u"cds_import_E12"_s, FiscalMemoryReader::e12Fields());
    MemTable cdsTemp(u"cdsTemp"_s, FiscalMemoryReader::tempFields());
    MemTable Cds_Aliq(u"Cds_Aliq"_s, Totalizers::listFields());
    cds_import_E12.open();
    cdsTemp.open();
    Cds_Aliq.open();

    try {
        const auto first = FiscalMemoryReader::stage(bytes, cds_import_E12, cdsTemp, controls);
        require(cds_import_E12.recordCount() == first.reductions && cdsTemp.recordCount() == first.totalizers);

        // Read again, the file replaces all it staged: the tables stay as they were.
        const auto again = FiscalMemoryReader::stage(bytes, cds_import_E12, cdsTemp, controls);
        require(again.replacedReductions == first.reductions);
        require(cds_import_E12.recordCount() == first.reductions && cdsTemp.recordCount() == first.totalizers);

        for (int row = 0; row < cds_import_E12.recordCount() && row < 16; ++row) {
            cds_import_E12.setCurrentRow(row);
            ReductionChoice::ObtemTotalizadores(controls, cds_import_E12, cdsTemp, Cds_Aliq, totals);
            require(Cds_Aliq.recordCount() <= cdsTemp.recordCount());
        }
        if (cds_import_E12.recordCount() == 0)
            ReductionChoice::ObtemTotalizadores(controls, cds_import_E12, cdsTemp, Cds_Aliq, totals);
    } catch (const ReducaoError &) {
        // The import refuses the file as a whole.
        require(cds_import_E12.recordCount() == 0 && cdsTemp.recordCount() == 0);
    }
    return 0;
}
