#pragma once
// The e-invoice and dispatch command keys: "zaru\docpdf" (the batch e-mailing
// of documents as PDF).

namespace velmarp {

class Dispatcher;

void RegisterEinvoiceCommands(Dispatcher& dispatcher);

}  // namespace velmarp
