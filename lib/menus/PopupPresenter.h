#pragma once
// How a popup band is put in front of the user. In the programs a Qt menu at
// the mouse; in tests a script chooses an entry, types into a text-entry
// entry or dismisses the menu, acting on the real band through its bar.

namespace velmarp {

class CommandBand;

class PopupPresenter {
public:
    virtual ~PopupPresenter() = default;
    // Shows the band and returns when it has closed.
    virtual void present(CommandBand& band) = 0;
};

// The presenter in use: the Qt menu one until another is installed.
PopupPresenter& CurrentPopupPresenter();
// Installs a presenter (the caller keeps ownership); nullptr restores the Qt menu one.
void SetPopupPresenter(PopupPresenter* presenter);
// The programs' presenter: the band's menu at the mouse position.
PopupPresenter& QtMenuPopupPresenter();

}  // namespace velmarp
