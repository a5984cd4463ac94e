#pragma once
// The levels of a right, as the Rights table stores them ("full" ...), as the
// rights grid shows them ("controllo completo" ...) and as its popup offers them.

#include <QString>
#include <vector>

namespace velmarp {

struct RightLevel {
    QString code;     // stored in Rights.Abilitazione
    QString label;    // shown in the grid
    QString caption;  // the popup entry
};

// In the order the popup offers them: full, delete, edit, print, view, none.
const std::vector<RightLevel>& RightLevels();

// A stored code gives its label and a label its code, ignoring case; any
// other value gives the empty text.
QString MapRightLevel(const QString& value);

// The label the rights grid shows for a stored level: its own label; the
// empty text for an empty level (which allows, as the program reads it);
// "nessuna" for a value that is no level (which allows nothing), so that
// saving the profile keeps it closed.
QString StoredLevelLabel(const QString& stored);

}  // namespace velmarp
