#pragma once
// A popup menu collected item by item and shown as the temporary band of a
// menu bar. Windows make one per menu (Init) or share the application's one.

#include <QPointer>
#include <QString>
#include <vector>

#include "menus/PopupBand.h"

namespace velmarp {

class CommandBar;
class ImageList;

class axPopup {
public:
    axPopup() = default;
    axPopup(const axPopup&) = delete;
    axPopup& operator=(const axPopup&) = delete;

    // The host bar; without one Show shows nothing.
    void SetMenuBar(CommandBar* bar);
    void SetImageList(const ImageList* images) { images_ = images; }
    // Sets whichever of the two is given, empties the items and the selection.
    void Init(CommandBar* bar = nullptr, const ImageList* images = nullptr);

    // true appends the standard sort, filter or clipboard entries; false does nothing.
    void SetViewSort(bool on);
    void SetViewFilters(bool on);
    void SetViewClipboard(bool on);

    // Key and caption both "-" append a separator. The parent key is not used.
    void AddItem(const QString& key, const QString& caption, const QString& imageId = {}, bool enabled = true,
                 PopupEntryType type = PopupEntryType::Plain, const QString& parentKey = {});
    void AddSeparator();
    // The first item of that key (any case); "%%SORT%%" and "%%FILTERS%%" name
    // the standard sort entries and the filter entries that add a filter.
    void SetItemEnabled(const QString& key, bool enabled);

    // Shows the menu; the chosen key, empty when nothing or "Annulla" was chosen.
    // A dismissed menu leaves the previous selection in place.
    QString Show();
    QString SelectedKey() const { return selectedKey_; }
    QString SelectedText() const { return selectedText_; }

    const std::vector<PopupEntry>& items() const { return items_; }

private:
    QPointer<CommandBar> bar_;
    const ImageList* images_ = nullptr;
    std::vector<PopupEntry> items_;
    QString selectedKey_;
    QString selectedText_;
};

}  // namespace velmarp
