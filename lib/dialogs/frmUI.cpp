/*
 * Drives three modal windows from one set of child widgets. ShowDialog, ShowCalendar and ShowZoom
 * set mode_, lay out their part, set CancelSelected to true and block in RunModal. Only accept
 * clears that flag, so the code after RunModal reads it to decide whether results are copied out.
 * In dialog mode, controls_ runs parallel to fields_, with a null entry for a definition that has
 * no control, and accept checks the text boxes before it lets the window close. Layout figures are
 * in twips and go through Px before they reach a widget.
 */
#include "dialogs/frmUI.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>

#include "core/Clock.h"
#include "core/FileDialogs.h"
#include "dialogs/FormHelpers.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/Twips.h"
#include "dialogs/ValueCheck.h"
#include "text/DateUtils.h"
#include "text/ValueFormat.h"

namespace velmarp {

namespace {
constexpr int ControlHeight = 315;
constexpr int MaxControlWidth = 7000;
// Dynamic property that carries a field's ctlName on its control, so that fieldOf can get from the
// widget back to its definition.
const char* const FieldKeyProperty = "dialogFieldKey";
}  // namespace

frmUI::frmUI(QWidget* parent)
    : QDialog(parent),
      page_(new QWidget(this)),
      heading_(new QLabel(QStringLiteral("Specificare i parametri richiesti:"), this)),
      ok_(new QPushButton(QStringLiteral("&OK"), this)),
      cancel_(new QPushButton(QStringLiteral("&Esci"), this)),
      calendar_(new QCalendarWidget(this)),
      zoomEditor_(new QPlainTextEdit(this)) {
    calendar_->hide();
    zoomEditor_->hide();
    // Keeps QDialog from making one of the buttons the default by itself, so Enter in a text box
    // stays free for keyPressEvent, which moves the focus.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &frmUI::accept);
    connect(cancel_, &QPushButton::clicked, this, &frmUI::reject);
    // One click on a day both selects it and confirms the window.
    connect(calendar_, &QCalendarWidget::clicked, this, &frmUI::accept);
}

void frmUI::DlgAddField(const QString& name, const QString& caption, const QString& type, int length,
                        const QString& defaultValue, const QString& format, bool required) {
    AddDialogField(fields_, name, caption, type, length, defaultValue, format, required);
}

// Positions count from 1. The answer is null outside the range, before buildDialog has run, and
// for a definition without a control.
QWidget* frmUI::fieldControl(int index) const {
    return index >= 1 && index <= int(controls_.size()) ? controls_[index - 1] : nullptr;
}

// The pointer refers into fields_, so adding a definition may invalidate it; use it at once.
const DialogField* frmUI::fieldOf(const QWidget* control) const {
    if (!control) return nullptr;
    const QString key = control->property(FieldKeyProperty).toString();
    // A widget without the property yields an empty key. The isEmpty test keeps it from matching a
    // definition whose ctlName is still empty.
    for (const DialogField& field : fields_)
        if (!key.isEmpty() && field.ctlName == key) return &field;
    return nullptr;
}

// Takes positions in twips and returns null for types that have only a caption, such as "L". The
// field is changed on the way: a missing length is filled in and ctlName is set.
QWidget* frmUI::buildControl(DialogField& field, int x, int top, int charWidth) {
    const QString type = field.fldType;
    QWidget* control = nullptr;
    // Room for that many "W" characters, capped. If a "W" takes 150 twips, length 10 gives 1500,
    // while length 50 gives 7500 and is cut to 7000.
    auto width = [&](int length) { return std::min(length * charWidth, MaxControlWidth); };
    if (type == "X" || type == "D" || type == "N" || type == "F" || type == "P") {
        // A length of 0 passed to setMaxLength would let nothing be typed, so it becomes 255 for
        // "F" and 10 for "X", "D" and "N". "P" has no limit and may keep 0, which is why the width
        // below uses at least 1.
        if (field.fldLen == 0 && type != "P") field.fldLen = type == "F" ? 255 : 10;
        auto* box = new QLineEdit(field.fldDefault, page_);
        // This also shortens a default text that is longer than the field.
        if (type != "P") box->setMaxLength(field.fldLen);
        if (field.fldIsPwd) box->setEchoMode(QLineEdit::Password);
        box->setReadOnly(field.fldIsLocked);
        // A locked box must refuse the focus because buildDialog uses the focus policy to find the
        // first control to start in.
        box->setFocusPolicy(field.fldIsLocked ? Qt::NoFocus : Qt::StrongFocus);
        if (field.fldIsLocked) box->setStyleSheet(QStringLiteral("background: palette(button);"));
        box->setGeometry(Px(x), Px(top), Px(width(std::max(field.fldLen, 1))), Px(ControlHeight));
        control = box;
        if (type == "F") {
            auto* browse = new QPushButton(QStringLiteral("..."), page_);
            browse->setGeometry(box->geometry().right() + Px(30), Px(top), Px(ControlHeight), Px(ControlHeight));
            connect(browse, &QPushButton::clicked, box, [this, box] {
                const QString path =
                    CurrentFileDialogs().getOpenFileName(this, QStringLiteral("Apri file"), box->text(), QString());
                // An empty path leaves the box as it was.
                if (!path.isEmpty()) box->setText(path);
            });
        }
    } else if (type == "B") {
        auto* check = new QCheckBox(page_);
        check->setChecked(!field.fldDefault.isEmpty() && field.fldDefault.toDouble() != 0);
        check->setEnabled(!field.fldIsLocked);
        check->setGeometry(Px(x), Px(top), Px(255), Px(ControlHeight));
        control = check;
    } else if (type == "O") {
        // The default is not applied here; buildDialog does it once all the controls exist.
        auto* option = new QRadioButton(page_);
        option->setGeometry(Px(x), Px(top), Px(ControlHeight), Px(ControlHeight));
        control = option;
    } else if (type == "C") {
        auto* list = new QComboBox(page_);
        // For a list, fldDefault holds the choices: "A|B|C" gives three entries with the first one
        // selected. Splitting an empty text would add one blank entry, hence the test.
        if (!field.fldDefault.isEmpty()) list->addItems(field.fldDefault.split('|'));
        list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        list->setEnabled(!field.fldIsLocked);
        list->setGeometry(Px(x), Px(top), Px(width(std::max(field.fldLen, 1))), Px(ControlHeight));
        control = list;
    }
    if (control) {
        field.ctlName = QStringLiteral("ctl%1").arg(field.Index);
        control->setProperty(FieldKeyProperty, field.ctlName);
    }
    return control;
}

// Stacks one row per definition, then sizes the window around them. With a start of 240 and a step
// of 435 twips, the rows begin at 240, 675, 1110 and so on.
void frmUI::buildDialog() {
    if (windowTitle().isEmpty()) setWindowTitle(QStringLiteral("Richiesta dati"));
    // Converted back to twips because buildControl does its width arithmetic in twips.
    const int charWidth = Twips(QFontMetrics(font()).horizontalAdvance(QLatin1Char('W')));
    int windowWidth = 7000;
    int column = 3500;
    int top = 240;
    int step = ControlHeight + 120;
    int widest = 0;
    controls_.clear();
    for (DialogField& field : fields_) {
        auto* caption = new QLabel(field.fldCaption, page_);
        caption->setGeometry(Px(120), Px(top + 60), Px(column - 240), Px(ControlHeight));
        QWidget* control = buildControl(field, column, top, charWidth);
        // Null is stored too, so that controls_[i] keeps belonging to fields_[i].
        controls_.push_back(control);
        // A label row spans the caption area and moves the control column to 7000 for the
        // definitions that follow it; the window width below takes that column into account.
        if (field.fldType == "L") {
            caption->setFixedWidth(Px(6760));
            column = 7000;
        }
        if (control) widest = std::max(widest, Twips(control->width()));
        top += step;
    }
    // Radio buttons under the same parent exclude each other, so when several have a nonzero
    // default the last one stays checked. The cast holds because buildControl makes a QRadioButton
    // for type "O".
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].fldType == "O" && controls_[i])
            static_cast<QRadioButton*>(controls_[i])->setChecked(!fields_[i].fldDefault.isEmpty() &&
                                                                fields_[i].fldDefault.toDouble() != 0);
    for (QWidget* control : controls_)
        if (control && control->focusPolicy() != Qt::NoFocus) {
            control->setFocus();
            break;
        }
    windowWidth = std::max(windowWidth, column + widest + 240);
    const int bandHeight = 900;
    const int contentEnd = top + 120 + 440;
    // Four rows need 3965 twips and get the minimum of 4000; five rows need 4400 and get that.
    const int windowHeight = std::max(4000, bandHeight + 15 + contentEnd + 375 + 135);
    resize(Px(windowWidth), Px(windowHeight));
    // From here on width() and height() are the new size in pixels, so the resize has to come
    // first.
    heading_->setGeometry(Px(840), Px(120), width() - Px(960), Px(600));
    page_->setGeometry(0, Px(bandHeight + 15), width(), Px(contentEnd));
    ok_->setGeometry(Px(60), height() - Px(60 + 375), Px(1215), Px(375));
    cancel_->setGeometry(width() - Px(60 + 1215), height() - Px(60 + 375), Px(1215), Px(375));
}

