#pragma once
// "Evasione manuale righe documento": the row-by-row review of a documents
// run. One heading row per source document and one row per open row: the
// quantity to take now ("Da evadere"), whether it closes the row ("Saldo"),
// leaves it open ("Acconto") or cancels the rest ("Annulla"), price and
// discounts. "&Conferma" only checks and hands the decisions back: the run
// writes the corrections, so leaving the dialog or a failed run changes
// nothing. Non-conformities of a row are recorded in a panel (F11).

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "docrun/RowProcessing.h"
#include "grid/FlexGrid.h"

namespace velmarp::services {

class frmDocmngRow : public QDialog {
public:
    explicit frmDocmngRow(const ServicesContext& context, QWidget* parent = nullptr);

    // Set before InitRowsForm.
    int Mode = 1;
    bool NonConformita = false;
    void setBuffer(const ProcessingBuffer& buffer) { buffer_ = buffer; }
    // Builds the grids and shows the buffer.
    void InitRowsForm();

    // After the dialog closed.
    bool OKSelected = false;
    // The buffer with the user's ticks, quantities and states.
    const ProcessingBuffer& Buffer() const { return buffer_; }
    const std::vector<SourceRowCorrection>& Corrections() const { return corrections_; }
    const std::vector<NonConformity>& NonConformities() const { return nonConformities_; }

    // The confirmation check: every document keeps its heading ticked and one
    // ticked row; otherwise the warning and false.
    bool DataOK();
    // Net price and taxable of a grid row from its cells.
    void RecalcRow(int row);
    // "&Deseleziona tutti" / "&Seleziona tutti".
    void SelectAllRows();
    void ToggleNonConformityPanel(bool show);

    FlexGrid* grid() const { return grd_; }
    FlexGrid* nonConformityGrid() const { return grdNC_; }
    QWidget* nonConformityPanel() const { return picNC_; }
    QPushButton* button(int index) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepMinimumSize();
    void buildGrids();
    void ShowData();
    void confirm();
    void leave();
    void validateMain(int row, int col, bool& cancel);
    void validateNonConformity(int row, int col, bool& cancel);
    bool closeNonConformityPanel();
    void showNonConformities(int gridRow);
    int col(const char* key) const;
    QString cell(int row, const char* key) const;
    void setCell(int row, const char* key, const QString& text);

    const ServicesContext& context_;
    ProcessingBuffer buffer_;
    std::vector<SourceRowCorrection> corrections_;
    std::vector<NonConformity> nonConformities_;
    // Non-conformities entered per grid row.
    std::map<int, std::vector<std::pair<QString, Decimal8>>> entered_;
    int panelRow_ = -1;
    int currencyDecimals_ = 2;
    QLabel* title_;
    FlexGrid* grd_;
    QWidget* picNC_;
    QLabel* ncTitle_;
    FlexGrid* grdNC_;
    QPushButton* cmdConferma_;
    QPushButton* cmdSelect_;
    QPushButton* cmdNonConf_;
    QPushButton* cmdEsci_;
};

}  // namespace velmarp::services
