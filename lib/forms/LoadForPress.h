#pragma once
// A record loaded over typed work as the focus went to a button (a click on
// it, its Alt key, Enter on a dialog's default button): that very press shows
// the record loaded and does not act on it. The hold lasts as long as that
// press: from the end of the event that loaded the record, the next key or
// mouse button pressed, wherever it goes, ends it, so a press whose click
// never came (a question opened while the button was held down, and the
// button missed its release) leaves nothing behind for the next button.

#include <QObject>

namespace velmarp::forms {

class LoadForPress : public QObject {
public:
    using QObject::QObject;
    ~LoadForPress() override;

    // Whether the focus is on a button now: a load finishing a field for it is held for its press.
    static bool focusOnButton();
    // Holds the load for the press under way.
    void hold();
    // True once, while the press held for lasts; the hold ends either way.
    bool take();
    void end();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool held_ = false;
    bool watching_ = false;
};

}  // namespace velmarp::forms
