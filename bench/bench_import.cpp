// How long the import of a fiscal memory file takes, with the grid of reductions
// attached, and how long the choice of one reduction takes afterwards. Files of
// daily reductions with twenty totalizers each are generated at the columns of the
// standard; sizes in reductions may be given as arguments.
#include "core/FieldAccess.h"
#include "core/MemTable.h"
#include "core/MemTableModel.h"
#include "core/Totalizers.h"
#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "support/FakeFields.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *Serial = "QB0911BR000000275968";
constexpr const char *Model = "ECF-IF QB4000 VERS 2";
constexpr const char *Codes[20] = {"01T1800", "02T1200", "03T0700", "04T2500", "05S0500", "06S0200", "07T0400", "F1",
    "I1", "N1", "FS1", "IS1", "NS1", "OPNF", "Can-T", "DT", "AT", "Can-S", "DS", "AS"};

void appendLine(QByteArray &file, const char *format, auto... args)
{
    char line[300];
    const int size = std::snprintf(line, sizeof line, format, args...);
    file.append(line, size);
    file.append("\r\n");
}

// A signed file: E01, E10, one E12 line per reduction, then their E13 lines, EAD.
QByteArray generate(int reductions)
{
    QByteArray file;
    file.reserve(qsizetype(reductions) * (103 + 20 * 74) + 1024);
    appendLine(file, "E01%-20s %-7s%-20s%-20s%-10s%s%s%03d%014lld%-3s%06d%06d%s%s%-8s%-15s", Serial, "ECF-IF",
        "QUILLBROOK AUTOMACAO", Model, "01.00.05", "20170310", "101500", 1, 12345678000195LL, "003", 1, reductions,
        "20000101", "20391231", "01.00.00", "ATO 17/04");
    appendLine(file, "E10%-20s %-20s%02d%06d%06d%06d%06d%s", Serial, Model, 1, 1, 0, 1, reductions * 40, "20000101");
    const QDate start(2000, 1, 1);
    for (int i = 0; i < reductions; ++i) {
        const QByteArray date = start.addDays(i).toString(u"yyyyMMdd"_s).toLatin1();
        appendLine(file, "E12%-20s %-20s%02d%06d%06d%06d%s%s%s%014lld%c", Serial, Model, 1, i + 1, (i + 1) * 40, 1,
            date.constData(), date.constData(), "183000", 1000000LL + i, 'N');
    }
    for (int i = 0; i < reductions; ++i) {
        for (int c = 0; c < 20; ++c)
            appendLine(file, "E13%-20s %-20s%02d%06d%-7s%013lld", Serial, Model, 1, i + 1, Codes[c], 1000LL * c + i);
    }
    appendLine(file, "EAD%s", QByteArray(256, 'A').constData());
    return file;
}

// The largest resident size since the last reset, in MB; Linux only.
double peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes = {1'000, 7'300, 10'000, 100'000};

    std::printf("%11s %10s %8s %10s %9s %11s %10s %12s %9s\n", "reductions", "lines", "MB", "import ms", "grid ms",
        "again ms", "choose ms", "choose rows", "peak MB");
    for (const int reductions : sizes) {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"mf.txt"_s);
        {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(generate(reductions)) < 0)
                return 1;
        }
        resetPeak();

        FakeFields controls;
        ReductionTotals totals;
        MemTable cds_import_E12(u"cds_import_E12"_s, FiscalMemoryReader::e12Fields());
        MemTable cdsTemp(u"cdsTemp"_s, FiscalMemoryReader::tempFields());
        MemTable Cds_Aliq(u"Cds_Aliq"_s, Totalizers::listFields());
        cds_import_E12.open();
        cdsTemp.open();
        Cds_Aliq.open();

        MemTableModel model(&cds_import_E12,
            {{u"marca"_s, u"Marca"_s}, {u"modelo"_s, u"Modelo"_s}, {u"nfabricacao"_s, u"Nº Fabricação"_s},
                {u"coduser"_s, u"Cód Usuário"_s}, {u"datahora"_s, u"Data"_s}, {u"cro"_s, u"Cro"_s},
                {u"crz"_s, u"Crz"_s}, {u"coo_inicial"_s, u"Coo Inicial"_s}, {u"coo_final"_s, u"Coo Final"_s},
                {u"vendabruta"_s, u"Venda Bruta"_s}, {u"numero_ecf"_s, u"Nº do ECF"_s}});
        QTableView grid;
        grid.setModel(&model);
        grid.resize(860, 300);
        grid.show();
        QApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        const auto summary = FiscalMemoryReader::importFile(path, cds_import_E12, cdsTemp, controls);
        const double importMs = milliseconds(timer);

        timer.start();
        grid.viewport()->repaint();
        QApplication::processEvents();
        const double gridMs = milliseconds(timer);

        // The same file again: every reduction is replaced.
        timer.start();
        FiscalMemoryReader::importFile(path, cds_import_E12, cdsTemp, controls);
        const double againMs = milliseconds(timer);

        std::vector<double> choices;
        for (int row : {reductions / 2, 0, reductions - 1, reductions / 3, reductions / 4}) {
            cds_import_E12.setCurrentRow(row);
            timer.start();
            ReductionChoice::ObtemTotalizadores(controls, cds_import_E12, cdsTemp, Cds_Aliq, totals);
            choices.push_back(milliseconds(timer));
        }
        std::sort(choices.begin(), choices.end());

        std::printf("%11d %10lld %8.1f %10.1f %9.1f %11.1f %10.2f %12d %9.0f\n", reductions, qint64(summary.lineCount),
            double(QFile(path).size()) / 1e6, importMs, gridMs, againMs, choices[choices.size() / 2],
            Cds_Aliq.recordCount(), peakMegabytes());
        std::fflush(stdout);
    }
    return 0;
}
