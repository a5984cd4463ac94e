#pragma once
// Shows a list of entries as the temporary popup band of a menu bar and
// reports the entry the user chose. Both popup builders go through here.

#include <QString>
#include <functional>
#include <vector>

namespace velmarp {

class CommandBar;
class CommandTool;
class ImageList;

enum class PopupEntryType { Plain = 0, TextEntry = 1, Separator = 9 };

struct PopupEntry {
    QString key;
    QString caption;
    QString imageKey;
    bool enabled = true;
    PopupEntryType type = PopupEntryType::Plain;
};

// Builds the band "tmp_menu" (a leftover one is removed first), one tool per
// entry tagged as a popup tool, shows it and removes it. `chosen` is called
// for the tool the user clicked, or the text-entry tool in which Enter was
// pressed (which also closes the menu).
void PresentPopupEntries(CommandBar& bar, const ImageList* images, const std::vector<PopupEntry>& entries,
                         const std::function<void(const CommandTool&)>& chosen);

// Splits a ";"-separated list; one trailing ";" ends the list without adding an entry.
QStringList SplitPopupList(const QString& list);

}  // namespace velmarp
