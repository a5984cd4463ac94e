/*
 * Maps zaru\docpdf to OpenDocPdfSend and answers true once that call has returned.
 */
#include "EinvoiceCommands.h"

#include "dispatch/Dispatcher.h"
#include "pdfsend/frmDocPdfSend.h"

namespace velmarp {

void RegisterEinvoiceCommands(Dispatcher& dispatcher) {
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("docpdf"), [](const Command&) {
        OpenDocPdfSend();
        return true;
    });
}

}  // namespace velmarp
