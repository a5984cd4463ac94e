/*
 * Holds the presenter that opens popup bands, with a Qt menu as the default.
 */
#include "menus/PopupPresenter.h"

#include <QCursor>
#include <QMenu>

#include "menus/CommandBar.h"

namespace velmarp {

namespace {

class QtMenuPresenter : public PopupPresenter {
public:
    void present(CommandBand& band) override {
        // exec returns only once the menu has closed, as present requires; a band without a menu
        // shows nothing.
        if (QMenu* menu = band.menu()) menu->exec(QCursor::pos());
    }
};

// Not owned: reset it before the installed presenter is destroyed.
PopupPresenter* installed = nullptr;

}  // namespace

PopupPresenter& QtMenuPopupPresenter() {
    static QtMenuPresenter presenter;
    return presenter;
}

PopupPresenter& CurrentPopupPresenter() { return installed ? *installed : QtMenuPopupPresenter(); }

void SetPopupPresenter(PopupPresenter* presenter) { installed = presenter; }

}  // namespace velmarp