// The caller's retValue is left untouched unless the dialog is confirmed. An empty title keeps the
// heading already set.
bool frmUI::ShowDialog(const QString& title, std::vector<Value>& retValue) {
    if (fields_.empty()) return false;
    mode_ = Mode::Dialog;
    if (!title.isEmpty()) heading_->setText(title);
    buildDialog();
    CenterFormV(*this);
    // Set before the window runs, so that Esc, the cancel button and closing the window all count
    // as cancelled.
    CancelSelected = true;
    RunModal(*this);
    if (CancelSelected) return false;
    // Starts with an empty Value for each definition; those without a control match no cast below
    // and stay that way.
    retValue.assign(fields_.size(), Value());
    for (size_t i = 0; i < fields_.size(); ++i) {
        QWidget* control = controls_[i];
        if (auto* box = qobject_cast<QLineEdit*>(control))
            retValue[i] = box->text();
        else if (auto* list = qobject_cast<QComboBox*>(control))
            retValue[i] = list->currentText();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            retValue[i] = button->isChecked();
    }
    return true;
}

// With a screen 768 high, a window 160 high and Px(120) equal to 8, the limit is 600. A box ending
// at 580 gets the calendar at 581; one from 620 to 640 would need 641, so the calendar goes to 620
// - 160 = 460.
QPoint CalendarTopLeft(const QRect& controlOnScreen, const QSize& window, int screenHeight) {
    // QRect::bottom() is the last row inside the rectangle, so the first free row is one further.
    int top = controlOnScreen.bottom() + 1;
    if (top > screenHeight - window.height() - Px(120)) top = controlOnScreen.top() - window.height();
    return {controlOnScreen.left(), top};
}

