#pragma once
// The notes carried onto a document: the notes given to a client (its
// DescAgg1 and DescAgg2 codes) and the automatic notes of a period, both
// 'DA' rows of Tabelle restricted to the document types listed in memo2
// ("FA;PA;").

#include <QDate>
#include <QString>
#include <QStringList>

#include "records/DocumentContext.h"

namespace velmarp::documents {

// RecuperoNoteCliente: the texts of the client's notes that apply to the
// document type, each followed by a line break; empty for a party that is
// not a client. Errors reach the caller.
QString RecuperoNoteCliente(const DocumentContext& context, const QString& tipoControparte,
                            const QString& contropartita, const QString& tipoDoc);
// The same from the client's note codes (DescAgg1, DescAgg2) already read.
QString ClientNotesOfCodes(const DocumentContext& context, const QStringList& noteCodes, const QString& tipoDoc);

// RecuperoNoteAutomatiche: the texts of the automatic notes valid on the day
// for the document type, each followed by a line break, in code order.
// Errors reach the caller.
QString RecuperoNoteAutomatiche(const DocumentContext& context, const QString& tipoDoc, const QDate& date);

// True when the ";"-terminated list of document types names the type
// (compared without regard to case).
bool NoteAppliesTo(const QString& documentTypes, const QString& tipoDoc);

}  // namespace velmarp::documents
