#pragma once
// The document layouts a document type may choose from: the layouts shipped
// with the program and those of the program folder's "Resources/Layouts",
// narrowed by the type's category, each previewed by its "sample_" file.

#include <QString>
#include <QStringList>

namespace velmarp::reports {

// "*doc.prof*.rpt" for pro-forma notes (PF), "*doc.fat*.rpt" for invoices
// (FA), "*doc.nota*.rpt" for credit notes (NC), "*doc.*.rpt" for the rest.
QString LayoutPattern(const QString& category);
// The layouts of the folders that match the category's pattern (names in any
// case), a "sample_" file listed under its layout's name, each name once, in
// the order of the folders and then of the names.
QStringList LayoutChoices(const QString& category, const QStringList& folders);
// The sample of a layout in the first folder holding one; empty when none does.
QString LayoutSample(const QString& layout, const QStringList& folders);

}  // namespace velmarp::reports
