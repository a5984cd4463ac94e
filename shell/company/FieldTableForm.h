#pragma once
// A data window whose fields come from a field table but that edits no list
// of keyed records: the company data and parameters (one row), the users
// editor. It runs each field's check when the user leaves it (CheckField by
// the table, the window's own rules, then Lookup with the field's format and
// look-up) and keeps a refused field focused; the list key opens the field's
// list and F6 the next page. The window loads and saves its own record.

#include <QDialog>
#include <QMap>

class QGridLayout;
class QLabel;
class QListWidget;
class QStackedWidget;

#include "forms/DataForm.h"
#include "forms/FieldTable.h"

namespace velmarp {

class FieldTableForm : public QDialog, public forms::DataForm {
    Q_OBJECT
public:
    FieldTableForm(forms::FieldTable fields, QWidget* parent = nullptr);

    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;
    void Browse(QWidget* control, int row = -1, int col = -1) override;
    void Clear() override {}
    bool Delete() override { return false; }

    QWidget* control(const QString& key);
    QString text(const QString& key);
    void setText(const QString& key, const QString& text);
    const forms::FieldTable& fields() const { return fields_; }
    bool isLoading() const { return loading_; }
    int lastKeyDown() const { return lastKeyDown_; }

    // The side list of the pages, the item shown (its row) and its page number.
    QListWidget* sideList();
    void showSideItem(int row);
    int shownPage() const { return shownPage_; }

protected:
    // The window's own check of a field after CheckField: set errorCode (99 or
    // a negative code with a message) to refuse the value.
    virtual void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
        Q_UNUSED(field) Q_UNUSED(control) Q_UNUSED(errorCode) Q_UNUSED(message)
    }
    virtual void browseField(QWidget* control) { Q_UNUSED(control) }
    // F6: the next item of the side list, wrapping to the first.
    virtual void showNextPage();

    // Pages chosen from a side list whose item keys are "@" and the page
    // number; the item's text goes to the title strip.
    QWidget* titleStrip(const QString& caption);
    QStackedWidget* pageStack();
    QWidget* page(int number);  // created on first use
    void addSideItem(int number, const QString& text);

    // Creates the fields of the table whose keys are listed, in the layout.
    void addFields(const QStringList& keys, const QString& source, QWidget* page, QGridLayout* layout);
    // Starts watching the fields for focus and keys (after they were all created).
    void watchFields();

    // Whether the whole-record check (DataOK) also tests that codes exist;
    // otherwise only leaving a field does.
    void setLookUpOnWholeCheck(bool on) { lookUpOnWholeCheck_ = on; }
    // Set while the record is loaded: nothing is checked.
    void setLoading(bool on) { loading_ = on; }
    // The validation state the look-ups fill in (forms::FillEditing ...).
    void setValidationState(int state) { validationState_ = state; }
    int validationState() const { return validationState_; }

    // Every field checked as the whole record is (ValidateForm), codes tested but not filled.
    bool validateAll();
    // Closing stops the checks and marks the window unloaded.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fieldFocusOut(QWidget* field);

    forms::FieldTable fields_;
    QLabel* titleLabel_ = nullptr;
    QListWidget* sideList_ = nullptr;
    QStackedWidget* pageStack_ = nullptr;
    QMap<int, QWidget*> pages_;
    int shownPage_ = -1;
    bool loading_ = false;
    bool guardingFocus_ = false;
    bool lookUpOnWholeCheck_ = false;
    int validationState_ = forms::FillEditing;
    int lastKeyDown_ = 0;
};

}  // namespace velmarp
