/*
 * Lets the user pick one of the company's years, closed ones included, and make it current.
 * Selecting a row copies its number and dates into the labels, and confirm reads the choice back
 * from the number label, not from the grid. ConfirmYearChange then checks the year and switches,
 * and the window closes only if it answers true.
 */
#include "years/FrmCambioEsercizio.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "errors/ErrorReporter.h"
#include "years/FiscalYears.h"
#include "years/YearWindowParts.h"

namespace velmarp {

FrmCambioEsercizio::FrmCambioEsercizio(cApplication& app, QWidget* parent) : QWidget(parent), app_(app) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cambio anno di esercizio"));
    auto* layout = new QVBoxLayout(this);
    // Four columns, in the order ShowFiscalYears fills them; rowChosen reads them by index.
    grd_ = new QTableWidget(0, 4);
    grd_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Anno"), QStringLiteral("Dal"), QStringLiteral("Al")});
    grd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_->verticalHeader()->hide();
    layout->addWidget(grd_);
    auto* frame = new QGroupBox(QStringLiteral("Esercizio corrente"));
    auto* form = new QFormLayout(frame);
    lblNumber_ = new QLabel;
    lblFirst_ = new QLabel;
    lblLast_ = new QLabel;
    form->addRow(QStringLiteral("Numero"), lblNumber_);
    form->addRow(QStringLiteral("Inizio"), lblFirst_);
    form->addRow(QStringLiteral("Fine"), lblLast_);
    layout->addWidget(frame);
    connect(AddConfirmExitButtons(*this, *layout), &QPushButton::clicked, this, &FrmCambioEsercizio::confirm);
    // Connected before the list is loaded, so that selecting the current year's row below also
    // fills the labels.
    connect(grd_, &QTableWidget::itemSelectionChanged, this, &FrmCambioEsercizio::rowChosen);

    try {
        const std::vector<FiscalYearRow> years = FiscalYears(*app_.cnn, false);
        ShowFiscalYears(*grd_, years);
        for (int r = 0; r < int(years.size()); ++r)
            if (years[size_t(r)].number == app_.context().Esercizio) grd_->selectRow(r);
    } catch (const std::exception& e) {
        MngError(e, windowTitle());
    }
}

void FrmCambioEsercizio::rowChosen() {
    const int row = grd_->currentRow();
    // A table can keep a current row after its selection is cleared, so both are tested. With
    // nothing selected the labels go empty, which confirm takes as no choice.
    const bool any = row >= 0 && !grd_->selectedItems().isEmpty();
    lblNumber_->setText(any ? grd_->item(row, 0)->text() : QString());
    lblFirst_->setText(any ? grd_->item(row, 2)->text() : QString());
    lblLast_->setText(any ? grd_->item(row, 3)->text() : QString());
}

void FrmCambioEsercizio::confirm() {
    if (!host::CheckMayWrite(QStringLiteral("tools\\cambia_esercizio"), windowTitle())) return;
    // An empty label becomes nullopt, and ConfirmYearChange answers that with its request to
    // select a year.
    const std::optional<int> chosen =
        lblNumber_->text().isEmpty() ? std::nullopt : std::optional<int>(lblNumber_->text().toInt());
    if (ConfirmYearChange(app_, chosen)) close();
}

}  // namespace velmarp
