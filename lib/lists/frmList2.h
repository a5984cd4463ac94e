#pragma once
// The lookup list: a modal window that lists the rows of a recordset and
// lets the user choose one. A click on a column heading (or the list key)
// makes that column the search column and sorts on it; typing the first
// letters of a value moves to the first row at or after them (without regard
// to case), a text beginning with "%" keeps only the rows that contain the
// rest (numeric columns: that equal it). Size, position, column widths and
// the last search column of a caption are kept in the user's settings:
//   "Layout"                      ListWidth, ListHeight, ListLeft, ListTop (twips)
//   "Layout\<caption>"            each column's field name: its width in twips
//   "Layout\<caption>\Browse"     BrowseFieldKey, BrowseFieldSort (0, 1 asc, 2 desc)

#include <QDialog>
#include <utility>
#include <vector>

#include "core/Value.h"
#include "db/Recordset.h"
#include "forms/FieldTable.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmarp {

class DataGrid;
class GradientBand;

class frmList2 : public QDialog {
public:
    explicit frmList2(QWidget* parent = nullptr);
    ~frmList2() override;

    db::Recordset RecordSource;
    QString FieldsName;   // the fields a chosen row returns, comma-separated
    Value CurrentValue;   // the asking field's value, typed into the search box
    QString BrowseField;  // the key of the search column
    QString Title;
    forms::ColumnFormats ColumnFormats;  // display formats of columns, by field name
    // Headings of columns, by field name; a column not named here shows its name in words.
    std::vector<std::pair<QString, QString>> ColumnCaptions;
    bool OKSelected = false;

    // True while a list is open (one at a time).
    static bool Busy;

    // Shows the window modally; true when the user chose a row.
    bool ShowList();
    // A returned value by field name (any case) or by position from 1; empty otherwise.
    Value GetData(const Value& index) const;

    enum class SearchMode { Sort, Pick, Reset };
    // Makes the column at display position `position` the search column.
    // Sort: a new column sorts in `order` (1 asc, 2 desc; ascending when 0),
    // the sorted column again flips; Pick: the grid is already sorted in
    // `order`; Reset: no search column, no sort marks.
    void setSearchColumn(int position, SearchMode mode, int order = 0);
    int searchColumn() const { return searchColumn_; }
    int rememberedOrder() const { return rememberedOrder_; }
    // "Ripristina ordinamento predefinito".
    void restoreDefaultOrder();

    DataGrid* grid() const { return grid_; }
    QLineEdit* searchBox() const { return searchBox_; }
    QLabel* searchLabel() const { return searchLabel_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void accept() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void headingClicked(int position);
    void fillGrid();
    void applySavedWidths();
    void fitColumns(const std::vector<int>& fitted);
    void keepWidths(const std::vector<int>& columns);
    int gridChrome() const;
    void runSearch();
    void positionOn(const QString& text);
    void filterOn(const QString& text);
    void updateSearchLabel();
    void saveSettings();
    QString caption() const;
    void layOut();

    GradientBand* banner_;
    QLabel* icon_;
    QLabel* legend_;
    DataGrid* grid_;
    QLabel* searchLabel_;
    QLineEdit* searchBox_;
    QLabel* resetLink_;
    QPushButton* ok_;
    QPushButton* cancel_;

    std::vector<std::pair<QString, Value>> result_;
    int searchColumn_ = -1;
    int sortedColumn_ = -1;
    int sortOrder_ = 0;
    int rememberedOrder_ = 0;
    bool active_ = false;
    bool layoutChanged_ = false;
};

}  // namespace velmarp