QDate CalendarStartDate(const QString& text) {
    const auto date = Value(NormalizeDateText(text.trimmed())).tryDateTime();
    return date ? date->date() : Today();
}

bool frmUI::ShowCalendar(QWidget* parentControl) {
    auto* box = qobject_cast<QLineEdit*>(parentControl);
    if (!box) return false;
    mode_ = Mode::Calendar;
    // Changing the flags hides a visible window, so it is done before RunModal shows it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    page_->hide();
    heading_->hide();
    ok_->hide();
    cancel_->hide();
    resize(Px(2700), Px(2400));
    const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    // Uses the size set just above to choose the side; 768 stands in when no screen is known.
    move(CalendarTopLeft(onScreen, size(), screen ? screen->geometry().height() : 768));
    calendar_->setGeometry(rect());
    calendar_->setSelectedDate(CalendarStartDate(box->text()));
    calendar_->setStyleSheet(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: rgb(114,140,165); }"
                                            "QCalendarWidget QAbstractItemView { background: white; }"));
    calendar_->show();
    CancelSelected = true;
    RunModal(*this);
    if (CancelSelected) return false;
    // Reached only after a confirmed choice, so cancelling keeps the box's text.
    box->setText(calendar_->selectedDate().toString(QStringLiteral("dd/MM/yyyy")));
    return true;
}

