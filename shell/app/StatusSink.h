#pragma once
// Where the application object writes the status bar's panels, the main
// window's caption and the task panel's hint: the main window in the program,
// a recorder in tests.

#include <QString>

namespace velmarp {

class StatusSink {
public:
    virtual ~StatusSink() = default;
    // Panels: 1 activity, 2 session, 3 printer.
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setHint(const QString& text) = 0;
};

}  // namespace velmarp
