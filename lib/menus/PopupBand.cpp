/*
 * Turns a list of entries into a temporary band on the given bar, opens it and hands the user's
 * choice to a callback. The handlers connected here capture locals by reference and are cut before
 * the function returns, so the callback runs only during the call. Enter in a text field is turned
 * into a click, which leaves the click handler as the single place that reports a choice.
 */
#include "menus/PopupBand.h"

#include <QApplication>

#include "menus/CommandBar.h"
#include "menus/ImageList.h"
#include "menus/PopupHost.h"

namespace velmarp {

QStringList SplitPopupList(const QString& list) {
    // Splitting an empty string would yield one empty part.
    if (list.isEmpty()) return {};
    QStringList parts = list.split(QLatin1Char(';'));
    // "a;b;" splits into "a", "b" and "", and the last is dropped; "a;;" keeps one empty entry
    // after "a", which holds its position.
    if (list.endsWith(QLatin1Char(';'))) parts.removeLast();
    return parts;
}

void PresentPopupEntries(CommandBar& bar, const ImageList* images, const std::vector<PopupEntry>& entries,
                         const std::function<void(const CommandTool&)>& chosen) {
    bar.removeBand(PopupBandName);
    CommandBand& band = bar.addBand(PopupBandName, BandType::Popup);
    int id = FirstPopupToolId;
    for (const PopupEntry& e : entries) {
        const bool separator = e.type == PopupEntryType::Separator;
        CommandTool& tool = band.addTool(id++, separator ? QStringLiteral("MySep") : e.key);
        tool.caption = e.caption;
        tool.tag = PopupToolTag;
        tool.enabled = e.enabled;
        if (separator) {
            tool.controlType = ToolKind::Separator;
        } else if (e.type == PopupEntryType::TextEntry) {
            tool.controlType = ToolKind::TextEntry;
            tool.style = ToolStyle::TextField;
        } else {
            tool.controlType = ToolKind::MenuEntry;
            tool.style = ToolStyle::Text;
        }
        if (!e.imageKey.isEmpty() && images && images->contains(e.imageKey)) {
            tool.style = ToolStyle::IconAndText;
            tool.SetPicture(images->icon(e.imageKey));
        }
    }

    bool done = false;
    const auto onClick = QObject::connect(&bar, &CommandBar::toolClick, [&](CommandTool* tool) {
        // The band test ignores the bar's other tools, and done lets at most one choice through.
        if (done || &tool->band() != &band) return;
        done = true;
        chosen(*tool);
    });
    const auto onKey = QObject::connect(&bar, &CommandBar::toolKeyDown, [&](CommandTool* tool, int key, int) {
        if (done || &tool->band() != &band || key != 13) return;
        if (tool->controlType != ToolKind::TextEntry && tool->controlType != 2) return;
        bar.clickTool(*tool);
        band.setVisible(false);
    });
    // Whatever happens while the menu is open, the band and its listeners go with it.
    struct Cleanup {
        CommandBar& bar;
        QMetaObject::Connection a, b;
        ~Cleanup() {
            // The handlers refer to band and done, so they are disconnected before the band is
            // removed.
            QObject::disconnect(a);
            QObject::disconnect(b);
            QApplication::restoreOverrideCursor();
            bar.removeBand(PopupBandName);
        }
    } cleanup{bar, onClick, onKey};
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    band.popupMenu();
}

}  // namespace velmarp
