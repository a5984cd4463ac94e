#pragma once
// The document editor: one MDI child per document type, in which a document
// of that type is written or an existing one opened. Its controls come from
// the editor's field table; its rows live in the row engine and its totals
// are the engine's. Opened by the command key "documenti\<type>[\year\series
// \number]", by the document administration list and by the run result list.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "calc/Currencies.h"
#include "editor/DocGridColumns.h"
#include "editor/DocumentSave.h"
#include "editor/EditorRules.h"
#include "editor/StoredDocument.h"
#include "lookups/ArticleCodes.h"
#include "editor/frmNoteDoc.h"
#include "engine/EditorEngine.h"
#include "records/DocumentContext.h"
#include "forms/DataForm.h"
#include "forms/LoadForPress.h"
#include "actions/DocActions.h"
#include "types/DocumentType.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;

namespace velmarp {
class FileView;
class FlexGrid;
class GradientBand;
}  // namespace velmarp

namespace velmarp::documents {


class frmDoc : public QWidget, public forms::DataForm {
    Q_OBJECT
public:
    explicit frmDoc(QWidget* parent = nullptr);
    ~frmDoc() override;

    // --- what to open (set before showing) ---
    QString TipoDoc;   // upper case
    QString SerieDoc;  // upper case
    long long NumDoc = 0;
    // A calendar year; below 1900 a fiscal-year number, turned into its calendar year; 0 the current year.
    void setAnnoDoc(int year);
    int AnnoDoc() const { return annoDoc_; }
    // The rights value of the opening key; only its first element, the level, is kept.
    void setRights(const QStringList& rights);

    // --- the data-form protocol ---
    void Init() override;
    void Clear() override { Clear(0); }
    // 0: new numbers and the focus on the number; 1: neither; 2: new numbers only.
    void Clear(int mode);
    void ShowData() override;
    bool SaveData() override;
    bool DataOK() override;
    bool Delete() override;
    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;
    void Browse(QWidget* control, int row = -1, int col = -1) override;
    // F9 on the article cell: the search of an extension component.
    void BrowseCustom(QWidget* control, int row, int col);

    void ApplyRights();
    void LockImporti(bool freeze);
    void NewDocNumbers();
    // Move buttons: 0 first, 1 previous, 2 next, 3 last.
    void MoveDocument(int direction);
    void SetDataOraTrasporto();

    // --- actions: the action menu, printing (frmDocActions.cpp) ---
    // Rebuilds the action list; the Azioni button shows when it has entries.
    void GetAzioni();
    const std::vector<DocAction>& actions() const { return actions_; }
    // Runs an action; an empty key first shows the action menu.
    void ExecAzione(const QString& key);
    // The print button: the type's reports in a menu, the document saved when editable, then PrintData.
    void StampaDoc();
    // Prints the stored document with the type's report of that number.
    long PrintData(int reportIndex);
    // "doc\mailto": the stored document's PDF (the type's first report) e-mailed
    // through the compose window, the document saved first when editable.
    long SendMail();
    bool propertiesView() const { return propertiesView_; }
    // The e-invoice (frmDocXml.cpp): "Genera &XML..." saves when editable and opens the
    // export dialog for the document; "doc\doc2XML" exports it at once.
    void GeneraXML();
    void Doc2XMLAction();
    // A click on "XML generato:" opens the e-invoice work folder, when one is set.
    void watchXmlLabel();
    // The detail file (frmDocDetail.cpp): rows to a file, and rows from one at the current row.
    void ExportDettaglio();
    void ImportDettaglio();
    // The client's document notes in the notes window beside the editor (type
    // C only); no notes, or another type, close it.
    void ShowNoteCliente(const QString& tipoAnag, const QString& code);
    void showClientNotes(const QString& code, const QString& notes);  // none: the notes window closes
    frmNoteDoc* notesWindow() const { return notes_; }
    // "doc\impservizi": the counterpart's services chosen through the host's
    // picker, inserted at the current row, the contribution row after them.
    void ImportServizi();
    // The rows grid's context menu and function keys (frmDocGrid.cpp).
    void GridPopupMenu();
    // F5: the contribution of the grid row computed and written on it.
    void CalcCPARow(int gridRow);

    // --- the window's state ---
    const QString& rightsLevel() const { return rightsLevel_; }
    bool isNewDocument() const { return newDocument_; }
    bool amountsFrozen() const { return amountsFrozen_; }
    bool isModified() const { return modified_; }
    // Whether the year, series and number shown are those of the document the
    // window holds (the stored one it loaded, or the new one it proposed).
    bool keyShownIsHeld();
    int fiscalYear() const;
    const EditorEngine& engine() const { return *engine_; }
    int serviceLink(int gridRow) const;

