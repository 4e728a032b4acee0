#pragma once

#include "core/Reduction.h"
#include "core/ReductionHeader.h"
#include "core/Refusal.h"
#include "import/StagedFile.h"
#include "ui/DateTimePicker.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QWidget>

#include <functional>

class StagedReductionsModel;
class TotalizerListModel;
class QFileDialog;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class TComboBox;
class TDBGrid;
class TEdit;
class TKeyPreview;
class TMaskEdit;
class TPNGButton;
class TTitleBar;
namespace ReductionChoice {
struct TakenReduction;
}

// The program's one window: a frameless form that draws its own title bar. It holds
// the reduction being entered and the controls that show it, and hands every
// command to the units that do the work: a handler reads the controls into values,
// calls the reduction's operation and shows what came back. Each handler is a slot
// named after its control and event.
//
// Errors that a command raises end that command and are shown in an error box; the
// window goes on.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The light red of a required field left empty.
    static inline const QColor HighlightColour{255, 221, 221};
    // The red of a failure on the status line: dark enough to read on the bottom
    // bar's grey (4.5:1 at least).
    static inline const QColor FailureColour{104, 0, 0};
    // The text of a disabled box: greyed, and still readable on its grey.
    static inline const QColor DisabledTextColour{56, 56, 56};

    // How a sentence on the status line reads: a failure in red, a report of what
    // was done in the window's normal text colour.
    enum class StatusTone { Failure, Report };

    // Where the export writes, how the folder is shown afterwards, and the folder
    // that stands in where the first one cannot be written (none: empty).
    struct ExportEnvironment
    {
        QString folder;
        std::function<void(const QString &folder)> openFolder;
        QString documentsFolder;
    };

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Showing the window runs FormShow first.
    void setVisible(bool visible) override;
    // Once the window's first paint is on the screen, while the operator looks at it,
    // makes what his first commands need: the shapes of the characters the boxes and
    // lists show, the white the boxes are given when their text changes, and the
    // file dialog of the import.
    void prepareWhenIdle();

    // The title bar
    TTitleBar *Panel1;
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
    TEdit *ed_codUser;
    TDateTimePicker *DateTimePicker1;
    TEdit *ed_Cro;
    TEdit *ed_Crz;
    TDateTimePicker *DateTimePicker2;
    TMaskEdit *medt_HoraEmissao;
    TEdit *ed_VendaBruta;
    TPNGButton *PNGButton6;
    TEdit *ed_gtFinal;
    TEdit *ed_cooInicial;
    TEdit *ed_CooFinal;
    TEdit *ed_nFabricacao;
    TEdit *ed_nECF;
    // The totalizer entry and list
    TComboBox *Cb_TotParcial;
    TEdit *ed_aliq;
    TEdit *ed_valor;
    TDBGrid *DBGrid1;
    QLabel *Label5;
    // The file import, hidden
    TPNGButton *PNGButton5;
    QGroupBox *GroupBox1;
    TDBGrid *DBGrid2;
    QPlainTextEdit *Memo1;
    TEdit *Edit1;

    // The reduction's list of totalizers as DBGrid1 shows it; every change of the
    // list goes through it.
    TotalizerListModel *Cds_Aliq = nullptr;
    // The reductions of the fiscal memory files imported, which only the import
    // command changes, and the model the grid of reductions shows them through.
    StagedFile cds_import_E12;
    StagedReductionsModel *Ds_import_mf = nullptr;

    const Reduction &reduction() const { return m_reduction; }
    QString TotalGeral() const { return m_reduction.TotalGeral(); }
    // The totalizer lines of the document the export built last (which Memo1 holds).
    const QStringList &totalizerLines() const { return m_totalizerLines; }

    // The header values as the controls hold them now; an amount box whose text is
    // no amount refuses with the conversion sentence.
    Outcome<ReductionHeader> readHeader() const;
    // Shows header values in their controls, amounts as "#,##0.00".
    void showHeader(const ReductionHeader &header);
    // The entry boxes of a totalizer row as they stand: the rate read only for a
    // taxed category, the value empty when its box is.
    Outcome<TotalizerEntry> readEntry() const;

    int ValidaCampos();
    bool ValidaHora(const QString &v) const;
    QString TiraPonto(const QString &v) const;
    QString TiraPontoeColocaVirgula(const QString &valor) const;
    void SetaValorNoCds_Aliq();
    QString TotalTot();
    AdjustmentTotals CalculaTotais() const;
    void GeraXml();
    void GeraTotalizadores();
    QString RetornaTotalizadorCorreto(const QString &v) const;
    QString FormataData(const QString &v) const;
    QString RetornaTotalizadorCorretoImportado(const QString &v) const;
    QString RetornaAliquota(const QString &v) const;
    void ClientDataSet(TotalizerListModel &table);
    void ObtemTotalizadores();

    // How errors are shown (an error box unless replaced) and where the export
    // writes (beside the program, then the folder is opened).
    void setErrorReporter(std::function<void(const QString &message)> reporter);
    void setExportEnvironment(ExportEnvironment environment);
    // How the fiscal memory file is chosen: an open-file dialog unless replaced; an
    // empty text when the operator cancels.
    void setFileChooser(std::function<QString()> chooser);
    // How the operator is asked before a choice drops what they changed: a message
    // box with Sim and Não unless replaced; true for Sim.
    void setConfirmation(std::function<bool(const QString &question)> confirm);
    // How the export asks whether to write a day whose totalizers do not add up to
    // the gross sales the printer recorded: a box with Sim and Não unless replaced;
    // true to write it.
    void setExportQuestion(std::function<bool(const QString &question)> ask);
    // The import command on a file named to the program, without the dialog.
    void importFile(const QString &path);
    void showError(const QString &message);
    // Puts one sentence on the status line in place of what it said; an empty
    // sentence empties it.
    void showStatus(const QString &sentence, StatusTone tone);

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
    void DBGrid2KeyDown(QKeyEvent *event);
    void DBGrid2RowChanged(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void bindControls();
    void connectHandlers();
    template <typename Command> void guarded(Command &&command);
    void runImport(const std::function<QString()> &chooseFile);
    void showChooser();
    void prepareChooser();
    void fitChooserColumns();
    QRect availableArea() const;
    void showAdded();
    void showGrossSales(Money sum);
    // What the window holds of a reduction where a choice would replace it: each
    // box's value (an amount as read, or its text where it is no amount; a date in
    // its ISO form), and the list. The grand total and the ECF number are left out:
    // a choice carries them over, or says why it could not.
    struct Held
    {
        QStringList boxes;
        QList<TotalizerRow> rows;
        bool operator==(const Held &) const = default;
    };
    Held held() const;
    enum class Choice { Moved, Again };
    void chooseCurrentRow(Choice choice);
    bool choiceDropsChanges() const;
    QString discardQuestion() const;
    std::optional<ReductionId> reductionAt(int row) const;
    int heldRow() const;
    void moveChooserTo(int row);
    std::optional<QString> carryOver(ReductionChoice::TakenReduction &taken, const ReductionId &id) const;
    void showTaken(const ReductionChoice::TakenReduction &taken, const std::optional<QString> &notCarried);
    std::optional<QString> divergenceQuestion(const ReductionHeader &header) const;
    void showField(const ReductionHeader &header, HeaderField field);
    void showTotalizerLines(const QStringList &lines);
    void showConversionError(const QString &message);
    bool refuseDates(const ReductionHeader &header);
    void focusOn(const Refusal &refusal);
    void highlight(const QList<HeaderField> &fields);
    void paint(QWidget *control, const QColor &colour);
    void setColour(QWidget *control, QPalette::ColorRole role, const QColor &colour);
    void giveBoxesTheirWhite();
    void reformat(TEdit *box);
    bool keyGoesToChooser() const;
    bool inGrid(const QWidget *target) const;
    QWidget *control(QStringView name) const;
    QFileDialog *fileDialog();

    Reduction m_reduction;
    QStringList m_totalizerLines;
    QHash<QString, QWidget *> m_controls;
    TKeyPreview *m_keyPreview = nullptr;
    std::function<void(const QString &)> m_reportError;
    std::function<QString()> m_chooseFile;
    std::function<bool(const QString &)> m_askExport;
    QFileDialog *m_fileDialog = nullptr;
    ExportEnvironment m_exportEnvironment;
    std::function<bool(const QString &)> m_confirm;
    // What the file of the last reduction chosen tells of it that no box holds.
    FileFacts m_fileFacts;
    // The imported reduction chosen last, to which the grand total and the ECF
    // number in their boxes belong, and the gross sales its printer recorded.
    std::optional<ReductionId> m_chosen;
    // What the window held when it took a reduction, wrote one, or started: what
    // the operator changed since then is what a choice would drop.
    Held m_held;
    // The window moves the current row of the grid of reductions itself: no choice.
    bool m_movingChooser = false;
    // A choice waits for the key or click that moved the row to be over, to ask its
    // question out of the grid's handling of them.
    bool m_choiceWaits = false;
    // The gross sales the printer recorded for the reduction chosen last.
    std::optional<Money> m_chosenRecordedGrossSales;
};
