/*
 * Builds a dialog of four text fields from one field table and carries a SendRecord through it.
 * ShowLogInvio fills the fields with setRecord, runs the dialog and reads them back with record(),
 * whichever way it was closed; only confirm() clears CancelSelected, so that flag tells the caller
 * whether the texts count. Controls are looked up by object name, so the keys in Fields() and
 * those used in setRecord, record and confirm must stay the same strings.
 */
#include "send/frmLogInvio.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/FieldError.h"
#include "forms/FormBuilder.h"
#include "forms/FormKeys.h"
#include "forms/ValidationCodes.h"

namespace velmarp::documents {

namespace {

// A control that is missing or is no QLineEdit reads as empty text, and for "txt(2)" empty text
// means cancelling the sent state.
QString textOf(const QWidget* control) {
    const auto* edit = qobject_cast<const QLineEdit*>(control);
    return edit ? edit->text() : QString();
}

void setTextOf(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
}

}  // namespace

const forms::FieldTable& frmLogInvio::Fields() {
    static const forms::FieldTable fields{
        forms::FieldSpec(QStringLiteral("txt(0)"), QStringLiteral("Inviato da:")),
        forms::FieldSpec(QStringLiteral("txt(1)"), QStringLiteral("Inviato a:")),
        forms::FieldSpec(QStringLiteral("txt(2)"), QStringLiteral("Inviato il:")),
        forms::FieldSpec(QStringLiteral("txt(3)"), QStringLiteral("Tramite:")),
    };
    return fields;
}

frmLogInvio::frmLogInvio(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Informazioni sull'invio"));
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* outer = new QVBoxLayout(this);
    title_ = new QLabel(QStringLiteral("Documento ..."), this);
    title_->setObjectName(QStringLiteral("lblTitle"));
    title_->setAutoFillBackground(true);
    title_->setStyleSheet(QStringLiteral("background: white; font-weight: bold; padding: 8px;"));
    title_->setWordWrap(true);
    outer->addWidget(title_);
    auto* grid = new QGridLayout;
    forms::BuildFields(Fields(), QString(), this, grid);
    if (QWidget* date = control(QStringLiteral("txt(2)"))) date->setMaximumWidth(140);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("cmd(0)"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Annulla"), this);
    cancel_->setObjectName(QStringLiteral("cmd(99)"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    // The filter sees a key before the field does; without it Enter would reach the default button
    // and confirm the dialog.
    for (const forms::FieldSpec& spec : Fields())
        if (QWidget* field = control(spec.key)) field->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, &frmLogInvio::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

QWidget* frmLogInvio::control(const QString& key) const { return findChild<QWidget*>(key); }

bool frmLogInvio::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a field moves to the next one, as Tab does, instead of confirming.
    if (event->type() == QEvent::KeyPress &&
        forms::ApplyFieldKeys(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// CancelSelected is not taken from the record: it starts true with each new dialog, and a dialog
// confirmed once keeps it false, so each record needs a fresh one.
void frmLogInvio::setRecord(const SendRecord& record) {
    title_->setText(record.Title);
    setTextOf(control(QStringLiteral("txt(0)")), record.InviatoDa);
    setTextOf(control(QStringLiteral("txt(1)")), record.InviatoA);
    setTextOf(control(QStringLiteral("txt(2)")), record.InviatoIl);
    setTextOf(control(QStringLiteral("txt(3)")), record.Tramite);
}

SendRecord frmLogInvio::record() const {
    // Values go in by position, in the order SendRecord declares them; five are QStrings, so a
    // swap would still compile.
    return {title_->text(), textOf(control(QStringLiteral("txt(0)"))), textOf(control(QStringLiteral("txt(1)"))),
            textOf(control(QStringLiteral("txt(2)"))), textOf(control(QStringLiteral("txt(3)"))), CancelSelected};
}

void frmLogInvio::confirm() {
    QWidget* date = control(QStringLiteral("txt(2)"));
    const QString typed = textOf(date).trimmed();
    // A blank date passes, as it asks for the cancellation. "31/02/2026" fits no format of
    // ParseSendDate, so the field is flagged and the dialog stays open with CancelSelected still
    // true.
    if (!typed.isEmpty() && !ParseSendDate(typed)) {
        forms::ShowFieldError(forms::FieldBadDate, QString(), date, forms::ValidateWhole);
        return;
    }
    forms::ShowFieldError(forms::FieldValid, QString(), date, forms::ValidateWhole);
    CancelSelected = false;
    accept();
}

void ShowLogInvio(SendRecord& record) {
    frmLogInvio dialog;
    dialog.setRecord(record);
    dialog.exec();
    record = dialog.record();
}

}  // namespace velmarp::documents
