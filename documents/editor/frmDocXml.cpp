// The editor's e-invoice actions: the export dialog for the document on
// screen and the direct export of the action menu.

#include <QEvent>
#include <QLabel>

#include "ProgramHost.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "errors/ErrorReporter.h"
#include "fatturapa/frmDocFTEL.h"
#include "files/Shell.h"

namespace velmarp::documents {

using host::Host;

namespace {

// A QLabel has no clicked signal, so its mouse events are filtered instead. The release of any
// button counts as a click.
class XmlLabelClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const QString folder = Host().EinvoiceWorkFolder();
        // With no folder set the click is still taken, but nothing opens.
        if (!folder.isEmpty()) ShellOpen(folder);
        return true;
    }
};

}  // namespace

// The label is the filter's parent, so the two are destroyed together.
void frmDoc::watchXmlLabel() { lblXml_->installEventFilter(new XmlLabelClick(lblXml_)); }

// An editable document is checked and saved first, and an export follows only if both succeed. The
// header is then looked up by the key in held_, which SaveData has just renewed with the numbers
// assigned.
void frmDoc::GeneraXML() {
    if (!finishTypedKey()) return;
    if (editable_) {
        if (!DataOK() || !SaveData()) return;
        modified_ = false;
    }
    if (!held_.stored) return;
    try {
        const db::Recordset h = context().connection.query(
            QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
            {Value(held_.esercizio), Value(held_.numero)});
        // The document may have been deleted elsewhere since it was loaded.
        if (h.isEmpty()) return;
        ShowDocFTEL({h.integer(QStringLiteral("ID"))}, window());
    } catch (const AppError& e) {
        MngError(e, windowTitle());
    }
}

// Exports without saving first. Warnings are shown whether or not a file was written; the mark
// needs a written one.
void frmDoc::Doc2XMLAction() {
    if (!finishTypedKey() || !held_.stored) return;
    QString warnings;
    const bool written = Host().Doc2XML(held_.esercizio, held_.numero, &warnings);
    if (!warnings.trimmed().isEmpty()) ShowMessage(warnings.trimmed(), windowTitle(), PromptIcon::Information);
    if (written) showXmlMark(held_.esercizio, held_.numero);
}

}  // namespace velmarp::documents
