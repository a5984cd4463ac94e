#include "years/FrmCambioEsercizio.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/cApplication.h"
#include "errors/ErrorReporter.h"
#include "years/FiscalYears.h"

namespace velmarp {

FrmCambioEsercizio::FrmCambioEsercizio(cApplication& app, QWidget* parent) : QWidget(parent), app_(app) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cambio anno di esercizio"));
    auto* layout = new QVBoxLayout(this);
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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* confirmButton = new QPushButton(QStringLiteral("&Conferma"));
    auto* exitButton = new QPushButton(QStringLiteral("&Esci"));
    buttons->addWidget(confirmButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    connect(confirmButton, &QPushButton::clicked, this, &FrmCambioEsercizio::confirm);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(grd_, &QTableWidget::itemSelectionChanged, this, &FrmCambioEsercizio::rowChosen);

    try {
        const std::vector<FiscalYearRow> years = FiscalYears(*app_.cnn, false);
        grd_->setRowCount(int(years.size()));
        for (int r = 0; r < int(years.size()); ++r) {
            const FiscalYearRow& y = years[r];
            const QStringList cells = {QString::number(y.number), QString::number(y.calendarYear),
                                       y.first.toString(QStringLiteral("dd/MM/yyyy")),
                                       y.last.toString(QStringLiteral("dd/MM/yyyy"))};
            for (int c = 0; c < cells.size(); ++c) grd_->setItem(r, c, new QTableWidgetItem(cells[c]));
            if (y.number == app_.context().Esercizio) grd_->selectRow(r);
        }
    } catch (const std::exception& e) {
        MngError(e, windowTitle());
    }
}

void FrmCambioEsercizio::rowChosen() {
    const int row = grd_->currentRow();
    const bool any = row >= 0 && !grd_->selectedItems().isEmpty();
    lblNumber_->setText(any ? grd_->item(row, 0)->text() : QString());
    lblFirst_->setText(any ? grd_->item(row, 2)->text() : QString());
    lblLast_->setText(any ? grd_->item(row, 3)->text() : QString());
}

void FrmCambioEsercizio::confirm() {
    const std::optional<int> chosen =
        lblNumber_->text().isEmpty() ? std::nullopt : std::optional<int>(lblNumber_->text().toInt());
    if (ConfirmYearChange(app_, chosen)) close();
}

}  // namespace velmarp
