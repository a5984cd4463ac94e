#pragma once
// "Esito generazione automatica documenti": what a generation run made, one
// row per document made (or per source document taken), from which the user
// opens any of them in the editor (F4 or a double click, a new editor each
// time) and prints them one type and series at a time. Not modal; a new
// hand-over while it is open replaces its rows.

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "billing/RunResultBuffer.h"
#include "billrun/RunPrintGroups.h"
#include "grid/DataGrid.h"

namespace velmarp::services {

class frmLog : public QWidget {
    Q_OBJECT

public:
    explicit frmLog(QWidget* parent = nullptr);
    ~frmLog() override;

    // Hands a run's result over: the open list takes it, or a new one opens.
    static frmLog* ShowRunResult(const RunResultBuffer& buffer);
    // The list on screen, if any.
    static frmLog* Loaded();

    void setBuffer(const RunResultBuffer& buffer);
    const std::vector<RunPrintGroup>& printGroups() const { return groups_; }

    // Opens the generated document of a grid row in a new editor.
    void openDocument(int row);
    // "&Stampa/Invia": the print window preset for the group chosen.
    void printGroupMenu();
    void printGroup(const RunPrintGroup& group);

    DataGrid* grid() const { return grd_; }
    QPushButton* printButton() const { return print_; }

private:
    void FillLogGrid();

    RunResultBuffer buffer_;
    std::vector<RunPrintGroup> groups_;
    DataGrid* grd_;
    QPushButton* print_;
};

}  // namespace velmarp::services
