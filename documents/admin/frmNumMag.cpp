/*
 * A modal dialog that shows the next registration number of one counter for the current fiscal
 * year and stores the number typed in its place. Init turns Mode into kind_, which supplies the
 * caption, the warning, the counter to read and the command key for the rights, so it must run
 * before ShowData or SaveData. The confirm button runs DataOK and then SaveData, and closes the
 * dialog only when both succeed.
 */
#include "admin/frmNumMag.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "admin/AdminContext.h"
#include "admin/RegistrationCounter.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlValue.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "forms/WindowButtons.h"
#include "text/TypedEntry.h"

namespace velmarp::documents {

using namespace forms;

namespace {

// txt(0) is a panel that Init fills with the year, so the number in txt(1) is the one value to
// type.
FieldTable counterFields() {
    return {
        FieldSpec("txt(0)", QStringLiteral("Esercizio di riferimento"), FieldWidget::Panel),
        FieldSpec("txt(1)", QStringLiteral("Prossimo numero di registrazione"))
            .checked(CheckNumeric)
            .mandatory()
            .formatted(QStringLiteral("0")),
    };
}

}  // namespace

frmNumMag::frmNumMag(QWidget* parent) : FieldTableForm(counterFields(), parent) {
    setObjectName(QStringLiteral("frmNumMag"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    warning_ = new QLabel(frame);
    warning_->setWordWrap(true);
    QFont bold = warning_->font();
    bold.setBold(true);
    warning_->setFont(bold);
    frameLayout->addWidget(warning_);
    outer->addWidget(frame);
    auto* fields = new QGridLayout;
    addFields({"txt(0)", "txt(1)"}, QString(), this, fields);
    outer->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    confirm_ = NamedButton(QStringLiteral("&Conferma"), QStringLiteral("cmd"), 0, this, true);
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (DataOK() && SaveData()) accept();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    watchFields();
    setFixedSize(486, 210);  // 7290 x 3150 twips
}

void frmNumMag::Init() {
    if (BringForwardIfLoaded(*this, IsLoaded)) return;
    kind_ = RegistrationCounterOfMode(Mode);
    // A Mode without a counter falls back to that of the documents, because the lines below use
    // kind_ without testing it.
    if (!kind_) kind_ = RegistrationCounterOfMode(0);
    setWindowTitle(kind_->caption);
    warning_->setText(QStringLiteral("Attenzione: questa procedura permette di modificare manualmente il numero "
                                     "progressivo di registrazione per le") +
                      kind_->warningEnding + QLatin1Char('\n') +
                      QStringLiteral("utilizzarla con attenzione, onde evitare la possibile generazione di \"buchi\" "
                                     "di numerazione o sovrascritture di documenti esistenti! "));
    IsLoaded = true;
    // Set before ShowData, which reads the counter of this year.
    esercizio_ = host::Host().Context().Esercizio;
    setText(QStringLiteral("txt(0)"), QString::number(esercizio_));
    ShowData();
}

void frmNumMag::ShowData() {
    setLoading(true);
    try {
        const std::optional<long long> stored =
            ReadRegistrationCounter(OpenCompanyContext().connection, esercizio_, kind_->quale);
        // A year that has no row yet is shown as starting from 1.
        setText(QStringLiteral("txt(1)"), QString::number(stored ? *stored : 1));
    } catch (const std::exception& e) {
        MngError(e, windowTitle());
    }
    // Reached after a failed read too, so an error does not leave the form in its loading state;
    // txt(1) then keeps what it held.
    setLoading(false);
}

// The field checks come first, then the lower limit: 0 is refused with a message, 1 is accepted.
bool frmNumMag::DataOK() {
    if (!validateAll()) return false;
    if (ShownWhole(text(QStringLiteral("txt(1)"))) > 0) return true;
    ShowMessage(QStringLiteral("Il numero di registrazione deve essere necessariamente maggiore di 0!"), QString(),
                PromptIcon::Warning);
    return false;
}

// The right is asked under the command key of the kind being edited, so it can differ from one
// counter to another. A missing right, a refusal by SaveRegistrationCounter and an error all give
// false, which keeps the dialog open.
bool frmNumMag::SaveData() {
    if (!host::CheckMayWrite(kind_->commandKey, QStringLiteral("Salvataggio numerazione"))) return false;
    try {
        // Converted with ShownWhole as in DataOK, so the number written is the number that was
        // tested.
        return SaveRegistrationCounter(OpenCompanyContext(), *kind_, esercizio_,
                                       ShownWhole(text(QStringLiteral("txt(1)"))));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Salvataggio numerazione"));
        return false;
    }
}

}  // namespace velmarp::documents
