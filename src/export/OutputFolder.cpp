#include "export/OutputFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace OutputFolder {

bool acceptsFiles(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(u".gera-xml-reducao-z-XXXXXX"_s));
    return probe.open();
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
