/*
 * Supplies the import windows with their shared pieces: the services context, command buttons,
 * grid columns, checks of typed entries and a modal log viewer. The context is built afresh from
 * the program host at each call and is empty while no company is open, so callers test it before
 * use. An unknown service code or an unusable number is reported to the user here, and the caller
 * need only stop.
 */
#include "imports/ImportWindowParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "core/Prompt.h"
#include "encoding/Windows1252.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "imports/ImportedServices.h"
#include "text/TypedEntry.h"

namespace velmarp::services {

std::optional<ServicesContext> OpenCompanyServices() {
    host::ProgramHost& h = host::Host();
    db::Connection* c = h.CompanyConnection();
    if (!c) return std::nullopt;
    const ConfigContabile& context = h.Context();
    // A company without a currency code works in EUR.
    return ServicesContext{
        documents::DocumentContext{*c, h.Session().UserName, h.Session().IDPC,
                                   context.CodValuta.isEmpty() ? QStringLiteral("EUR") : context.CodValuta,
                                   context.Esercizio},
        h.Session().IDPC};
}

// The object name equals the caption, so rewording a caption also changes the name by which the
// button is found.
QPushButton* AddCommandButton(QHBoxLayout* row, QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(caption);
    row->addWidget(button);
    return button;
}

void AddImportColumn(DataGrid& grid, const QString& key, const QString& caption, int width, int dbIndex,
                     int alignment, const QString& format, bool editable, bool hidden, int valueType) {
    // AddGridColumn takes the opposite flags, hence the two negations. A Boolean column gets a
    // check box as its editor.
    AddGridColumn(grid, key, caption, width, alignment, format, !editable, !hidden, false,
                  valueType == GridType::Boolean ? EditCheckBox : 0, valueType);
    grid.column(key)->dbIndex = dbIndex;
}

// The old description is cleared before any test, so a refused code never stands beside the text
// of another service. Typing " ab1 " looks up "AB1"; a found code is then replaced by the
// catalogue's own spelling.
bool LookUpServiceField(QLineEdit* field, QLabel* description, const QString& title) {
    field->setText(field->text().trimmed().toUpper());
    description->clear();
    if (field->text().isEmpty()) return true;
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return false;
    const std::optional<CatalogueService> service = ReadCatalogueService(context->connection(), field->text());
    if (!service) {
        ShowMessage(QStringLiteral("Codice inesistente!"), title, PromptIcon::Warning);
        field->setFocus();
        return false;
    }
    field->setText(service->codArt);
    description->setText(service->descrizione);
    return true;
}

// An empty result means refused, not zero: a blank cell gives 0 and passes, while -1 shows
// `belowZero` and gives nothing. Callers must therefore test the result before using it.
std::optional<Decimal8> GridNumber(const Value& cell, const QString& belowZero, const QString& title) {
    const std::optional<Decimal8> number = cell.isBlank() ? Decimal8() : ReadNumberEntry(cell);
    if (!number) {
        ShowMessage(forms::ValidationMessage(forms::FieldNotNumeric), title, PromptIcon::Warning);
        return std::nullopt;
    }
    if (*number < Decimal8()) {
        ShowMessage(belowZero, title, PromptIcon::Warning);
        return std::nullopt;
    }
    return number;
}

void ShowLogViewer(QWidget* parent, const QString& path, const QString& title) {
    QDialog viewer(parent);
    viewer.setObjectName(QStringLiteral("LogViewer"));
    viewer.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&viewer);
    auto* text = new QPlainTextEdit(&viewer);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    text->setFont(fixed);
    QFile file(path);
    // The bytes are decoded as Windows-1252. A file that cannot be opened leaves the text empty,
    // and the viewer still appears.
    if (file.open(QIODevice::ReadOnly)) text->setPlainText(DecodeAnsi(file.readAll()));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &viewer);
    // The Close button has the reject role, so it is this signal that ends the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &viewer, &QDialog::reject);
    layout->addWidget(buttons);
    viewer.resize(900, 600);
    viewer.exec();
}

}  // namespace velmarp::services
