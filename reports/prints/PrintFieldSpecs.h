#pragma once
// Shorthands for the rows of the print windows' field tables.

#include "forms/CheckField.h"
#include "forms/FieldTable.h"

namespace velmarp::reports {

// A text box of at most `length` characters.
inline forms::FieldSpec TextField(const char* key, const char* caption, int length) {
    return forms::FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption)).checked(forms::CheckText, length);
}

// A code: a text box written in capitals.
inline forms::FieldSpec CodeField(const char* key, const char* caption, int length) {
    return TextField(key, caption, length).formatted(QStringLiteral(">"));
}

// A read-only panel that shows a description.
inline forms::FieldSpec PanelField(const char* key) {
    return forms::FieldSpec(QString::fromLatin1(key), QString(), forms::FieldWidget::Panel);
}

inline forms::FieldSpec ComboField(const char* key, const char* caption) {
    return forms::FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption), forms::FieldWidget::Combo);
}

// A code decoded into its panel by `lookup` (columns Codice, Descrizione), with `list` (column Codice first) as its list.
inline forms::FieldSpec CodedField(const char* key, const char* caption, int length, const char* panel,
                                   const QString& lookup, const QString& list, const char* title) {
    return CodeField(key, caption, length)
        .lookedUp(lookup, QStringLiteral("Codice,Descrizione"),
                  QStringLiteral("%1,%2").arg(QLatin1String(key), QLatin1String(panel)))
        .listed(list, QStringLiteral("Codice"), {}, QString::fromUtf8(title), QStringLiteral("Codice"));
}

// A zone code with its description.
inline forms::FieldSpec ZoneField(const char* key, const char* caption, const char* panel) {
    return CodedField(
        key, caption, 10, panel,
        QStringLiteral("SELECT Codice_Zona AS Codice, Descrizione_Zona AS Descrizione FROM TabZone WHERE Codice_Zona = ?"),
        QStringLiteral("SELECT Codice_Zona AS Codice, Descrizione_Zona AS Descrizione FROM TabZone ORDER BY Codice_Zona"),
        "Zone");
}

}  // namespace velmarp::reports
