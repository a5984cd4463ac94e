#pragma once
// The zoom editor (F10 in the document editor): the current field's text
// opened in a larger editing window. The window itself is installed by the
// lookup-list windows; until then SetGridEditLock does nothing.

#include <QString>
#include <optional>

namespace velmarp::forms {

class ZoomEditor {
public:
    virtual ~ZoomEditor() = default;
    // Shows the text modally; the edited text, or nothing when cancelled.
    virtual std::optional<QString> edit(const QString& text) = 0;
};

// Installs the zoom window (the caller keeps ownership); nullptr removes it.
void SetZoomEditor(ZoomEditor* editor);

// Opens the zoom editor on the focused text box of the program, or on the
// current cell of the focused grid (the grid or its cell editor focused): a
// locked box, a grid that does not allow editing and a locked column are left
// alone. True when an edited text was written back.
bool SetGridEditLock();

}  // namespace velmarp::forms
