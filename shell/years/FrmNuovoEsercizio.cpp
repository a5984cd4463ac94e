#include "years/FrmNuovoEsercizio.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "years/YearWindowParts.h"

namespace velmarp {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QDate parseDate(const QString& text) { return QDate::fromString(text.trimmed(), kDateFormat); }

}  // namespace

FrmNuovoEsercizio::FrmNuovoEsercizio(cApplication& app, QWidget* parent) : QWidget(parent), app_(app) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Apertura nuovo esercizio"));
    auto* layout = new QVBoxLayout(this);
    auto* current = new QGroupBox(QStringLiteral("Esercizi correnti"));
    auto* currentLayout = new QVBoxLayout(current);
    grd_ = new QTableWidget(0, 4);
    grd_->setHorizontalHeaderLabels({QStringLiteral("Esercizio"), QStringLiteral("Anno"), QStringLiteral("Data Inizio"),
                                     QStringLiteral("Data Fine")});
    grd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_->verticalHeader()->hide();
    currentLayout->addWidget(grd_);
    layout->addWidget(current);

    auto* next = new QGroupBox(QStringLiteral("Nuovo esercizio"));
    auto* form = new QFormLayout(next);
    txtNumber_ = new QLineEdit;
    txtYear_ = new QLineEdit;
    for (QLineEdit* e : {txtNumber_, txtYear_}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    txtFirst_ = new QLineEdit;
    txtLast_ = new QLineEdit;
    txtCurrency_ = new QLineEdit;
    txtCurrency_->setMaxLength(10);
    pnlCurrency_ = new QLabel;
    form->addRow(QStringLiteral("N°"), txtNumber_);
    form->addRow(QStringLiteral("Anno"), txtYear_);
    form->addRow(QStringLiteral("Data inizio"), txtFirst_);
    form->addRow(QStringLiteral("Data fine"), txtLast_);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(txtCurrency_);
    currencyRow->addWidget(pnlCurrency_, 1);
    form->addRow(QStringLiteral("Valuta esercizio"), currencyRow);
    optProvisional_ = new QRadioButton(QStringLiteral("Provvisorio"));
    optProvisional_->setChecked(true);
    auto* definitive = new QRadioButton(QStringLiteral("Definitivo"));
    auto* closed = new QRadioButton(QStringLiteral("Chiuso"));
    definitive->setEnabled(false);
    closed->setEnabled(false);
    auto* states = new QHBoxLayout;
    for (QRadioButton* r : {optProvisional_, definitive, closed}) states->addWidget(r);
    form->addRow(states);
    layout->addWidget(next);

    connect(AddConfirmExitButtons(*this, *layout), &QPushButton::clicked, this, &FrmNuovoEsercizio::confirm);
    connect(txtCurrency_, &QLineEdit::editingFinished, this, &FrmNuovoEsercizio::currencyChanged);
    connect(txtFirst_, &QLineEdit::editingFinished, this, [this] {
        const QDate d = parseDate(txtFirst_->text());
        if (d.isValid()) txtFirst_->setText(d.toString(kDateFormat));
    });
    load();
}

void FrmNuovoEsercizio::load() {
    try {
        const std::vector<FiscalYearRow> years = FiscalYears(*app_.cnn, true);
        ShowFiscalYears(*grd_, years);
        proposal_ = ProposeNewYear(*app_.cnn);
    } catch (const std::exception& e) {
        MngError(e, windowTitle());
        return;
    }
    if (!proposal_.proposed) return;
    txtNumber_->setText(QString::number(proposal_.number));
    txtYear_->setText(QString::number(proposal_.calendarYear));
    txtFirst_->setText(proposal_.first.toString(kDateFormat));
    txtLast_->setText(proposal_.last.toString(kDateFormat));
    txtCurrency_->setText(proposal_.currency);
    currencyChanged();
}

void FrmNuovoEsercizio::currencyChanged() {
    txtCurrency_->setText(txtCurrency_->text().trimmed().toUpper());
    try {
        db::Recordset rs = app_.cnn->query(QStringLiteral("SELECT Descrizione FROM TabValut WHERE Codice_Valuta = ?"),
                                           {Value(txtCurrency_->text())});
        pnlCurrency_->setText(rs.isEmpty() ? QString() : rs.text(QStringLiteral("Descrizione")));
    } catch (const std::exception& e) {
        MngError(e, windowTitle());
    }
}

void FrmNuovoEsercizio::confirm() {
    if (!host::CheckMayWrite(QStringLiteral("tools\\nuovo_esercizio"), windowTitle())) return;
    if (!proposal_.proposed) {
        ShowMessage(QStringLiteral("Nessun esercizio aperto da cui proseguire."), windowTitle(), PromptIcon::Warning);
        return;
    }
    const NewYearRequest request{txtNumber_->text().toInt(), parseDate(txtFirst_->text()), parseDate(txtLast_->text()),
                                 txtCurrency_->text(), optProvisional_->isChecked()};
    const NewYearOutcome out =
        OpenNewYear(*app_.cnn, app_.session().IDAzienda, request, proposal_, app_.context().Esercizio);
    if (!out.opened) {
        if (!out.message.isEmpty()) ShowMessage(out.message, windowTitle(), PromptIcon::Error);
        QLineEdit* focus = out.focus == NewYearField::Last       ? txtLast_
                           : out.focus == NewYearField::Currency ? txtCurrency_
                                                                 : txtFirst_;
        focus->setFocus();
        return;
    }
    app_.CaricaContesto();
    app_.ShowSessionInfo();
    ShowMessage(QStringLiteral("Esercizio n. %1 aperto dal %2 al %3.")
                    .arg(request.number)
                    .arg(request.first.toString(kDateFormat), request.last.toString(kDateFormat)),
                windowTitle(), PromptIcon::Information);
    close();
}

}  // namespace velmarp
