/*
 * Supplies the year grid and the button row used by both fiscal-year windows. The caller creates
 * the grid with its four columns and headers, and connects the returned confirm button itself;
 * closing is already wired here.
 */
#include "years/YearWindowParts.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

namespace velmarp {

void ShowFiscalYears(QTableWidget& grid, const std::vector<FiscalYearRow>& years) {
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    grid.setRowCount(int(years.size()));
    for (int r = 0; r < int(years.size()); ++r) {
        const FiscalYearRow& y = years[size_t(r)];
        const QStringList cells = {QString::number(y.number), QString::number(y.calendarYear),
                                   y.first.toString(dateFormat), y.last.toString(dateFormat)};
        // The grid takes ownership of each item and deletes the one it replaces, so the list can
        // be shown again.
        for (int c = 0; c < cells.size(); ++c) grid.setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Every column, the dates included, in view without scrolling sideways.
    grid.resizeColumnsToContents();
    grid.horizontalHeader()->setStretchLastSection(true);
    // The row header isn't counted, as both windows hide it. With a frame of 1, a scroll bar of 16
    // and columns totalling 270, the minimum width is 2 + 16 + 270 = 288.
    int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid.columnCount(); ++c) width += grid.columnWidth(c);
    grid.setMinimumWidth(width);
}

QPushButton* AddConfirmExitButtons(QWidget& window, QBoxLayout& layout) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* confirmButton = new QPushButton(QStringLiteral("&Conferma"));
    auto* exitButton = new QPushButton(QStringLiteral("&Esci"));
    buttons->addWidget(confirmButton);
    buttons->addWidget(exitButton);
    layout.addLayout(buttons);
    QObject::connect(exitButton, &QPushButton::clicked, &window, &QWidget::close);
    // The window owns the shortcut, so it lives as long as the window does.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), &window), &QShortcut::activated, &window,
                     &QWidget::close);
    return confirmButton;
}

}  // namespace velmarp
