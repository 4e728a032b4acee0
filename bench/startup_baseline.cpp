// The start-up benchmark's yardstick: what any Qt program of the window's kind does
// before its first paint, and nothing more. A frameless window of the program's size
// in the program's style, with one label that shows a text (so the fonts are found
// and a text is laid out and drawn, as in the program's first paint).
#include <QApplication>
#include <QLabel>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(u"Fusion"_s);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(931, 337);
    QLabel label(u"Gera XML Redução Z"_s, &window);
    label.move(49, 5);
    window.show();
    return QApplication::exec();
}
