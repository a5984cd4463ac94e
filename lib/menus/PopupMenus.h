#pragma once
// Popup menus built from ";"-separated lists of keys, captions and image keys,
// optionally preceded by the standard sort, filter and clipboard entries that
// PopupAction carries out on a grid.

#include <QString>
#include <QStringList>
#include <vector>

#include "menus/PopupBand.h"

namespace velmarp {

// Shows the menu and returns the key of the chosen entry, empty when none was
// chosen. The disable list has one flag per menu position ("1" disables);
// a leading "8;" disables the standard entries but "&Annulla tutti i filtri",
// a leading "9;" every standard entry.
QString ShowPopupMenu(const QString& customKeys, const QString& customCaptions = {},
                      const QString& customImageKeys = {}, const QString& disableList = {},
                      bool showFilters = false, bool showClipboard = false);

// The same menu from entries that carry their own enabled flag (a separator:
// type Separator or key "-"); the standard entries stay enabled.
QString ShowPopupMenu(const std::vector<PopupEntry>& customEntries, bool showFilters = false,
                      bool showClipboard = false);

// Builds and shows the popup band from the lists on the popup host bar; a key
// containing "X_" is a text-entry field, a caption "-" a separator.
void BuildPopupBand(const QString& keys, const QString& captions, const QString& imageKeys,
                    const QString& disableList, int tag);

// The entry chosen in the last menu built here and the text typed into it.
QString PopupSelectedKey();
QString PopupSelectedText();
// Records a choice (what the main window does for a popup tool it is told about).
void SetPopupSelection(const QString& key, const QString& text);

}  // namespace velmarp
