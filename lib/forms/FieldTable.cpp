/*
 * Searches a field table by control key and tells display-only widgets from those that take input.
 */
#include "forms/FieldTable.h"

namespace velmarp::forms {

const FieldSpec* FindField(const FieldTable& table, const QString& key) {
    // One leading "#" is dropped: "#txt(4)" finds "txt(4)".
    const QString bare = key.startsWith(QLatin1Char('#')) ? key.mid(1) : key;
    for (const FieldSpec& f : table)
        if (f.key.compare(bare, Qt::CaseInsensitive) == 0) return &f;
    // A row found above points into the table, so it is valid only while the table is unchanged.
    return nullptr;
}

bool ShowsOnly(FieldWidget widget) {
    return widget == FieldWidget::Panel || widget == FieldWidget::MultiLinePanel || widget == FieldWidget::Label;
}

}  // namespace velmarp::forms
