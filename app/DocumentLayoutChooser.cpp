/*
 * Shows the layout chooser modally for one category and returns the chosen file name, or an empty
 * string when the dialog is not accepted.
 */
#include "DocumentLayoutChooser.h"

#include <QCoreApplication>

#include "dialogs/ModalRunner.h"
#include "prints/frmPrtTemplate.h"

namespace velmarp {

QString ChooseShippedDocumentLayout(const QString& category, QWidget* owner) {
    reports::frmPrtTemplate chooser(
        category, reports::frmPrtTemplate::LayoutFolders(QCoreApplication::applicationDirPath()), owner);
    if (RunModal(chooser) != QDialog::Accepted) return {};
    return chooser.chosen();
}

}  // namespace velmarp
