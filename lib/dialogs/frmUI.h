#pragma once
// One window, three uses: a data-entry dialog built at run time from field
// definitions, a month calendar dropped under a date box, and a large editor
// for the text of a box or a grid cell. Shown modally through RunModal;
// CancelSelected stays true until the user confirms.

#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <vector>

#include "core/Value.h"
#include "dialogs/DialogField.h"

class QCalendarWidget;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace velmarp {

class frmUI : public QDialog {
public:
    enum class Mode { Dialog = 0, Calendar = 1, Zoom = 2 };

    explicit frmUI(QWidget* parent = nullptr);

    bool CancelSelected = true;

    void DlgAddField(const QString& name, const QString& caption, const QString& type, int length,
                     const QString& defaultValue = QString(), const QString& format = QString(),
                     bool required = false);
    const std::vector<DialogField>& fields() const { return fields_; }

    // Builds and shows the dialog; on OK retValue holds one value per
    // definition in order (texts, true/false for check and option buttons,
    // empty for definitions without a control) and the answer is true. With
    // no definitions nothing is shown and the answer is false.
    bool ShowDialog(const QString& title, std::vector<Value>& retValue);
    // Drops a calendar under the box; true when a date was chosen and written.
    bool ShowCalendar(QWidget* parentControl);
    // Edits the text of a line edit, or of a grid's current cell; other
    // controls answer false at once.
    bool ShowZoom(QWidget* parentControl);

    // The protocol members for the dialog's own text boxes.
    bool Data_Validate(int mode, QWidget* ctl);
    void Data_Lookup(QWidget* ctl);

    Mode mode() const { return mode_; }
    // The control built for the definition at position index (from 1).
    QWidget* fieldControl(int index) const;
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QPlainTextEdit* zoomEditor() const { return zoomEditor_; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildDialog();
    QWidget* buildControl(DialogField& field, int x, int top, int charWidth);
    const DialogField* fieldOf(const QWidget* control) const;

    Mode mode_ = Mode::Dialog;
    std::vector<DialogField> fields_;
    std::vector<QWidget*> controls_;
    QWidget* page_;
    QLabel* heading_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QCalendarWidget* calendar_;
    QPlainTextEdit* zoomEditor_;
};

// Where the calendar window goes: under the control, or above it when it
// would go below (screen height - window height - 120 twips).
QPoint CalendarTopLeft(const QRect& controlOnScreen, const QSize& window, int screenHeight);
// The calendar's starting date: the box's text when it is a date, else today.
QDate CalendarStartDate(const QString& text);

}  // namespace velmarp
