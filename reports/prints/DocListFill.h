#pragma once
// The document lists of the document print window: the selected documents of
// the workstation copied into zTEMP_StampaDoc, one line per document (or per
// document row for the detail list), in the order of the selection, with the
// six amounts formatted and their running totals up to each line.

#include <QString>
#include <optional>

#include "prints/DocSelection.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

// 1 summary, 2 detail, 3 notice to the client, 4 summary with withholding
// tax and contribution, 5 summary by client.
struct DocListType {
    QString file;
    QString title;
};
std::optional<DocListType> DocListTypeOf(int listType);

// Replaces the workstation's lines with those of the selection; throws
// DbError. The caller runs it inside one transaction. Answers the lines written.
int FillDocList(db::Connection& connection, const QString& idpc, int listType, const DocSelection& selection,
                const QString& currencyFormat);

// "Tipo documenti: <description>  -  Dal <from> al <to>" and the selection's description.
QString DocListDataSelection(const QString& typeDescription, const DocSelection& selection);

}  // namespace velmarp::reports
