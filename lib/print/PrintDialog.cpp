/*
 * Holds the one installed dialog as a plain pointer and hands out the platform's while that
 * pointer is null, so an installed dialog must outlive its use.
 */
#include "print/PrintDialog.h"

namespace velmarp {
namespace {

PrintDialog* installed = nullptr;

}  // namespace

PrintDialog& CurrentPrintDialog() { return installed ? *installed : PlatformPrintDialog(); }

void SetPrintDialog(PrintDialog* dialog) { installed = dialog; }

}  // namespace velmarp
