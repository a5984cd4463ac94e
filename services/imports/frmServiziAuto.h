#pragma once
// "Generazione automatica servizi periodici": proposes the periodic services
// of the clients' own price lists due in a month, lets the user untick them
// and adjust quantities and prices, and registers the ticked ones.

#include <QWidget>
#include <vector>

#include "imports/PeriodicServices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmarp {
class DataGrid;
}

namespace velmarp::services {

class frmServiziAuto : public QWidget {
    Q_OBJECT
public:
    explicit frmServiziAuto(QWidget* parent = nullptr);

    void Clear();
    // Builds the proposals of the chosen client, month and year.
    void ShowData();
    // The fields are valid, a proposal is ticked and the user confirms.
    bool DataOK();
    // Registers the ticked proposals; true when the registration ran.
    bool SaveData();
    // A key of the grid's popup or of the actions menu; false when unknown.
    bool popupAction(const QString& key);
    // The profile's level on the window's key: below "edit" the buttons that
    // register anything are locked (the registration checks again).
    void setRightsLevel(const QString& level);

    bool IsLoaded = false;
    QLineEdit* clientField;
    QLabel* clientName;
    QComboBox* monthList;
    QLineEdit* yearField;
    QCheckBox* periodBox;
    DataGrid* grid;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool checkClient();
    bool checkYear();
    void loadGrid();
    // The grid's ticks, quantities and prices back into the proposals.
    void readGrid();
    void tickRows(bool ticked, const QString& client);
    // An edited quantity or price: checked, and the row's amount follows it.
    void cellEdited(int row, int column);
    void showPopup(const QPoint& at);
    void showActions();

    QPushButton* confirmButton_;
    std::vector<PeriodicProposal> proposals_;
};

}  // namespace velmarp::services
