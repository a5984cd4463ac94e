#pragma once
// "Servizi - Utilità e opzioni": imports the payroll program's summary of
// payslips as services. The preview shows the file from a start line, each
// item column is mapped to a catalogue service, and the import checks the
// whole file (logged in "imp.tesvana.log", shown inside the program) before
// recording anything.

#include <QWidget>

#include "imports/PayrollImport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmarp {
class DataGrid;
}

namespace velmarp::services {

class frmServiziOpt : public QWidget {
    Q_OBJECT
public:
    explicit frmServiziOpt(QWidget* parent = nullptr);

    void Clear();
    // Reads the file from the start line into the preview and restores the mapping.
    void refreshPreview();
    // The column of the preview chosen (from 1): the mapping fields follow it.
    void selectColumn(int column);
    // Maps the chosen column to the service code.
    void associate();
    bool DataOK();
    // The check pass, then (when clean and confirmed) the import; the log is shown at the end.
    void importFile();
    // The profile's level on the window's key: below "edit" the buttons that
    // register anything are locked (the registration checks again).
    void setRightsLevel(const QString& level);

    bool IsLoaded = false;
    // Where the log is written; the user's data folder unless set.
    QString logFolder;
    QLineEdit* fileField;
    QLineEdit* startLineField;
    QLineEdit* yearField;
    DataGrid* grid;
    QComboBox* columnList;
    QLineEdit* serviceField;
    QLabel* serviceName;
    QPushButton* associateButton;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool checkServiceField();
    void showMapping();

    QPushButton* confirmButton_;
    bool mayWrite_ = true;
    PayrollFile file_;
    PayrollMapping mapping_;
};

}  // namespace velmarp::services
