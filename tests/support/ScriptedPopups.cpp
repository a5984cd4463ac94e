/*
 * Turns each shown menu into a list of plain entries, then takes one action off the queue and
 * performs it on the band through its command bar.
 */
#include "ScriptedPopups.h"

#include <gtest/gtest.h>

#include "menus/CommandBar.h"

namespace velmarp::test {

ScriptedPopups::ScriptedPopups() : previous_(&CurrentPopupPresenter()) { SetPopupPresenter(this); }

ScriptedPopups::~ScriptedPopups() {
    // The default Qt presenter is put back as null, any other one by its own pointer.
    SetPopupPresenter(previous_ == &QtMenuPopupPresenter() ? nullptr : previous_);
}

ScriptedPopups& ScriptedPopups::choose(const QString& key) {
    script_.push_back({Action::Choose, key, {}});
    return *this;
}

ScriptedPopups& ScriptedPopups::type(const QString& key, const QString& text) {
    script_.push_back({Action::Type, key, text});
    return *this;
}

ScriptedPopups& ScriptedPopups::dismiss() {
    script_.push_back({Action::Dismiss, {}, {}});
    return *this;
}

void ScriptedPopups::present(CommandBand& band) {
    std::vector<ShownPopupEntry> entries;
    for (int i = 0; i < band.toolCount(); ++i) {
        const CommandTool& t = band.toolAt(i);
        entries.push_back({t.name, t.caption, t.controlType, t.style, t.enabled, t.id, t.tag.toInt()});
    }
    shown_.push_back(entries);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected popup menu of " << band.toolCount() << " entries";
        return;
    }
    const Action action = script_.front();
    // Used up before its key is looked up, so a choice that fails does not stay to answer the next
    // menu.
    script_.pop_front();
    if (action.kind == Action::Dismiss) return;
    CommandTool* tool = band.tool(action.key);
    if (!tool || !tool->enabled || tool->controlType == ToolKind::Separator) {
        ADD_FAILURE() << "popup entry not available: " << action.key.toStdString();
        return;
    }
    if (action.kind == Action::Choose) {
        band.bar().clickTool(*tool);
    } else {
        // The text is set before the key goes out, so it is in the entry when Enter (13) arrives.
        tool->text = action.text;
        band.bar().keyInTool(*tool, 13, 0);
    }
}

}  // namespace velmarp::test
