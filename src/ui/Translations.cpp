#include "ui/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installToolkitTranslations(QCoreApplication &app)
{
    const QStringList folders{
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(u"translations"_s),
    };
    // "qt" is the catalogue that Qt's deployment merges all modules into (and, on
    // Linux, one that names the module catalogues); "qtbase" holds the widgets' texts.
    auto *translator = new QTranslator(&app);
    for (const QString &folder : folders) {
        for (const QString &catalogue : {u"qt"_s, u"qtbase"_s}) {
            if (translator->load(QLocale(), catalogue, u"_"_s, folder)) {
                QCoreApplication::installTranslator(translator);
                return true;
            }
        }
    }
    delete translator;
    return false;
}
