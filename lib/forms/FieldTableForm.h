#pragma once
// A data window whose fields come from a field table but that edits no list
// of keyed records: the company data and parameters (one row), the users
// editor. It runs each field's check when the user leaves it (CheckField by
// the table, the window's own rules, then Lookup with the field's format and
// look-up) and keeps a refused field focused; the list key opens the field's
// list and F6 the next page. The window loads and saves its own record.

#include <QDialog>

class QGridLayout;
class QListWidget;
class QStackedWidget;

#include "forms/DataForm.h"
#include "forms/FieldTable.h"
#include "forms/FormBuilder.h"
#include "forms/FormPages.h"

namespace velmarp::forms {

class FieldTableForm : public QDialog, public DataForm {
    Q_OBJECT
public:
    FieldTableForm(FieldTable fields, QWidget* parent = nullptr);

    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;
    void Browse(QWidget* control, int row = -1, int col = -1) override;
    void Clear() override {}
    bool Delete() override { return false; }

    QWidget* control(const QString& key);
    QString text(const QString& key);
    void setText(const QString& key, const QString& text);
    const FieldTable& fields() const { return fields_; }
    bool isLoading() const { return loading_; }
    int lastKeyDown() const { return lastKeyDown_; }

    // The side list of the pages, the item shown (its row) and its page number.
    QListWidget* sideList() { return pages_->sideList(); }
    void showSideItem(int row) { pages_->showItem(row); }
    int shownPage() const { return pages_->shownPage(); }
    FormPages& pages() { return *pages_; }

protected:
    // The window's own check of a field after CheckField: set errorCode (99 or
    // a negative code with a message) to refuse the value.
    virtual void checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
        Q_UNUSED(field) Q_UNUSED(control) Q_UNUSED(errorCode) Q_UNUSED(message)
    }
    // The list key (or a double click) on a field: by default the field's own
    // list of the table, the chosen value going into the field and a Tab following.
    virtual void browseField(QWidget* control);
    // After a value chosen from the control's list: checked and decoded, then the next field.
    void followListChoice(QWidget* control);
    // F6: the next item of the side list, wrapping to the first.
    virtual void showNextPage() { pages_->showNext(); }

    // Pages chosen from the side list (see FormPages); the item's text goes to the title strip.
    QWidget* titleStrip(const QString& caption) { return pages_->titleBand(caption); }
    QStackedWidget* pageStack() { return pages_->stack(); }
    QWidget* page(int number) { return pages_->page(number); }
    void addSideItem(int number, const QString& text) { pages_->addItem(number, text); }

    // Creates the fields of the rows in the layout; keys joined by "|" share a line.
    void addFields(const QStringList& rows, const QString& source, QWidget* page, QGridLayout* layout) {
        AddFieldRows(fields_, rows, source, page, layout);
    }
    // Starts watching the fields for focus and keys (after they were all created).
    void watchFields();

    // Whether the whole-record check (DataOK) also tests that codes exist;
    // otherwise only leaving a field does.
    void setLookUpOnWholeCheck(bool on) { lookUpOnWholeCheck_ = on; }
    // Whether Enter in a one-line field moves to the next field, as Tab does.
    void setEnterAsTab(bool on) { enterAsTab_ = on; }
    // Set while the record is loaded: nothing is checked.
    void setLoading(bool on) { loading_ = on; }
    // The validation state the look-ups fill in (FillEditing ...).
    void setValidationState(int state) { validationState_ = state; }
    int validationState() const { return validationState_; }

    // Every field checked as the whole record is (ValidateForm), codes tested but not filled.
    bool validateAll();
    // Closing stops the checks and marks the window unloaded; refused while a
    // field's lookup list is open, so that the window never closes under it.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fieldFocusOut(QWidget* field);

    FieldTable fields_;
    FormPages* pages_;
    bool loading_ = false;
    bool guardingFocus_ = false;
    bool listOpen_ = false;  // a field's lookup list is open: the window does not close under it
    bool lookUpOnWholeCheck_ = false;
    bool enterAsTab_ = false;
    int validationState_ = FillEditing;
    int lastKeyDown_ = 0;
};

}  // namespace velmarp::forms
