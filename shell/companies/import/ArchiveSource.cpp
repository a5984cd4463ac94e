#include "companies/import/ArchiveSource.h"

namespace velmarp {

QString ReaderMessagesText(const QStringList& messages) {
    constexpr int kShown = 20;  // a damaged table can make the library complain on every page
    if (messages.isEmpty()) return QString();
    QString text = QStringLiteral("\nLa libreria di lettura ha segnalato:\n") + messages.mid(0, kShown).join(QLatin1Char('\n'));
    if (messages.size() > kShown) text += QStringLiteral("\n... e altre %1 righe").arg(messages.size() - kShown);
    return text;
}

}  // namespace velmarp
