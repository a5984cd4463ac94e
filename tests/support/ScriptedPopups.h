#pragma once
// Answers popup menus from a script, for tests: each shown menu is recorded
// and then the next scripted action is done on the real band, as the user
// would: click an entry, type into a text-entry entry and press Enter, or
// close the menu without a choice. Installed for the lifetime of the object.
// A menu nobody scripted fails the running test and is dismissed.

#include <deque>
#include <vector>

#include <QString>

#include "menus/PopupPresenter.h"

namespace velmarp::test {

struct ShownPopupEntry {
    QString name;
    QString caption;
    int controlType = 0;
    int style = 0;
    bool enabled = true;
    int id = 0;
    int tag = 0;
};

class ScriptedPopups : public PopupPresenter {
public:
    ScriptedPopups();
    ~ScriptedPopups() override;
    ScriptedPopups(const ScriptedPopups&) = delete;
    ScriptedPopups& operator=(const ScriptedPopups&) = delete;

    ScriptedPopups& choose(const QString& key);
    ScriptedPopups& type(const QString& key, const QString& text);
    ScriptedPopups& dismiss();

    void present(CommandBand& band) override;

    const std::vector<std::vector<ShownPopupEntry>>& shown() const { return shown_; }
    int pending() const { return int(script_.size()); }

private:
    struct Action {
        enum Kind { Choose, Type, Dismiss } kind;
        QString key;
        QString text;
    };
    std::deque<Action> script_;
    std::vector<std::vector<ShownPopupEntry>> shown_;
    PopupPresenter* previous_;
};

}  // namespace velmarp::test
