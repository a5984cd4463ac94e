/*
 * Shows the open years and a form filled with the proposed next one, then opens that year on
 * confirmation. load keeps the proposal in proposal_, and confirm passes it to OpenNewYear
 * together with what the fields now hold, so edited dates are still checked against the year the
 * proposal came from. After a success the application's context is reloaded before the window
 * closes; after a refusal the window stays open with the focus on the field to correct.
 */
#include "years/FrmNuovoEsercizio.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/FieldLooks.h"
#include "text/TypedEntry.h"
#include "years/YearWindowParts.h"

namespace velmarp {

using namespace forms;

namespace {

// Keys of the fields: the table below defines them, and build, load and confirm reach the controls
// through them.
const QString kNumber = QStringLiteral("Text2");
const QString kYear = QStringLiteral("Text6");
const QString kFirst = QStringLiteral("Text7");
const QString kLast = QStringLiteral("Text8");
const QString kCurrency = QStringLiteral("txt(4)");

FieldTable newYearFields() {
    return {
        FieldSpec(kNumber, QStringLiteral("N°")),
        FieldSpec(kYear, QStringLiteral("Anno")),
        FieldSpec(kFirst, QStringLiteral("Data inizio")).checked(CheckDate).mandatory(),
        FieldSpec(kLast, QStringLiteral("Data fine")).checked(CheckDate).mandatory(),
        FieldSpec(kCurrency, QStringLiteral("Valuta esercizio"))
            .checked(CheckText, 10)
            .mandatory()
            .formatted(QStringLiteral(">"))
            .lookedUp(QStringLiteral("SELECT Codice_Valuta, Descrizione FROM TabValut WHERE Codice_Valuta = ?"),
                      QStringLiteral("Codice_Valuta,Descrizione"), QStringLiteral("txt(4),pnl(0)"))
            .listed(QStringLiteral("SELECT Codice_Valuta AS Codice, Descrizione FROM TabValut ORDER BY Codice_Valuta"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Valute"), QStringLiteral("Codice")),
        FieldSpec(QStringLiteral("pnl(0)"), QString(), FieldWidget::Panel),
    };
}

}  // namespace

FrmNuovoEsercizio::FrmNuovoEsercizio(cApplication& app, QWidget* parent)
    : FieldTableForm(newYearFields(), parent), app_(app) {
    setObjectName(QStringLiteral("FrmNuovoEsercizio"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls must exist before load writes the proposal into them.
    build();
    load();
}

void FrmNuovoEsercizio::build() {
    setWindowTitle(QStringLiteral("Apertura nuovo esercizio"));
    auto* layout = new QVBoxLayout(this);
    auto* current = new QGroupBox(QStringLiteral("Esercizi correnti"), this);
    auto* currentLayout = new QVBoxLayout(current);
    grd_ = new QTableWidget(0, 4, current);
    grd_->setHorizontalHeaderLabels({QStringLiteral("Esercizio"), QStringLiteral("Anno"), QStringLiteral("Data Inizio"),
                                     QStringLiteral("Data Fine")});
    grd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_->setFocusPolicy(Qt::NoFocus);
    grd_->verticalHeader()->hide();
    currentLayout->addWidget(grd_);
    layout->addWidget(current);

    auto* next = new QGroupBox(QStringLiteral("Nuovo esercizio"), this);
    auto* fields = new QGridLayout(next);
    addFields({kNumber + QLatin1Char('|') + kYear, kFirst, kLast, kCurrency + QStringLiteral("|pnl(0)")}, QString(),
              next, fields);
    // The number and the calendar year are proposed, never typed: the focus passes on to the first day.
    for (const QString& key : {kNumber, kYear}) {
        QWidget* field = control(key);
        SetLocked(field, true);
        field->setFocusPolicy(Qt::NoFocus);
    }
    optProvisional_ = new QRadioButton(QStringLiteral("Provvisorio"), next);
    optProvisional_->setChecked(true);
    auto* definitive = new QRadioButton(QStringLiteral("Definitivo"), next);
    auto* closed = new QRadioButton(QStringLiteral("Chiuso"), next);
    // With the other two states disabled, the provisional button can't be unchecked by a click, so
    // a year opened from here is stored with flag 0.
    definitive->setEnabled(false);
    closed->setEnabled(false);
    auto* states = new QHBoxLayout;
    for (QRadioButton* r : {optProvisional_, definitive, closed}) states->addWidget(r);
    // Placed on the first row after the fields; the column span of -1 stretches it to the right
    // edge of the grid.
    fields->addLayout(states, fields->rowCount(), 0, 1, -1);
    layout->addWidget(next);

    QPushButton* confirmButton = AddConfirmExitButtons(*this, *layout);
    confirmButton->setAutoDefault(false);
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    setLookUpOnWholeCheck(true);
    watchFields();
}

void FrmNuovoEsercizio::load() {
    try {
        const std::vector<FiscalYearRow> years = FiscalYears(*app_.cnn, true);
        ShowFiscalYears(*grd_, years);
        // If reading fails, proposal_ keeps its earlier value. On the first load that is the
        // default one with proposed == false, which confirm refuses.
        proposal_ = ProposeNewYear(*app_.cnn);
    } catch (const std::exception& e) {
        MngError(e, windowTitle());
        return;
    }
    // Without an open year the fields aren't filled, and the user is told why only on confirming.
    if (!proposal_.proposed) return;
    setLoading(true);
    setText(kNumber, QString::number(proposal_.number));
    setText(kYear, QString::number(proposal_.calendarYear));
    setText(kFirst, DateEntryText(proposal_.first));
    setText(kLast, DateEntryText(proposal_.last));
    setText(kCurrency, proposal_.currency);
    setLoading(false);
    // The currency was set by the program, so its description in pnl(0) is looked up explicitly.
    // The resulting code isn't used: confirm validates the field again.
    int code = FieldValid;
    Lookup(control(kCurrency), code);
}

bool FrmNuovoEsercizio::confirm() {
    // The checks run from the general to the particular: the right to write, a year to start from,
    // then the fields. The database is written only after all three pass.
    if (!host::CheckMayWrite(QStringLiteral("tools\\nuovo_esercizio"), windowTitle())) return false;
    if (!proposal_.proposed) {
        ShowMessage(QStringLiteral("Nessun esercizio aperto da cui proseguire."), windowTitle(), PromptIcon::Warning);
        return false;
    }
    if (!validateAll()) return false;
    // The number comes from its locked field and is as old as the last load. If that number has
    // been taken since, OpenNewYear finds it in TbEsercizi and refuses it.
    const NewYearRequest request{int(ShownWhole(text(kNumber))), TypedDate(text(kFirst)), TypedDate(text(kLast)), text(kCurrency),
                                 optProvisional_->isChecked()};
    const NewYearOutcome out =
        OpenNewYear(*app_.cnn, app_.session().IDAzienda, request, proposal_, app_.context().Esercizio);
    if (!out.opened) {
        // An empty message means that MngError has already reported the failure, so no second box
        // appears.
        if (!out.message.isEmpty()) ShowMessage(out.message, windowTitle(), PromptIcon::Error);
        // Refusals about the number, and failures without a field, lead to the first day, since
        // the number field is locked and takes no focus.
        const QString focus = out.focus == NewYearField::Last       ? kLast
                              : out.focus == NewYearField::Currency ? kCurrency
                                                                    : kFirst;
        control(focus)->setFocus();
        return false;
    }
    // The new year is now the company's current one in Ditta, so the context is reloaded first and
    // the session display refreshed after it.
    app_.CaricaContesto();
    app_.ShowSessionInfo();
    ShowMessage(QStringLiteral("Esercizio n. %1 aperto dal %2 al %3.")
                    .arg(request.number)
                    .arg(DateEntryText(request.first), DateEntryText(request.last)),
                windowTitle(), PromptIcon::Information);
    // Deletion on close is deferred to the event loop, so returning from this method afterwards is
    // still valid.
    close();
    return true;
}

}  // namespace velmarp
