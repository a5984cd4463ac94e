#pragma once
// The preview window "Anteprima di stampa": one window, reused by every
// preview, not modal; its viewer fills it. Page moves, zoom, print to a
// printer the user chooses and export to a PDF file.

#include <QWidget>

#include "windows/ReportViewer.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace velmarp::reports {

class frmReport : public QWidget {
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);

    // Views the report (replacing the one shown) and brings the window forward;
    // `outputName` (without extension) is proposed when it is saved as PDF, else its title.
    void showReport(std::shared_ptr<const DrawnReport> report, const QString& outputName = QString());
    ReportViewer& viewer() { return *viewer_; }

    // Asks for a printer and copies, then prints every page.
    void printReport();
    // Asks for a file name, then writes the pages as a PDF file.
    void exportReport();

    // The one preview window, created on first use.
    static frmReport& instance();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshPageInfo(int page, int count);

    QString outputName_;

    ReportViewer* viewer_;
    QLabel* lblPage_;
    QComboBox* cboZoom_;
};

}  // namespace velmarp::reports
