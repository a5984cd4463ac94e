#include "forms/FieldListOpener.h"

namespace velmarp::forms {

namespace {
FieldListOpener& Installed() {
    static FieldListOpener opener;
    return opener;
}
}  // namespace

void SetFieldListOpener(FieldListOpener opener) { Installed() = std::move(opener); }

bool OpenFieldList(QWidget* control, const FieldList& list, int row, int col) {
    return Installed() ? Installed()(control, list, row, col) : false;
}

}  // namespace velmarp::forms
