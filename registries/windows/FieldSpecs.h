#pragma once
// Shorthands for the rows of the registry windows' field tables.

#include "forms/CheckField.h"
#include "forms/FieldTable.h"

namespace velmarp::registries {

// A text box of at most `length` characters bound to a column, written in a format (">" capitals ...).
inline forms::FieldSpec TextField(const char* key, const char* caption, int length, const char* column,
                                  const char* format = "") {
    return forms::FieldSpec(key, QString::fromUtf8(caption))
        .checked(forms::CheckText, length)
        .bound(QString::fromLatin1(column))
        .formatted(QString::fromLatin1(format));
}

inline forms::FieldSpec CheckBoxField(const char* key, const char* caption, const char* column) {
    return forms::FieldSpec(key, QString::fromUtf8(caption), forms::FieldWidget::Check).bound(QString::fromLatin1(column));
}

// A read-only panel that shows a description.
inline forms::FieldSpec PanelField(const char* key) { return forms::FieldSpec(key, QString(), forms::FieldWidget::Panel); }

}  // namespace velmarp::registries
