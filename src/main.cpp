#include "core/TextConventions.h"
#include "ui/TForm1.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // The same number and date forms on every machine, set before any widget exists.
    TextForms::useProgramLocale();
    QApplication app(argc, argv);
    installToolkitTranslations(app);
    QApplication::setApplicationName(u"Gera XML Redução Z"_s);
    QApplication::setApplicationVersion(QStringLiteral(REDUCAOZ_VERSION));
    QGuiApplication::setDesktopFileName(u"gera-xml-reducao-z"_s);
    // One look on every desktop, and one that honours the fields' background colours.
    QApplication::setStyle(u"Fusion"_s);

    QIcon icon;
    for (const int size : {16, 24, 32, 48, 256})
        icon.addFile(u":/appicon/icon-%1.png"_s.arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
