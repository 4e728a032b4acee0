/*
 * Checks what the window tells a screen reader, and that its add button can be pressed through the
 * accessibility interface. One window is built and shown before the tests, and its accessibility
 * tree is walked once into a hash by object name. The table-driven tests look controls up in that
 * hash, while the others query the live window. The window is shared by the tests, so what one of
 * them changes stays for those after it.
 */
#include "support/Locale.h"
#include "ui/PNGButton.h"
#include "ui/TForm1.h"
#include "ui/TotalizerListModel.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Announced
{
    // Role and name are copied out of the node, so the hash holds no pointer into the
    // accessibility tree.
    QAccessible::Role role;
    QString name;
};

// Every widget the accessibility tree reaches from the window, by object name.
void walk(QAccessibleInterface *node, QHash<QString, Announced> &found, int depth = 0)
{
    // A child can come back null, and the depth limit ends the descent: the window is depth 0, so
    // nodes down to depth 20 are recorded.
    if (!node || depth > 20)
        return;
    // A node without a QObject or an object name is not recorded, but its children are still
    // visited below. Of two objects with the same name, the one visited later replaces the
    // earlier.
    if (QObject *object = node->object(); object && !object->objectName().isEmpty())
        found.insert(object->objectName(), {node->role(), node->text(QAccessible::Name)});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), found, depth + 1);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    TForm1 *form = nullptr;
    // Filled by initTestCase and only read afterwards; a name or role that changes later does not
    // show here.
    QHash<QString, Announced> tree;

private Q_SLOTS:
    void initTestCase()
    {
        pinBrazilianLocale();
        form = new TForm1;
        // An error the window reports fails the running test. QFAIL returns from the lambda only,
        // so the code that reported it carries on.
        form->setErrorReporter([](const QString &message) { QFAIL(qPrintable(message)); });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        walk(QAccessible::queryAccessibleInterface(form), tree);
    }

    void cleanupTestCase() { delete form; }

    void controlsAreNamedByTheirCaptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const std::pair<const char *, QString> rows[] = {
            {"Cb_Marca", u"Marca:"_s},
            {"Cb_Modelo", u"Modelo:"_s},
            {"ed_codUser", u"Cód Usuário:"_s},
            {"DateTimePicker1", u"Data Hora:"_s},
            {"ed_Cro", u"Cro:"_s},
            {"ed_Crz", u"Crz:"_s},
            {"DateTimePicker2", u"Data Emissão:"_s},
            {"medt_HoraEmissao", u"Hora:"_s},
            {"ed_VendaBruta", u"Venda Bruta:"_s},
            {"ed_gtFinal", u"Gt Final:"_s},
            {"ed_cooInicial", u"Coo Inicial:"_s},
            {"ed_CooFinal", u"Coo Final:"_s},
            {"ed_nFabricacao", u"Nº Fabricação:"_s},
            {"ed_nECF", u"Nº ECF"_s},
            {"Cb_TotParcial", u"Tot Parcial:"_s},
            {"ed_aliq", u"Aliquota:"_s},
            {"ed_valor", u"Valor:"_s},
            {"DBGrid1", u"Totalizadores"_s},
        };
        // The control's object name is also the row's name, so a failure says which control it
        // concerns.
        for (const auto &[control, name] : rows)
            QTest::newRow(control) << QString::fromLatin1(control) << name;
    }
    void controlsAreNamedByTheirCaptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        // Checked first because value() on a missing key returns a default entry, whose empty name
        // would hide that the control was not found.
        QVERIFY2(tree.contains(control), qPrintable(control));
        QCOMPARE(tree.value(control).name, name);
    }

    // Each picture says, by its tooltip, what it does and which key does the same; a
    // screen reader reads the tooltip as the button's description.
    void imageButtonsAreButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("close") << u"PNGButton1"_s << u"Fechar"_s << u"Fechar o programa (Alt+F4)"_s;
        QTest::newRow("add") << u"PNGButton2"_s << u"Adicionar"_s << u"Adicionar o totalizador à lista (Ctrl+Enter)"_s;
        QTest::newRow("delete") << u"PNGButton3"_s << u"Excluir"_s
                                << u"Excluir a linha selecionada da lista (Ctrl+Delete na lista)"_s;
        QTest::newRow("export") << u"PNGButton4"_s << u"Gerar XML"_s << u"Gravar o arquivo XML (Ctrl+S)"_s;
        QTest::newRow("unlock") << u"PNGButton6"_s << u"Desbloquear Venda Bruta"_s
                                << u"Liberar a Venda Bruta para digitação (F2)"_s;
    }
    void imageButtonsAreButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, tip);
        QVERIFY2(tree.contains(button), qPrintable(button));
        QCOMPARE(tree.value(button).role, QAccessible::Button);
        QCOMPARE(tree.value(button).name, name);
        auto *control = form->findChild<QWidget *>(button);
        QCOMPARE(control->toolTip(), tip);
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description), tip);
    }

    void hiddenImportButtonIsNamedToo()
    {
        // Asked of the button itself, so the result does not depend on the walk having reached a
        // hidden widget.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(form->PNGButton5);
        QCOMPARE(node->role(), QAccessible::Button);
        QCOMPARE(node->text(QAccessible::Name), u"Importar Arquivo MF"_s);
        QVERIFY(node->state().invisible);
    }

    void pressingTheAddButtonAddsARow()
    {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(form->PNGButton2);
        QVERIFY(node->actionInterface());
        QVERIFY(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Exactly 1 holds only if no earlier test added a row, and the count is read without
        // waiting, so the row must be there when doAction returns.
        QCOMPARE(form->Cds_Aliq->rowCount(), 1);
    }

    // The names come from the captions as they stand: no mnemonic. Only the image
    // buttons carry a tooltip of their own; the other controls show one only while
    // their text is cut short.
    void windowLooksAsBefore()
    {
        // In a label's text "&" marks a mnemonic.
        for (QLabel *label : form->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(u'&'), qPrintable(label->text()));
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!qobject_cast<TPNGButton *>(w))
                QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
