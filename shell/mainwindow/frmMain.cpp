#include "mainwindow/frmMain.h"

#include <QMdiArea>

#include "core/Prompt.h"

namespace velmarp {

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setWindowTitle(ProgramTitle());
    setCentralWidget(mdi_);
}

}  // namespace velmarp
