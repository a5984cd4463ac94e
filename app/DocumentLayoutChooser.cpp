#include "DocumentLayoutChooser.h"

#include <QDir>
#include <QInputDialog>

#include "lookup/ReportFileLookup.h"

namespace velmarp {

QString ChooseShippedDocumentLayout(const QString& category, QWidget* owner) {
    Q_UNUSED(category)
    const QStringList layouts =
        QDir(reports::ShippedTemplatesFolder()).entryList({QStringLiteral("doc.*.rpt")}, QDir::Files, QDir::Name);
    if (layouts.isEmpty()) return {};
    bool ok = false;
    const QString chosen = QInputDialog::getItem(owner, QStringLiteral("Modelli disponibili"),
                                                 QStringLiteral("Scegliere il modello del documento:"), layouts, 0,
                                                 false, &ok);
    return ok ? chosen : QString();
}

}  // namespace velmarp
