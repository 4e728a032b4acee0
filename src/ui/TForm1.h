#pragma once

#include "core/FieldAccess.h"
#include "core/Totalizers.h"
#include "export/XmlExport.h"

#include <QHash>
#include <QPoint>
#include <QWidget>

#include <functional>

class MemTable;
class MemTableModel;
class QDateEdit;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;
class TComboBox;
class TDBGrid;
class TMaskEdit;
class TPNGButton;

// The program's one window: a frameless form that draws its own title bar. It owns
// the controls that hold the reduction's header values, the totalizer list and
// its tables, and hands every command to the units that do the work; each handler
// is a slot named after its control and event.
//
// Errors that a command raises end that command and are shown in an error box; the
// window goes on.
class TForm1 : public QWidget, public FieldAccess, public ReductionTotals
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Showing the window runs FormShow first.
    void setVisible(bool visible) override;

    // The title bar
    QFrame *Panel1;
    QLabel *Image1;
    QLabel *Label16;
    TPNGButton *PNGButton1;
    // The button strip and the bottom bar
    QFrame *Panel2;
    TPNGButton *PNGButton2;
    TPNGButton *PNGButton3;
    QFrame *Panel3;
    QLabel *Label21;
    TPNGButton *PNGButton4;
    // The header values
    TComboBox *Cb_Marca;
    TComboBox *Cb_Modelo;
    QLineEdit *ed_codUser;
    QDateEdit *DateTimePicker1;
    QLineEdit *ed_Cro;
    QLineEdit *ed_Crz;
    QDateEdit *DateTimePicker2;
    TMaskEdit *medt_HoraEmissao;
    QLineEdit *ed_VendaBruta;
    TPNGButton *PNGButton6;
    QLineEdit *ed_gtFinal;
    QLineEdit *ed_cooInicial;
    QLineEdit *ed_CooFinal;
    QLineEdit *ed_nFabricacao;
    QLineEdit *ed_nECF;
    // The totalizer entry and list
    TComboBox *Cb_TotParcial;
    QLineEdit *ed_aliq;
    QLineEdit *ed_valor;
    TDBGrid *DBGrid1;
    QLabel *Label5;
    // The file import, hidden
    TPNGButton *PNGButton5;
    QGroupBox *GroupBox1;
    TDBGrid *DBGrid2;
    QPlainTextEdit *Memo1;
    QLineEdit *Edit1;

    // The totalizer list, its copy taken at each export, and the staged import.
    MemTable *Cds_Aliq = nullptr;
    MemTable *Cds = nullptr;
    MemTable *cds_import_E12 = nullptr;
    MemTable *cdsTemp = nullptr;
    MemTableModel *Ds_Aliq = nullptr;
    MemTableModel *Ds_import_mf = nullptr;

    // The controls as the reduction logic reads and writes them.
    QString fieldText(QStringView control) const override;
    void setFieldText(QStringView control, const QString &text) override;
    void setFieldColor(QStringView control, const QColor &colour) override;
    void setFieldFocus(QStringView control) override;
    QDate fieldDate(QStringView control) const override;
    void setFieldDate(QStringView control, const QDate &date) override;

    int ValidaCampos();
    bool ValidaHora(const QString &v) const;
    QString TiraPonto(const QString &v) const;
    QString TiraPontoeColocaVirgula(const QString &valor) const;
    void SetaValorNoCds_Aliq();
    QString TotalTot();
    void CalculaTotais();
    void GeraXml();
    void GeraTotalizadores();
    QString RetornaTotalizadorCorreto(const QString &v) const;
    QString FormataData(const QString &v) const;
    QString RetornaTotalizadorCorretoImportado(const QString &v) const;
    QString RetornaAliquota(const QString &v) const;
    void ClientDataSet(MemTable &table);
    void ObtemTotalizadores();

    // How errors are shown (an error box unless replaced) and where the export
    // writes (beside the program, then the folder is opened).
    void setErrorReporter(std::function<void(const QString &message)> reporter);
    void setExportEnvironment(XmlExport::Environment environment);
    // How the fiscal memory file is chosen: an open-file dialog unless replaced; an
    // empty text when the operator cancels.
    void setFileChooser(std::function<QString()> chooser);
    // The import command on a file named to the program, without the dialog.
    void importFile(const QString &path);
    void showError(const QString &message);

public Q_SLOTS:
    void FormShow();
    void FormKeyDown(QKeyEvent *event);
    void Panel1MouseDown(QMouseEvent *event);
    void PNGButton1Click();
    void PNGButton2Click();
    void PNGButton3Click();
    void PNGButton4Click();
    void PNGButton5Click();
    void PNGButton6Click();
    void Cb_MarcaChange();
    void Cb_MarcaClick();
    void Cb_ModeloChange();
    void Cb_TotParcialChange();
    void Cb_TotParcialClick();
    void ed_codUserChange();
    void ed_CroChange();
    void ed_CrzChange();
    void ed_gtFinalChange();
    void ed_cooInicialChange();
    void ed_CooFinalChange();
    void ed_nFabricacaoChange();
    void ed_nECFChange();
    void ed_VendaBrutaChange();
    void medt_HoraEmissaoChange();
    void ed_aliqExit();
    void ed_gtFinalExit();
    void ed_valorExit();
    void ed_VendaBrutaExit();
    void DBGrid2CellClick();
    void DBGrid2KeyDown();
    void DBGrid2KeyUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void bindControls();
    void connectHandlers();
    template <typename Command> void guarded(Command &&command);
    void runImport(const std::function<QString()> &chooseFile);
    void paintWhite(QWidget *control);
    void reformat(QLineEdit *box);
    QWidget *control(QStringView name) const;

    QHash<QString, QWidget *> m_controls;
    std::function<void(const QString &)> m_reportError;
    std::function<QString()> m_chooseFile;
    XmlExport::Environment m_exportEnvironment;
    // Moving the window by hand where the window system will not move it.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
