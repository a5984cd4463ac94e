#pragma once
// "IMPORTAZIONE DATI DA FILES ENTRATEL": scans a folder of tax-agency channel
// files of one kind into candidate services, lets the user tick and price
// them and records the ticked ones; a second page keeps the service billed
// for each kind of file.

#include <QWidget>
#include <vector>

#include "imports/ChannelImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmarp {
class DataGrid;
namespace forms {
class FormPages;
}
}  // namespace velmarp

namespace velmarp::services {

class frmImpEntratel : public QWidget {
    Q_OBJECT
public:
    explicit frmImpEntratel(QWidget* parent = nullptr);

    void Clear();
    // The scan of the folder.
    void ShowData();
    // Mode 0: fields and folder; mode 1: also the ticked rows.
    bool DataOK(int mode);
    // Imports the ticked rows; true when the import ran.
    bool SaveData();
    // Stores the service code of each kind of file.
    void SalvaOpzioniImport();
    bool popupAction(const QString& key);
    // The profile's level on the window's key: below "edit" the buttons that
    // register anything are locked (the registration checks again).
    void setRightsLevel(const QString& level);
    forms::FormPages& pages() { return *pages_; }

    bool IsLoaded = false;
    QLineEdit* folderField;
    QComboBox* kindList;
    QLineEdit* dateField;
    QCheckBox* excludeBox;
    DataGrid* grid;
    QLineEdit* serviceFields[4];
    QLabel* serviceNames[4];

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<QDate> competenceDate() const;
    bool checkServiceField(int index);
    void loadGrid();
    void readGrid();
    void confirm();
    void showPopup(const QPoint& at);

    forms::FormPages* pages_;
    QPushButton* confirmButton_;
    std::vector<ChannelRow> rows_;
};

}  // namespace velmarp::services
