/*
 * Asks for a search text and moves a grid to the first matching row of its current column.
 * FindInGridColumn runs the dialog through RunModal, reads the choices that accept copied into its
 * members, and passes the column's texts to FindFirstMatch.
 */
#include "dialogs/frmFind.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "dialogs/FormHelpers.h"
#include "dialogs/ModalRunner.h"

namespace velmarp {

frmFind::frmFind(QWidget* parent)
    : QDialog(parent),
      box_(new QLineEdit(this)),
      wholeWord_(new QCheckBox(QStringLiteral("Solo parole intere"), this)),
      fieldStart_(new QCheckBox(QStringLiteral("Cerca all'inizio del campo"), this)) {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Trova:"), box_);
    form->addRow(wholeWord_);
    form->addRow(fieldStart_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Trova"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmFind::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmFind::reject);
    CenterForm(*this);
}

void frmFind::setFieldName(const QString& name) {
    setWindowTitle(QStringLiteral("Trova nel campo '") + name + QStringLiteral("'"));
}

// The choices are copied only here, so after a cancel the members keep their earlier values.
void frmFind::accept() {
    CancelSelected = false;
    value_ = box_->text();
    WholeWordOnly = wholeWord_->isChecked();
    TypeOfSearch = fieldStart_->isChecked() ? 1 : 0;
    QDialog::accept();
}

int FindInGridColumn(QAbstractItemView& grid) {
    QAbstractItemModel* model = grid.model();
    if (!model) return -1;
    // A grid without a current cell reports column -1, so the first column is searched.
    const int column = std::max(grid.currentIndex().column(), 0);
    frmFind find(&grid);
    find.setFieldName(model->headerData(column, Qt::Horizontal).toString());
    RunModal(find);
    // The text is not trimmed, so a single blank is a valid search.
    if (find.CancelSelected || find.FieldValue().isEmpty()) return -1;
    QStringList cells;
    // Takes the display text of every row from the top, so the search does not start at the
    // current row and repeating it finds the same one.
    for (int row = 0; row < model->rowCount(); ++row) cells << model->index(row, column).data().toString();
    const int found = FindFirstMatch(cells, find.FieldValue(), find.WholeWordOnly,
                                     find.TypeOfSearch == 1 ? SearchPlace::FieldStart : SearchPlace::Anywhere);
    if (found >= 0) {
        // The list index equals the row number, because one text was added per row.
        grid.setCurrentIndex(model->index(found, column));
        QApplication::processEvents();
        grid.setFocus();
    }
    return found;
}

}  // namespace velmarp