bool frmUI::ShowZoom(QWidget* parentControl) {
    auto* box = qobject_cast<QLineEdit*>(parentControl);
    auto* grid = qobject_cast<QAbstractItemView*>(parentControl);
    if (!box && !grid) return false;
    mode_ = Mode::Zoom;
    QString text;
    // A grid without a current cell opens the editor empty, and OK then writes nothing. EditRole
    // reads the cell's editable value, the same role that is written back.
    if (box) text = box->text();
    else if (grid->currentIndex().isValid()) text = grid->currentIndex().data(Qt::EditRole).toString();
    setWindowTitle(QStringLiteral("Zoom"));
    heading_->setText(QStringLiteral("Digitare il testo:"));
    setSizeGripEnabled(true);
    resize(Px(10000), Px(7000));
    page_->hide();
    zoomEditor_->setPlainText(text);
    zoomEditor_->show();
    zoomEditor_->setFocus();
    ok_->show();
    cancel_->show();
    const int buttonsTop = height() - Px(60 + 375);
    heading_->setGeometry(Px(840), Px(120), width() - Px(960), Px(600));
    // The editor fills the space from 1080 twips down to 60 twips above the buttons.
    zoomEditor_->setGeometry(Px(60), Px(1080), width() - Px(120), buttonsTop - Px(1080 + 60));
    ok_->setGeometry(Px(60), buttonsTop, Px(1215), Px(375));
    cancel_->setGeometry(width() - Px(60 + 1215), buttonsTop, Px(1215), Px(375));
    CenterFormV(*this);
    CancelSelected = true;
    RunModal(*this);
    if (CancelSelected) return false;
    if (box) {
        box->setText(zoomEditor_->toPlainText());
    } else if (grid->currentIndex().isValid()) {
        grid->model()->setData(grid->currentIndex(), zoomEditor_->toPlainText(), Qt::EditRole);
        // Only a table view can fit its row to the new text; other item views skip this.
        if (auto* table = qobject_cast<QTableView*>(grid)) table->resizeRowToContents(grid->currentIndex().row());
    }
    return true;
}

// Checks the raw text first and formats it only when the code is 0. Controls that are not text
// boxes of this dialog pass at once. Types "F" and "P" have no check of their own and are just
// formatted.
bool frmUI::Data_Validate(int, QWidget* ctl) {
    auto* box = qobject_cast<QLineEdit*>(ctl);
    const DialogField* field = fieldOf(ctl);
    if (!box || !field) return true;
    int code = 0;
    if (field->fldType == "X")
        code = CheckValueText(box->text(), ValueKind::Text, field->fldLen, field->fldReq);
    else if (field->fldType == "D")
        code = CheckValueText(box->text(), ValueKind::Date, field->fldLen, field->fldReq);
    else if (field->fldType == "N")
        code = CheckValueText(box->text(), ValueKind::Number, 0, field->fldReq);
    if (code == 0) Data_Lookup(ctl);
    return ShowValueError(code, windowTitle());
}

// The formatted text replaces what was typed, so ShowDialog later returns the formatted form.
// Empty text stays empty.
void frmUI::Data_Lookup(QWidget* ctl) {
    auto* box = qobject_cast<QLineEdit*>(ctl);
    const DialogField* field = fieldOf(ctl);
    if (!box || !field || field->fldFormat.isEmpty() || box->text().isEmpty()) return;
    box->setText(FormatValue(box->text(), field->fldFormat));
}

// The OK button, a click in the calendar and Enter on it all end here. In dialog mode the first
// box that fails gets the focus and the window stays open with CancelSelected still true.
void frmUI::accept() {
    if (mode_ == Mode::Dialog) {
        for (QWidget* control : controls_) {
            // Locked boxes are skipped, as the user could not correct them.
            if (control && !control->isHidden() && qobject_cast<QLineEdit*>(control) &&
                !static_cast<QLineEdit*>(control)->isReadOnly() && !Data_Validate(0, control)) {
                control->setFocus();
                return;
            }
        }
    }
    CancelSelected = false;
    QDialog::accept();
}

void frmUI::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && mode_ == Mode::Calendar) {
        accept();
        return;
    }
    // Enter moves to the next control instead of confirming. Other keys, Esc among them, go to
    // QDialog, whose reject leaves CancelSelected true.
    if (enter && mode_ == Mode::Dialog) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace velmarp
