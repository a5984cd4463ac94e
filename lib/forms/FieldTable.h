#pragma once
// A data window's field table: one row per field, naming the control as the
// system names it, the widget that stands for it, its check, its lookup and
// its bound column. The table builds the window and drives its binding,
// validation and lookups.

#include <QString>
#include <utility>
#include <vector>

namespace velmarp::forms {

enum class FieldWidget {
    Text,           // QLineEdit
    MultiLineText,  // QPlainTextEdit (Tab and Enter move on, Ctrl+Enter starts a new line)
    Masked,         // QLineEdit with the input mask
    Combo,          // QComboBox, a list to choose from
    EditableCombo,  // QComboBox that also takes typed text
    Check,          // QCheckBox
    Option,         // QRadioButton
    List,           // QListWidget
    Date,           // QDateEdit
    Panel,          // a locked text box that shows a description ("pnl" keys)
    MultiLinePanel, // a locked QPlainTextEdit that shows a description of several lines
    Label,          // QLabel
};

// The lookup of a coded field: `sql` selects the row of the typed code, given
// as its one "?" parameter; the comma-separated `sourceFields` of the found
// row go to the `targets` (control keys, "#" for defaults).
struct FieldLookup {
    QString sql;
    QString sourceFields;
    QString targets;
    bool isSet() const { return !sql.isEmpty(); }
};

// The lookup list the list key opens on a field: the rows of `source` (SQL
// text or the name of a table or stored query); the comma-separated `fields`
// of the chosen row go to the comma-separated `targets` (control keys; the
// field itself when empty). `title` is the list's caption, `browseField` the
// column it searches first; `columnFormats` give listed columns, by field
// name, a display format of their own.
using ColumnFormats = std::vector<std::pair<QString, QString>>;

struct FieldList {
    QString source;
    QString fields;
    QString targets;
    QString title;
    QString browseField;
    ColumnFormats columnFormats;
    bool isSet() const { return !source.isEmpty(); }
};

// A row, written as FieldSpec("txt(1)", "Descrizione").checked(CheckText, 30).mandatory().bound("Descrizione").
struct FieldSpec {
    FieldSpec(QString key, QString caption, FieldWidget widget = FieldWidget::Text)
        : key(std::move(key)), widget(widget), caption(std::move(caption)) {}
    FieldSpec& checked(int kind, int maxLength = 0) {
        check = kind;
        this->maxLength = maxLength;
        return *this;
    }
    FieldSpec& mandatory() {
        required = true;
        return *this;
    }
    FieldSpec& bound(const QString& dataField) {
        column = dataField;
        return *this;
    }
    FieldSpec& formatted(const QString& displayFormat) {
        format = displayFormat;
        return *this;
    }
    FieldSpec& lookedUp(const QString& sql, const QString& sourceFields, const QString& targets) {
        lookup = {sql, sourceFields, targets};
        return *this;
    }
    FieldSpec& listed(const QString& source, const QString& fields, const QString& targets = {},
                      const QString& title = {}, const QString& browseField = {}) {
        list = {source, fields, targets, title, browseField, {}};
        return *this;
    }
    FieldSpec& listed(FieldList lookupList) {
        list = std::move(lookupList);
        return *this;
    }
    FieldSpec& masked(const QString& inputMask) {
        mask = inputMask;
        return *this;
    }
    FieldSpec& hinted(const QString& tooltip) {
        hint = tooltip;
        return *this;
    }

    QString key;                  // the control key, "txt(4)"
    FieldWidget widget = FieldWidget::Text;
    QString caption;              // the label in front of it
    int check = -1;               // the CheckField kind; -1 for none
    int maxLength = 0;
    bool required = false;
    QString column;               // the bound column (DataField); empty when unbound
    QString format;               // the display format Lookup writes (">" "0.00" "dd/mm/yyyy" ...)
    FieldLookup lookup;
    FieldList list;
    QString mask;                 // a masked box's input mask
    QString hint;                 // tooltip, shown as the hint when the field has the focus
};

using FieldTable = std::vector<FieldSpec>;

// The row of a control key (ignoring case and a leading "#"); nullptr when none.
const FieldSpec* FindField(const FieldTable& table, const QString& key);

// Whether a field only shows what the window puts there (a description
// panel, a label): nothing the user types.
bool ShowsOnly(FieldWidget widget);

}  // namespace velmarp::forms
