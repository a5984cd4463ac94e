#include "forms/FormBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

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
    case FieldWidget::MultiLineText: return new QPlainTextEdit(parent);
    case FieldWidget::Combo: return new QComboBox(parent);
    case FieldWidget::EditableCombo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case FieldWidget::Check: return new QCheckBox(field.caption, parent);
    case FieldWidget::Option: return new QRadioButton(field.caption, parent);
    case FieldWidget::List: return new QListWidget(parent);
    case FieldWidget::Date: {
        auto* date = new QDateEdit(parent);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        return date;
    }
    case FieldWidget::Label: return new QLabel(parent);
    }
    return new QLineEdit(parent);
}

}  // namespace

QWidget* CreateFieldWidget(const FieldSpec& field, const QString& source, QWidget* parent) {
    QWidget* w = NewWidget(field, parent);
    const ParsedControlKey key = ParseControlKey(field.key);
    SetControlName(w, key.name, key.index);
    if (!field.column.isEmpty()) SetBinding(w, field.column, source);
    if (!field.hint.isEmpty()) w->setToolTip(field.hint);
    if (field.widget == FieldWidget::Panel) SetLocked(w, true);
    return w;
}

void BuildFields(const FieldTable& table, const QString& source, QWidget* parent, QGridLayout* layout) {
    for (const FieldSpec& field : table) {
        const int row = layout->rowCount();
        QWidget* w = CreateFieldWidget(field, source, parent);
        const bool captionInside = field.widget == FieldWidget::Check || field.widget == FieldWidget::Option;
        if (!captionInside && !field.caption.isEmpty()) {
            auto* caption = new QLabel(field.caption, parent);
            caption->setBuddy(w);
            layout->addWidget(caption, row, 0);
        }
        layout->addWidget(w, row, 1);
    }
}

}  // namespace velmarp::forms
