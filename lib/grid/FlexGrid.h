#pragma once
// The editable grid: cells shown by an inner table, edited through a text box
// or a drop-down list that floats over the current cell. Each column has a
// key, a lock, a visibility, an editor style, a data type and list items.
// The user moves from cell to cell with the keyboard; every cell left is
// handed to the host for validation (ValidateCell), and every change of the
// current cell can be refused by the host (RowColChange).
//
// Rows and columns count the heading row 0 (and any fixed columns), as the
// cell texts do: TextMatrix(0, c) is the caption of column c. Widths are in
// twips (15 to a pixel).

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <vector>

#include "core/Value.h"

namespace velmarp {

class FlexGrid : public QWidget {
    Q_OBJECT
public:
    // A CheckBox column shows a tick box in its cells, which read "1" when
    // ticked and "0" otherwise; writing a number other than 0 or "True" ticks
    // it. Space or a click toggles it unless the column is locked. The style
    // is set before the column's cells are written.
    enum ColumnStyle { TextEditor = 0, CheckBox = 1, DropDownList = 2 };

    explicit FlexGrid(QWidget* parent = nullptr);

    // --- shape ---
    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    // Resizes the column metadata; unless RedrawEnabled is false, every column
    // becomes visible with data type 8.
    void setCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int cols) { fixedCols_ = cols; }

    // --- cells ---
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    QString ColCaption(int col) const { return TextMatrix(0, col); }
    void setColCaption(int col, const QString& caption) { setTextMatrix(0, col, caption); }
    // The typed value of a cell (see FlexCellValue).
    Value ValueMatrix(int row, int col, int dataType) const;
    // True when every non-fixed cell of the row is empty or, in a number column, reads as 0.
    bool LineIsEmpty(int row) const;
    // The current cell's text.
    QString text() const { return TextMatrix(row_, col_); }
    void setText(const QString& text) { setTextMatrix(row_, col_, text); }
    // Writes the cell and, on the current cell, the editor.
    void SetValue(int row, int col, const QString& value);
    // The text of the current cell when it was entered.
    QString OldCellValue() const { return oldCellValue_; }
    void setOldCellValue(const QString& v) { oldCellValue_ = v; }

    // --- column metadata ---
    QString colname(int col) const;
    void setColname(int col, const QString& name);
    // The first column from FixedCols on whose key matches (any case), -1 when none.
    int ColByName(const QString& name) const;
    int ColDataType(int col) const;
    void setColDataType(int col, int type);
    int ColStyle(int col) const;
    void setColStyle(int col, int style);
    void setColListItem(int col, const QStringList& items);
    QStringList ColListItems(int col) const;
    bool ColLocked(int col) const;
    // Also makes that column current, without any event.
    void setColLocked(int col, bool locked);
    bool colVisible(int col) const;
    void setColVisible(int col, bool visible);
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int code);  // 0-2 left, 3-5 centre, 6-8 right
    QString colFormat(int col) const;
    void setColFormat(int col, const QString& format);
    int ColPosition(int) const { return 0; }
    void setColPosition(int col, int position);

    // --- current cell and moves ---
    int Row() const { return row_; }
    int Col() const { return col_; }
    void setRow(int row);
    void setCol(int col);
    // (-1, -1) the next editable cell; (-1, c) column c; (r, -1) row r; (r, c) that cell.
    void MoveTo(int row, int col);
    // Asks the host to validate the current cell; true when it refused.
    bool ValidateCell();
    // Writes the editor's text into the current cell.
    void Update();
    // The same, the focus left where it is.
    void commitEditor();
    // Empties every non-fixed cell and the editor and enters the first non-fixed cell.
    void Clear();
    // Redraws and enters the current cell again.
    void Refresh();

    // --- rows ---
    bool AllowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool on) { allowAddNew_ = on; }
    bool AllowDelete() const { return allowDelete_; }
    void setAllowDelete(bool on) { allowDelete_ = on; }
    void InsertRow(int index);
    void DeleteRow(int index);
    void InsertCol(int index);

    // --- look ---
    int RowsHeight() const { return rowsHeight_; }
    void setRowsHeight(int twips);
    int HeadingRowHeight() const { return headingRowHeight_; }
    void setHeadingRowHeight(int twips);
    bool RedrawEnabled() const { return redrawEnabled_; }
    // false suppresses the validation of cells left and keeps the metadata when Cols is written.
    void setRedrawEnabled(bool on) { redrawEnabled_ = on; }
    void setGridFont(const QFont& font);
    void setEnabled(bool on);

    // The parts, for looks and for tests that drive them as the user would.
    QTableWidget* innerGrid() const { return table_; }
    QLineEdit* editor() const { return editor_; }
    QComboBox* list() const { return list_; }
    bool inEditMode() const { return editMode_; }

signals:
    void ValidateCell(int row, int col, bool& cancel);
    void RowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    // Keys typed while the current column is not locked; set the code to 0 to swallow it.
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void AfterRowDelete(int index);
    void AfterRowInsert(int index);
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Column {
        QString name;
        bool locked = false;
        int width = 1200;  // twips
        bool visible = true;
        int style = TextEditor;
        int dataType = 8;
        QString format;
        int alignment = 0;
        QStringList items;
    };

    QTableWidgetItem* item(int row, int col, bool create) const;
    bool editable(int col) const;
    bool isListColumn(int col) const;
    bool isCheckCell(int row, int col) const;
    void toggleCheck();
    // Leaves the current cell (validation) and enters (row, col); false when
    // the host kept the user where they were.
    bool go(int row, int col, bool validate = true);
    bool leaveCell();
    void enterCell();
    void placeEditor();
    // The editor's place over the current cell; followCell moves the shown
    // editor or list there, the focus left where it is.
    QRect editorRect() const;
    void followCell();
    void hideEditors();
    void nextEditableCell();
    bool handleEditorKey(QKeyEvent* key, bool fromList);
    bool handleGridKey(QKeyEvent* key);
    void applyColumnWidth(int col);
    int lastRow() const { return Rows() - 1; }

    QTableWidget* table_;
    QLineEdit* editor_;
    QComboBox* list_;
    std::vector<Column> columns_;
    int fixedRows_ = 1;
    int fixedCols_ = 0;
    int row_ = 1;
    int col_ = 0;
    int enteredRow_ = -1, enteredCol_ = -1;
    int leftRow_ = -1, leftCol_ = -1;
    bool lastValidationCancelled_ = false;
    bool editMode_ = false;
    bool redrawEnabled_ = true;
    bool moving_ = false;
    bool lockingColumn_ = false;
    bool allowAddNew_ = false;
    bool allowDelete_ = true;
    int rowsHeight_ = 255;
    int headingRowHeight_ = 315;
    QString oldCellValue_;
};

}  // namespace velmarp
