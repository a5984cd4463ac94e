/*
 * Runs the document window's life cycle: opening, resetting to an empty new document, applying
 * rights and locks, switching tabs, and closing. Init reads the type's parameters, prepares tabs
 * and grid, then calls Clear, which empties the form, fills the type's defaults and builds a fresh
 * row engine; a requested number is then validated as if it had been typed. Clear marks the window
 * suspended while it works and takes its snapshots of the form last, so later change checks start
 * from the prepared state. The grid, the per-row vectors beside it and the engine describe the
 * same rows and have to be reset together.
 */
#include "editor/frmDoc.h"
#include "editor/frmNoteDoc.h"
#include "editor/frmDocParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include "admin/AdminContext.h"
#include "KeyRights.h"
#include "records/DocumentRights.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "engine/ArticleLookups.h"
#include "dialogs/FormHelpers.h"
#include "errors/ErrorReporter.h"
#include "fileview/FileView.h"
#include "forms/ClearForm.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "grid/FlexGrid.h"
#include "grid/GridLayout.h"
#include "grid/UserSettingsStore.h"

namespace velmarp::documents {

using namespace doc_detail;
using host::Host;

frmDoc::frmDoc(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmDoc"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildWindow();
}

// The notes window is a separate window, so it is closed explicitly here as well as on closing and
// clearing.
frmDoc::~frmDoc() {
    CloseNotesWindow(notes_);
}

DocumentContext frmDoc::context() const { return OpenCompanyContext(); }

// A value such as 12 is taken as a fiscal-year number and translated by the host, while 2020 is
// kept as given. Zero passes through and is replaced by the current year in Clear.
void frmDoc::setAnnoDoc(int year) { annoDoc_ = year > 0 && year < 1900 ? Host().GetAnnoEsercizio(year) : year; }

void frmDoc::setRights(const QStringList& rights) {
    rightsLevel_ = rights.value(0).toUpper();
    rightsGiven_ = !rightsLevel_.isEmpty();  // no row of its own: the row of every type decides
}

// The year comes from the panel on the form, not from annoDoc_, so it is meaningful only after
// Clear has filled that panel. The const_cast is needed because control() is not const; nothing is
// changed through it.
int frmDoc::fiscalYear() const {
    QWidget* w = const_cast<frmDoc*>(this)->control(QStringLiteral("pnlEsercizio"));
    return int(Value(forms::DisplayText(forms::ControlValue(w))).toInt());
}

QWidget* frmDoc::control(const QString& key) {
    QWidget* found = nullptr;
    forms::FindControl(this, key, found);
    return found;
}

QString frmDoc::text(const QString& key) { return forms::DisplayText(forms::ControlValue(control(key))).trimmed(); }

// The index is the control's own index, not its place in the list; null when no button carries it.
QPushButton* frmDoc::button(int index) const {
    for (QPushButton* b : buttons_)
        if (forms::ControlIndex(b) == index) return b;
    return nullptr;
}

// A row outside the vector, including -1 for no row, answers 0, the same value Clear gives to rows
// without a service.
int frmDoc::serviceLink(int gridRow) const {
    return gridRow >= 0 && size_t(gridRow) < serviceLinks_.size() ? int(serviceLinks_[size_t(gridRow)]) : 0;
}

// --- opening ---

void frmDoc::Init() {
    // A window already open is only brought to the front: new values in TipoDoc, SerieDoc or
    // NumDoc are not read again.
    if (IsLoaded) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        return;
    }
    TipoDoc = TipoDoc.toUpper();
    SerieDoc = SerieDoc.toUpper();
    try {
        type_ = RecuperoParametriTipoDocumento(context(), TipoDoc);
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
        // IsLoaded is still false at this point, so closing does not save a grid layout that was
        // never set up. The return must follow, since the rest of Init needs type_.
        close();
        return;
    }
    setWindowTitle(type_.Descrizione);
    if (!rightsGiven_) rightsLevel_ = host::KeyLevel(DocumentTypeKey(TipoDoc)).toUpper();
    accounting_->setVisible(type_.FlgMovCont);
    // The second list holds the page keys. Without transport, key 2 is left out and the others
    // keep their numbers, so tab position 1 means page 2 in one case and page 3 in the other;
    // pages must be reached by key, never by position.
    if (type_.FlgTrasporto)
        FillTabs(*tabs_, QStringLiteral("Documento|Trasporto|Note|Allegati"), QStringLiteral("1|2|3|4"));
    else
        FillTabs(*tabs_, QStringLiteral("Documento|Note|Allegati"), QStringLiteral("1|3|4"));
    totalCaptions_[4]->setVisible(type_.GestioneRit);
    totals_[4]->setVisible(type_.GestioneRit);
    forms::SetLocked(control(QStringLiteral("txt(7)")), true);
    selectTab(0);
    initDocGrid();
    // The tag marks the categories for which XML generation applies; the button itself starts
    // disabled whatever the tag says.
    const QString cat = type_.Categoria.toUpper();
    forms::SetControlTag(button(GeneraXml), cat == QLatin1String("FA") || cat == QLatin1String("NC") ||
                                                    cat == QLatin1String("PA")
                                                ? QStringLiteral("ENABLED")
                                                : QString());
    button(GeneraXml)->setEnabled(false);
    show();
    QApplication::processEvents();
    GetAzioni();
    // The hook answers 0 when an extension takes over the article lookup.
    customArticleLookup_ =
        Host().RaiseHook({QStringLiteral("DocLookupArtCustom"), QVariant::fromValue<QObject*>(this)}) == 0;
    // The series has to be in its field before Clear runs, because Clear saves it, wipes the form
    // and puts it back before proposing numbers.
    forms::SetControlText(control(QStringLiteral("txt(5)")), type_.DocSerie);
    navigation_.forget();
    Clear(0);
    IsLoaded = true;
    // Series comes before number because validating the number looks the document up under the
    // series shown. This runs after Clear, which would otherwise wipe both fields.
    if (NumDoc > 0) {
        QApplication::processEvents();
        forms::SetControlText(control(QStringLiteral("txt(5)")), SerieDoc);
        forms::SetControlText(control(QStringLiteral("txt(4)")), QString::number(NumDoc));
        Validate(forms::ValidateField, control(QStringLiteral("txt(4)")));
    }
}

