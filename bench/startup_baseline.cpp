// The start-up benchmark's baseline: a bare Qt window with one label, nothing else.
#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(u"Gera XML Redução Z"_s);
    label.show();
    return QApplication::exec();
}
