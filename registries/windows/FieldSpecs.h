#pragma once
// Shorthands for the rows of the registry windows' field tables.

#include "ProgramHost.h"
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

// A code of a Tabelle category decoded into its panel (the description), with the category's list.
inline forms::FieldSpec CodedField(const char* key, const char* caption, const char* column, const char* category,
                                   const char* panel, const char* title) {
    const QString cat = QString::fromLatin1(category);
    return TextField(key, caption, 10, column, ">")
        .lookedUp(QStringLiteral("SELECT Cod, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = '%1' AND Cod = ?").arg(cat),
                  QStringLiteral("Cod,Descrizione"),
                  QStringLiteral("%1,%2").arg(QString::fromLatin1(key), QString::fromLatin1(panel)))
        .listed(QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = '%1'").arg(cat),
                QStringLiteral("Codice"), {}, QString::fromUtf8(title), QStringLiteral("Codice"));
}

// An account of the chart of accounts (its seven-character code) decoded into
// its panel; its list is the session's account list: the leaf accounts and
// the two control accounts, shown as mastro.conto.sottoconto.
inline forms::FieldSpec AccountField(const char* key, const char* caption, const char* column, const char* panel) {
    return TextField(key, caption, 7, column, ">")
        .lookedUp(QStringLiteral("SELECT CmpCCodice, CmpCDescrizione FROM TbPiacon WHERE CmpCCodice = ?"),
                  QStringLiteral("CmpCCodice,CmpCDescrizione"),
                  QStringLiteral("%1,%2").arg(QString::fromLatin1(key), QString::fromLatin1(panel)))
        .listed(host::Host().Session().AccountBrowseSql, QStringLiteral("Unione"), {}, QStringLiteral("Piano dei Conti"),
                QStringLiteral("Descrizione"));
}

// A read-only panel that shows a description.
inline forms::FieldSpec PanelField(const char* key) { return forms::FieldSpec(key, QString(), forms::FieldWidget::Panel); }

}  // namespace velmarp::registries