// Fills a field's dependent descriptions after the code has set it; the error code is dropped, so
// an unknown default raises no message here.
void frmDoc::decode(const QString& key) {
    int code = forms::FieldValid;
    Lookup(control(key), code);
}

// The order matters: the form is emptied first, then the year and series are restored, then
// numbers and defaults that read them are filled, and finally the state is recorded as unmodified.
void frmDoc::Clear(int mode) {
    const KeepFocusOutOf keep(grid_);
    const QString series = text(QStringLiteral("txt(5)"));
    QWidget* number = control(QStringLiteral("txt(4)"));
    number->setEnabled(true);
    suspended_ = true;
    const int keptMode = fillMode_;
    // Loading mode covers only the wiping of form and grid; the previous mode is back before the
    // defaults are filled and decoded.
    fillMode_ = forms::FillLoading;
    forms::ClearForm(this);
    if (annoDoc_ == 0) annoDoc_ = Host().Context().AnnoEsercizio;
    forms::SetControlText(control(QStringLiteral("txtAnno")), QString::number(annoDoc_));
    forms::SetControlText(control(QStringLiteral("pnlEsercizio")), QString::number(Host().EsercizioDaAnno(annoDoc_)));
    picXml_->hide();
    lblXml_->clear();
    for (QLabel* t : totals_) t->clear();
    control(QStringLiteral("chkIVAInc"))->setEnabled(true);
    // The notes of the client shown before go with it.
    CloseNotesWindow(notes_);
    if (auto* bankLabel = qobject_cast<QLabel*>(control(QStringLiteral("lbl(1)"))))
        bankLabel->setText(QStringLiteral("Banca"));

    grid_->setRedrawEnabled(false);
    grid_->Clear();
    // One row more than the step, because row 0 is the heading.
    grid_->setRows(GridRowsStep + 1);
    QTableWidget* inner = grid_->innerGrid();
    for (int r = 0; r < inner->rowCount(); ++r)
        for (int c = 0; c < inner->columnCount(); ++c)
            if (QTableWidgetItem* item = inner->item(r, c)) {
                // An empty QVariant removes the colour set on the item, so the cell returns to the
                // table's own look.
                item->setData(Qt::ForegroundRole, QVariant());
                item->setData(Qt::BackgroundRole, QVariant());
            }
    const bool debug = Host().Session().DebugMode;
    for (const char* key : {"scInc1", "scInc2"}) grid_->setColVisible(grid_->ColByName(QString::fromLatin1(key)), debug);
    grid_->setRedrawEnabled(true);
    LockImporti(false);
    restoreGridLayout();
    grid_->MoveTo(1, 0);
    // Both vectors are indexed by grid row, heading included, and are sized from Rows() only after
    // the row count has been set.
    serviceLinks_.assign(size_t(grid_->Rows()), 0);
    loadedRows_.assign(size_t(grid_->Rows()), LoadedRow{});
    articlesShown_.clear();
    contributionBases_.clear();
    contributionAsMade_.clear();
    deliveryDate_.clear();
    listFollowed_.clear();
    currencyFollowed_.clear();

    attachments_->Clear();
    attachments_->setEnabledState(true);
    setWindowTitle(type_.Descrizione);
    forms::SetControlText(control(QStringLiteral("txt(5)")), series);
    fillMode_ = keptMode;

    try {
        const DocumentContext ctx = context();
        // Mode 1 leaves the number fields blank, for a caller that supplies its own key.
        if (mode == 0 || mode == 2) NewDocNumbers();
        forms::SetControlText(control(QStringLiteral("txt(6)")), type_.CodCauMag);
        decode(QStringLiteral("txt(6)"));
        if (type_.FlgMovCont) {
            forms::SetControlText(control(QStringLiteral("txt(23)")), type_.CodCauCont);
            decode(QStringLiteral("txt(23)"));
            forms::SetControlText(control(QStringLiteral("txt(24)")), type_.Protocollo);
            forms::SetControlText(control(QStringLiteral("txt(25)")), type_.Serie);
            decode(QStringLiteral("txt(25)"));
        }
        editable_ = deletable_ = false;
        partyLoaded_.clear();
        button(Elimina)->setEnabled(false);
        button(Stampa)->setEnabled(false);
        button(GeneraXml)->setEnabled(false);
        button(Conferma)->setEnabled(true);
        newDocument_ = true;
        QString currency = Host().Context().CodValuta;
        if (currency.isEmpty()) currency = ctx.defaultCurrency;
        forms::SetControlText(control(QStringLiteral("txt(10)")), currency);
        decode(QStringLiteral("txt(10)"));
        currency_ = GetCurrencyFormat(ctx, currency);
        EditorSettings settings;
        settings.currency = currency;
        settings.decimals = currency_.decimals;
        settings.hasWithholding = type_.GestioneRit;
        settings.flgImballi = type_.FlgImballi;
        if (auto* inclusive = qobject_cast<QCheckBox*>(control(QStringLiteral("chkIVAInc"))))
            settings.vatInclusive = inclusive->isChecked();
        // Replacing the engine also discards the previous document's rows. The VAT setting is read
        // from the box after the causal has been decoded, so the engine starts from what the form
        // shows.
        engine_ = std::make_unique<EditorEngine>(settings, ArticlePackageUnits(ctx), ArticleContributionPercent(ctx));
        engine_->setWithholdingShare(WithholdingNotSubjectShare(ctx));
        const QString shown = text(QStringLiteral("txt(5)"));
        // The list of documents to move through is read again only when the series differs from
        // the one it was loaded for.
        if (shown != navigation_.seriesKey()) navigation_.load(ctx.connection, fiscalYear(), TipoDoc, shown);
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
    }
    // engine() dereferences this pointer, so an engine must exist even when a database error ended
    // the block above early.
    if (!engine_) engine_ = std::make_unique<EditorEngine>(EditorSettings{});
    rowInfo_->clear();
    holdNewDocument();
    // Taken after the defaults are in place, so that they do not count as work typed by the user.
    clearedTexts_ = typedHeaderTexts();
    declinedNumber_.reset();
    loadedOverTyped_.end();
    if (mode == 0) number->setFocus(Qt::OtherFocusReason);
    ApplyRights();
    // Reset at the very end, because filling the fields above may itself have marked the document
    // as modified.
    modified_ = false;
    suspended_ = false;
}

