#pragma once
// "Amministrazione documenti": the document types in a tree; choosing one
// lists its documents of the current fiscal year with a tick column, read
// page by page. The "&Azioni" menu locks or unlocks the ticked documents
// (header alone, or header and rows); a double click opens a document in the
// editor through its command key, with the rights of the menu.

#include <QString>
#include <QWidget>

#include "forms/DataForm.h"

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmarp {
class DataGrid;
}

namespace velmarp::documents {

class frmDocMgr : public QWidget, public forms::DataForm {
    Q_OBJECT
public:
    explicit frmDocMgr(QWidget* parent = nullptr);

    void Init() override;
    // A menu action by its key: "blocca", "bloccadettaglio", "sblocca", "sbloccadettaglio", "exit".
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;
    void Clear() override {}
    void ShowData() override {}
    bool SaveData() override { return true; }
    bool DataOK() override { return true; }
    bool Delete() override { return false; }
    bool Validate(int, QWidget*, int = -1, int = -1) override { return true; }
    void Lookup(QWidget*, int&, int = -1, int = -1) override {}
    void Browse(QWidget*, int = -1, int = -1) override {}

    // Chooses the node of a type code, or the root for "DOCS".
    void chooseNode(const QString& key);
    // Opens the document of a grid row in the editor.
    void openDocument(int row);
    // Ticks or unticks a grid row.
    void setTicked(int row, bool on);

    QTreeWidget* tree() const { return tree_; }
    DataGrid* grid() const { return grid_; }
    QAction* action(const QString& key) const;
    QString chosenType() const { return type_; }
    QString statusText() const;
    QSize sizeHint() const override;

private:
    void buildMenu();
    void layOutTypeColumns();
    void layOutRootColumn();
    void loadDocuments();

    QTreeWidget* tree_;
    DataGrid* grid_;
    QLabel* status_;
    QString type_;
    int esercizio_ = 0;
};

}  // namespace velmarp::documents
