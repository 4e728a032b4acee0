#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Gera XML Redução Z"));
    label.show();
    return app.exec();
}
