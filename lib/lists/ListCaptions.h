#pragma once
// The headings of a lookup list's columns. A column the statement names with
// an alias ("Codice_IVA AS Codice", "cmclragsoc AS \"Ragione sociale\"")
// takes the list's own caption; a column read under its own name takes the
// caption of the asking window's field bound to it; any other heading is the
// name split into words ("PartitaIVA" "Partita IVA", "DataDoc" "Data doc").

#include <QString>
#include <QStringList>

#include "forms/FieldTable.h"

class QWidget;

namespace velmarp {

// "CodiceFiscale" "Codice fiscale", "Codice_IVA" "Codice IVA", "IDFattura"
// "ID fattura"; a name holding a blank is a caption already and stays.
QString NameInWords(const QString& name);

// The aliases the statement gives its columns, as written (quotes and brackets taken off).
QStringList StatementAliases(const QString& statement);

// The field table of the window the control sits in; nullptr when it has none.
const forms::FieldTable* WindowFieldTable(QWidget* control);

// The heading of the column `field` of a list read by `statement`, asked from
// a window with the field table `fields` (nullptr for none).
QString ListColumnCaption(const QString& field, const QStringList& aliases, const forms::FieldTable* fields);

}  // namespace velmarp
