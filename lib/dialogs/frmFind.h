#pragma once
// Asks for a text to find in a grid column ("Trova nel campo '<name>'").

#include <QDialog>

#include "dialogs/TextSearch.h"

class QAbstractItemView;
class QCheckBox;
class QLineEdit;

namespace velmarp {

class frmFind : public QDialog {
public:
    explicit frmFind(QWidget* parent = nullptr);

    bool CancelSelected = true;
    bool WholeWordOnly = false;
    int TypeOfSearch = 0;  // 1 from the start of the field, 0 anywhere

    void setFieldName(const QString& name);
    QString FieldValue() const { return value_; }

    QLineEdit* findBox() const { return box_; }
    QCheckBox* wholeWordBox() const { return wholeWord_; }
    QCheckBox* fieldStartBox() const { return fieldStart_; }

    void accept() override;

private:
    QLineEdit* box_;
    QCheckBox* wholeWord_;
    QCheckBox* fieldStart_;
    QString value_;
};

// Asks for a text and makes the first row whose cell in the current column
// holds it the current row. Answers that row, -1 when none (or cancelled).
int FindInGridColumn(QAbstractItemView& grid);

}  // namespace velmarp
