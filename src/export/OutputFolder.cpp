#include "export/OutputFolder.h"

#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace OutputFolder {

bool acceptsFiles(const QString &folder)
{
    // Named as the export's own temporary files, so that one a killed program left
    // here goes with them.
    QFile probe(QDir(folder).filePath(
        WholeFile::temporaryName(u"gera-xml-reducao-z"_s, QRandomGenerator::global()->generate64())));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.remove();
    return true;
}

Choice choose(const QString &programFolder, const QString &documentsFolder)
{
    if (documentsFolder.isEmpty() || acceptsFiles(programFolder))
        return {programFolder, false};
    QDir().mkpath(documentsFolder);
    return {documentsFolder, true};
}

QString userDocuments()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace OutputFolder
