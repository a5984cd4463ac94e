/*
 * Runs the range filter window: OK leads to accept, which validates both boxes and closes the
 * window only when each is empty or holds a value of the type in Datatype. A valid entry is
 * rewritten in display form by Lookup on the way. Callers set Datatype before showing the window
 * and read CancelSelected afterwards.
 */
#include "dialogs/Dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/Value.h"
#include "dialogs/FormHelpers.h"
#include "dialogs/ValueCheck.h"
#include "text/DateUtils.h"
#include "text/ValueFormat.h"

namespace velmarp {

Dialog::Dialog(QWidget* parent) : QDialog(parent), from_(new QLineEdit(this)), to_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Filtro avanzato"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Da valore"), from_);
    form->addRow(QStringLiteral("A valore"), to_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &Dialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &Dialog::reject);
    CenterForm(*this);
}

bool Dialog::Validate(int, QLineEdit* ctl) {
    if (ctl != from_ && ctl != to_) return true;
    if (ctl->text().trimmed().isEmpty()) return true;
    // Any Datatype other than 200 and 7 is checked as a number.
    const ValueKind kind = Datatype == 200 ? ValueKind::Text : Datatype == 7 ? ValueKind::Date : ValueKind::Number;
    const int code = CheckValueText(ctl->text(), kind, 0, true);
    // Reformats only text that passed the check, so a rejected entry stays as typed for the user
    // to correct.
    if (code == 0) Lookup(ctl);
    return ShowValueError(code, windowTitle());
}

void Dialog::Lookup(QLineEdit* ctl) {
    if (Datatype == 5) ctl->setText(FormatValue(ctl->text().trimmed(), QStringLiteral("General Number")));
    if (Datatype == 7)
        ctl->setText(FormatAsText(Value(NormalizeDateText(ctl->text().trimmed())), QStringLiteral("General Date")));
}

// Stops at the first bad box and puts the focus there. CancelSelected stays true until both pass,
// so closing the window in any other way counts as a cancel.
void Dialog::accept() {
    for (QLineEdit* box : {from_, to_})
        if (!Validate(0, box)) {
            box->setFocus();
            return;
        }
    CancelSelected = false;
    QDialog::accept();
}

}  // namespace velmarp