    // --- the parts, for the tests that drive them ---
    QWidget* control(const QString& key);
    QString text(const QString& key);
    FlexGrid* grid() const { return grid_; }
    QTabBar* tabs() const { return tabs_; }
    QPushButton* button(int index) const;
    QLabel* totalValue(int index) const { return totals_[size_t(index)]; }
    QLabel* xmlLabel() const { return lblXml_; }
    QCheckBox* notesExpander() const { return chkExpand_; }
    FileView* attachments() const { return attachments_; }
    int currentPage() const { return currentPage_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildHeader();
    QWidget* buildPages();
    QWidget* buildTotals();
    QWidget* buildButtons();
    void initDocGrid();
    void loadDocument();
    void fillRows(const std::vector<StoredRow>& rows);
    void showXmlMark(int esercizio, long long numero);
    void showTotals();
    void setCaption(const QString& suffix);
    // The document held becomes the new one whose year, series and number are shown.
    void holdNewDocument();
    // A year, series or number typed over the document held and not yet
    // finished is finished now, as leaving its field finishes it: the document
    // it names is loaded, a new one prepared, or the text refused. False when
    // anything was typed over it: what acts on the document stops there, so
    // that nothing is written, deleted, printed or exported but the document
    // the window held when the button was pressed, and the user sees what the
    // typed key brought.
    bool finishTypedKey();
    // Whether the new document holds work typed since it was prepared: a row,
    // or a header field other than its year, series, numbers and dates.
    bool holdsTypedWork();
    QStringList typedHeaderTexts();
    // A number finished over a new document holding typed work: a stored
    // document's loads it only when the user agrees (No refuses the number,
    // with its own message code, the cursor left in it); another number gives
    // the document back its own, what was typed staying. True when the typed
    // document stays and nothing is loaded.
    bool keepTypedDocument(int& errorCode);
    // The stored document as shown or saved, against which its changes are told.
    void holdShownTexts();
    // Whether the stored document holds changes not saved: those Esci asks about.
    bool holdsChanges();
    // Esci's question on the changes: true when the user agrees to drop them.
    bool dropChangesAsked(const QString& title);
    // Before "&Esci" and "&Pulisci": true when nothing typed would be lost, or the user agrees to drop it.
    bool changesDropAsked(const QString& title);
    // A number finished over a stored document's changes: another document is
    // loaded only when the user agrees (No gives the document back its own
    // key, the changes staying); its own number loads nothing. True when the
    // changed document stays.
    bool keepChangedDocument();
    void moveGrid(int row, int col);
    void decode(const QString& key);
    void selectTab(int index);
    void expandNotes(bool on);
    void restoreGridLayout();
    void saveGridLayout();
    bool handleKey(int keyValue, QWidget* focus);
    // A click on the counterpart's label: its registry, for clients and other parties.
    void openPartyRegistry();
    DocumentContext context() const;
    // The grid's rows as texts, up to the last non-empty one, with their services.
    std::vector<std::vector<QString>> gridTexts(std::vector<long long>& services) const;
    // What the first `rows` grid rows were loaded with, in the order gridTexts gives them.
    std::vector<LoadedRow> loadedOf(size_t rows) const;
    DocumentDraft draft();
    // The rule of a row cell; the row and the totals follow an accepted amount or code.
    bool validateCell(int mode, int row, int col);
    void recomputeFromGrid();
    // The header rules beyond a field's kind and length (frmDocFields.cpp).
    void headerRule(const QString& key, int& code, QString& message);
    // The document date within the series' order (when the type asks) and the fiscal year.
    void checkDataDoc(int& code, QString& message);
    void lookUpVatRegister(const QString& key, int& code);
    // The currency and VAT-inclusive prices of a price list other than the
    // one the document follows; a document with rows takes its currency only
    // when the user agrees.
    void applyPriceList();
    // Prices with or without VAT: the price column's caption, every row and the totals follow.
    void vatInclusiveChanged(bool on);
    // The articles a barcode matches, in the lookup list: the code chosen, or empty.
    QString chooseArticle(const QString& title, const std::vector<ArticleChoice>& choices);
    // The contribution rows (kind 2) whose base changed, computed as F5 computes them.
    bool isContributionRow(int gridRow) const;
    void recalcContributionRows();
    // The contribution rows' prices stand on their present bases (after a load).
    void keepContributionBases();
    // Whether the contribution row stands as made at collection: its fees are as made.
    bool contributionAsMade(int gridRow, size_t engineRow) const;
    // The defaults an accepted article brings to its row.
    void applyArticle(int row, const QString& article);
    // The follow-ups of the counterpart (its header defaults, recipient, and
    // a client's notes) and of the payment terms.
    void applyParty();
    void applyPayment();
    // The causal's follow-ups: counterpart type, columns, VAT-inclusive prices, discounts box, price list.
    void applyCausal();
    // The recipient's address (and "0" for an empty destination number).
    void showRecipient();
    // The counterpart's default VAT code and rate and its no-withholding flag, which its rows read.
    void showPartyVat();
    // A client's or supplier's code in the company's code mask.
    void maskPartyCode();
    // The counterpart shown, type and code: a supplier is another party than
    // the client of the same code.
    QString shownPartyKey();
    // Whether the counterpart shown is the one last accepted (or loaded).
    bool isPartyShown();
    // Whether the counterpart names a party of the document's counterpart
    // type (or is empty); otherwise false with the error code.
    bool partyExists(int& errorCode);
    // The counterpart's address and row defaults; false (with the error
    // code) when there is no such party.
    bool lookUpParty(int& errorCode);
    // The question on a party that is not active and the credit limit; false when the user declined.
    bool partyUsable(QString& message);
    // The question on an administrator that is not active; false when the user declined.
    bool administratorUsable(QString& message);
    void recalcGridRow(int gridRow);
    // The engine row's computed cells (with quantity and price when asked) on a grid row.
    void showEngineRow(int gridRow, const EditorRow& row, bool withPrice);
    // The engine index of a filled grid row, the engine read from the grid; -1 for an empty row.
    int engineRowOf(int gridRow);
    // The same for several rows, the engine read once.
    std::vector<int> engineRowsOf(const std::vector<int>& gridRows);
    // The contribution rows of the grid that the engine holds: (grid row, engine row).
    std::vector<std::pair<int, size_t>> contributionRows();
    void scorporaRow(int gridRow);
    bool gridFunctionKey(int keyCode, int shift);
    void rowInserted(int gridRow);
    void rowDeleted(int gridRow);

    TipoDocInfo type_;
    int annoDoc_ = 0;
    QString rightsLevel_;
    bool rightsGiven_ = false;
    bool newDocument_ = true;
    bool editable_ = false;
    bool deletable_ = false;
    bool amountsFrozen_ = false;
    bool modified_ = false;
    bool suspended_ = false;
    int fillMode_ = forms::FillEditing;
    bool shiftEnter_ = false;
    bool translatingEnter_ = false;  // the Tab an Enter becomes keeps the Shift+Enter flag
    bool guardingFocus_ = false;
    bool customArticleLookup_ = false;
    int lastKey_ = 0;
    int currentPage_ = 0;  // none shown yet
    // The document the window holds: what its save, delete and actions act on.
    struct HeldDocument {
        bool stored = false;
        int year = 0;          // the calendar year shown with it
        int esercizio = 0;
        long long numero = 0;  // registration number (stored documents)
        QString serie;
        std::optional<long long> numDoc;
        QDateTime dataDoc;     // as stored
    };
    HeldDocument held_;
    QString partyLoaded_;  // the counterpart last accepted, as shownPartyKey() gave it
    QStringList clearedTexts_;  // typedHeaderTexts() as the new document was prepared
    QString listFollowed_;      // the price list whose currency and VAT mode the document took
    QString currencyFollowed_;  // the currency whose rate the document took
    // The stored number the user chose not to load over the new document's typed work.
    std::optional<long long> declinedNumber_;
    // A stored document just loaded over typed work as the focus went to
    // Conferma, nothing changed in it yet: that press shows it, not saves it.
    forms::LoadForPress loadedOverTyped_;
    // The stored document's header texts and rows as shown or saved.
    QStringList shownHeader_;
    std::vector<std::vector<QString>> shownRows_;
    DocNavigation navigation_;
    CurrencyFormat currency_;
    std::unique_ptr<EditorEngine> engine_;
    std::vector<DocGridColumn> columns_;
    std::vector<long long> serviceLinks_;  // per grid row (index 0 the heading row)
    std::vector<LoadedRow> loadedRows_;    // per grid row: as loaded, numbered 0 for a row added
    std::map<int, QString> articlesShown_;  // the article each grid row last showed
    // The base each contribution row's price stands on: computed on it, or
    // the price typed and kept; it is computed again only when this changes.
    std::map<int, Money> contributionBases_;
    // An invoice made at collection: the base each contribution row stood on
    // when loaded. Its contribution is its share of the collected note's, kept
    // as made while the fees are as made; once they change it is computed
    // again, or asked at the save, as on any invoice.
    std::map<int, Money> contributionAsMade_;
    std::vector<DocAction> actions_;
    bool propertiesView_ = false;

    QWidget* accounting_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QList<QWidget*> pages_;  // by page number, index 0 unused
    FlexGrid* grid_ = nullptr;
    GradientBand* totalsBar_ = nullptr;
    std::array<QLabel*, 7> totals_{};
    std::array<QLabel*, 7> totalCaptions_{};
    QLabel* rowInfo_ = nullptr;
    QWidget* picXml_ = nullptr;
    QLabel* lblXml_ = nullptr;
    FileView* attachments_ = nullptr;
    QCheckBox* chkExpand_ = nullptr;
    QPushButton* cmdBrowse_ = nullptr;
    QList<QPushButton*> buttons_;
    std::array<QPushButton*, 4> moveButtons_{};
    QPointer<frmNoteDoc> notes_;
    QString deliveryDate_;  // the last delivery date typed, proposed for the next articles
};

}  // namespace velmarp::documents
