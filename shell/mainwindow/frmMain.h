#pragma once

#include <QMainWindow>

class QMdiArea;

namespace velmarp {

// The program's main window: an MDI area that holds the data windows.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return mdi_; }

private:
    QMdiArea* mdi_;
};

}  // namespace velmarp