void frmDoc::NewDocNumbers() {
    const DocumentContext ctx = context();
    // Types may share one numbering: where the type names another type for its numbers, that one
    // is asked; otherwise the type counts for itself.
    const QString numbering = type_.TipoDocNum.isEmpty() ? TipoDoc : type_.TipoDocNum;
    const ProposedNumbers n = PeekNewDocNumbers(ctx, fiscalYear(), numbering, text(QStringLiteral("txt(5)")));
    // A negative number means there is none to propose, and the field is left blank.
    forms::SetControlText(control(QStringLiteral("txt(1)")), n.registration < 0 ? QString() : QString::number(n.registration));
    const QString today = Today().toString(QStringLiteral("dd/MM/yyyy"));
    forms::SetControlText(control(QStringLiteral("txt(2)")), today);
    forms::SetControlText(control(QStringLiteral("txt(3)")), today);
    forms::SetControlText(control(QStringLiteral("txt(4)")), n.document < 0 ? QString() : QString::number(n.document));
    // A new document is the one these numbers propose; a stored one stays held until its typed key is finished.
    if (!held_.stored) holdNewDocument();
}

// Starts from the buttons' present state and passes it through the rights level, so it has to be
// called again after code that enables any of them.
void frmDoc::ApplyRights() {
    DocButtons b{button(Conferma)->isEnabled(), button(Stampa)->isEnabled(), button(Elimina)->isEnabled()};
    b = ApplyRightsLevel(rightsLevel_, b);
    button(Conferma)->setEnabled(b.conferma);
    button(Stampa)->setEnabled(b.stampa);
    button(Elimina)->setEnabled(b.elimina);
}

