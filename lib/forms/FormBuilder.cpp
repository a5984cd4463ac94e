/*
 * Creates the Qt controls that a field table describes and lays them out in a grid, captions in
 * column 0 and inputs in column 1. BuildFields gives every field its own line and passes the keys
 * to AddFieldRows, which finds each field, has CreateFieldWidget make and mark its control, and
 * places it. The name, binding and lock set on the way are how other form code finds and treats
 * the control later. Controls belong to the parent widget passed in.
 */
#include "forms/FormBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "forms/CheckField.h"
#include "forms/WholeNumberFields.h"
#include "forms/ControlAddress.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"

namespace velmarp::forms {

namespace {

QWidget* NewWidget(const FieldSpec& field, QWidget* parent) {
    switch (field.widget) {
    case FieldWidget::Text:
    case FieldWidget::Panel: return new QLineEdit(parent);
    case FieldWidget::Masked: {
        auto* line = new QLineEdit(parent);
        line->setInputMask(field.mask);
        return line;
    }
    case FieldWidget::MultiLineText:
    case FieldWidget::MultiLinePanel: {
        auto* notes = new QPlainTextEdit(parent);
        // Tab would otherwise insert a tab character and trap the keyboard user in the notes.
        notes->setTabChangesFocus(true);
        return notes;
    }
    case FieldWidget::Combo: return new QComboBox(parent);
    case FieldWidget::EditableCombo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Text typed here stays a value of the field and is not added to the items on Enter.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case FieldWidget::Check: return new QCheckBox(field.caption.trimmed(), parent);
    case FieldWidget::Option: return new QRadioButton(field.caption.trimmed(), parent);
    case FieldWidget::List: return new QListWidget(parent);
    case FieldWidget::Date: {
        auto* date = new QDateEdit(parent);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        return date;
    }
    case FieldWidget::Label: return new QLabel(parent);
    }
    // Reached only by a value outside the cases above; callers use the result without a null test.
    return new QLineEdit(parent);
}

}  // namespace

QWidget* CreateFieldWidget(const FieldSpec& field, const QString& source, QWidget* parent) {
    QWidget* w = NewWidget(field, parent);
    const ParsedControlKey key = ParseControlKey(field.key);
    SetControlName(w, key.name, key.index);
    // A field without a column stays unbound, so filling and saving a record pass it by.
    if (!field.column.isEmpty()) SetBinding(w, field.column, source);
    if (!field.hint.isEmpty()) w->setToolTip(field.hint);
    if (field.widget == FieldWidget::Panel || field.widget == FieldWidget::MultiLinePanel) SetLocked(w, true);
    if ((field.check == CheckNumeric || field.check == CheckNumber) && IsWholeNumberFormat(field.format))
        MarkWholeNumberField(w);
    return w;
}

// Each entry of rows is one line: "A|B" puts B to the right of A. Lines are appended, so repeated
// calls on one layout stack up.
void AddFieldRows(const FieldTable& table, const QStringList& rows, const QString& source, QWidget* parent,
                  QGridLayout* layout) {
    auto captionFor = [](const FieldSpec& field, QWidget* w, QWidget* owner) -> QLabel* {
        const bool inside = field.widget == FieldWidget::Check || field.widget == FieldWidget::Option;
        if (inside || field.caption.isEmpty()) return nullptr;
        auto* caption = new QLabel(field.caption.trimmed(), owner);
        // With a buddy, an "&" shortcut in the caption moves the focus to the field.
        caption->setBuddy(w);
        return caption;
    };
    for (const QString& row : rows) {
        // The number past the last row in use. An entry whose keys are all unknown adds nothing,
        // and the next entry takes the same line.
        const int line = layout->rowCount();
        QHBoxLayout* shared = nullptr;
        bool first = true;
        for (const QString& key : row.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const FieldSpec* field = FindField(table, key.trimmed());
            // first is still true after a skip, so the next known key opens the line with its
            // caption in column 0.
            if (!field) continue;
            QWidget* w = CreateFieldWidget(*field, source, parent);
            QLabel* caption = captionFor(*field, w, parent);
            if (first) {
                if (caption) layout->addWidget(caption, line, 0);
                shared = new QHBoxLayout;
                shared->setContentsMargins(0, 0, 0, 0);
                // A line opened by a check box (its caption inside) starts at the left edge.
                const bool captionInside = field->widget == FieldWidget::Check || field->widget == FieldWidget::Option;
                if (captionInside) layout->addLayout(shared, line, 0, 1, 2);
                else layout->addLayout(shared, line, 1);
                first = false;
            } else if (caption) {
                shared->addSpacing(8);
                shared->addWidget(caption);
            }
            // A list as narrow as its line allows, however long its items.
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(12);
            }
            // A short code (CAP, provincia) is as wide as its text, not the line.
            const bool shortText = field->maxLength > 0 && field->maxLength <= 6;
            // The two extra letters leave room for the frame: a maxLength of 5 gives the width of
            // seven W's, while 7 is no longer short and sets no limit.
            if (shortText) w->setMaximumWidth(w->fontMetrics().horizontalAdvance(QString(field->maxLength + 2, QLatin1Char('W'))));
            // Stretch 0 keeps check boxes and short codes at their own width; the other fields on
            // the line share what is left.
            shared->addWidget(w, field->widget == FieldWidget::Check || shortText ? 0 : 1);
        }
    }
}

void BuildFields(const FieldTable& table, const QString& source, QWidget* parent, QGridLayout* layout) {
    QStringList keys;
    for (const FieldSpec& field : table) keys << field.key;
    AddFieldRows(table, keys, source, parent, layout);
}

}  // namespace velmarp::forms