// Locks or unlocks the amount columns, the field txt(15) and row deletion together. A column
// missing from the grid gives -1 and is skipped.
void frmDoc::LockImporti(bool freeze) {
    for (const QString& key : FrozenAmountColumns()) {
        const int c = grid_->ColByName(key);
        if (c >= 0) grid_->setColLocked(c, freeze);
    }
    forms::SetLocked(control(QStringLiteral("txt(15)")), freeze);
    grid_->setAllowDelete(!freeze);
    amountsFrozen_ = freeze;
}

void frmDoc::setCaption(const QString& suffix) { setWindowTitle(type_.Descrizione + suffix); }

// --- tabs and notes ---

void frmDoc::selectTab(int index) {
    if (index < 0 || index >= tabs_->count()) return;
    // The expander is unticked before the page changes, so that the grid is not left hidden behind
    // another tab.
    if (chkExpand_->isChecked()) chkExpand_->setChecked(false);
    tabs_->setCurrentIndex(index);
    SwitchPageByKey(TabKey(*tabs_, index), currentPage_, pages_);
}

void frmDoc::expandNotes(bool on) {
    auto* notes = qobject_cast<QPlainTextEdit*>(control(QStringLiteral("txt(11)")));
    grid_->setVisible(!on);
    QFont f = notes->font();
    f.setPointSize(on ? 9 : 8);
    notes->setFont(f);
    notes->setMinimumHeight(on ? 0 : px(1395));
    // Collapsing caps page 3 at its own minimum height; expanding lifts the cap so that it can
    // take the room the hidden grid leaves.
    pages_[3]->setMaximumHeight(on ? QWIDGETSIZE_MAX : pages_[3]->minimumHeight());
    if (on) pages_[3]->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout()->invalidate();
}

// --- grid layout ---

void frmDoc::restoreGridLayout() {
    // Layouts are kept per user and document type; the final argument 1 restores and 0 saves. An
    // error is reported and the window goes on with the layout it has.
    try {
        UserSettingsStore settings(context().connection, Host().Session().UserName);
        SaveRestoreGridLayout(settings, QStringLiteral("Documenti\\") + TipoDoc, grid_, 1);
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
    }
}

void frmDoc::saveGridLayout() {
    try {
        UserSettingsStore settings(context().connection, Host().Session().UserName);
        settings.save(QStringLiteral("Documenti\\") + TipoDoc + QStringLiteral("\\GridLayout"),
                      QStringLiteral("RowsHeight"), QString::number(grid_->RowsHeight()));
        SaveRestoreGridLayout(settings, QStringLiteral("Documenti\\") + TipoDoc, grid_, 0);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Chiusura documento"));
    }
}

// --- closing ---

void frmDoc::closeEvent(QCloseEvent* event) {
    // The question comes before anything is torn down, so a refusal leaves the window exactly as
    // it was.
    if (!changesDropAsked(QStringLiteral("Chiusura documento"))) {
        event->ignore();
        return;
    }
    suspended_ = true;
    CloseNotesWindow(notes_);
    // The layout is saved while the grid still exists; accepting the event lets WA_DeleteOnClose
    // delete the window.
    if (IsLoaded) saveGridLayout();
    Host().Hint(QString());
    IsLoaded = false;
    event->accept();
}

}  // namespace velmarp::documents
