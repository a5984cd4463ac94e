#pragma once
// The numbering series of a document type: one TblNumeri row per series and
// calendar year holding the next document number to hand out (the empty
// series is a series like any other), and the old-style 'NN' rows of
// Tabelle kept from earlier archives.

#include <QString>
#include <vector>

#include "records/DocumentContext.h"

namespace velmarp::documents {

struct SeriesCounter {
    QString serie;
    long long nrDoc = 0;
};

// The series of numbering type `tipoDoc` in calendar year `anno`, by series.
std::vector<SeriesCounter> LoadNumerazioni(db::Connection& connection, const QString& tipoDoc, int anno);

// The highest document number stored in a series of numbering type
// `tipoDocNum` in calendar year `anno`, over every type that follows that
// numbering; 0 when none.
long long HighestDocumentNumber(db::Connection& connection, const QString& tipoDocNum, int anno, const QString& serie);

// Writes the next number of a series under its row's lock, adding the row
// when missing, with the audit stamp. Inside the caller's transaction.
void StoreSeriesNumber(const DocumentContext& context, const QString& tipoDoc, int anno, const QString& serie,
                       long long nrDoc);

// "Salva": refuses a number below 1 or one whose document would push the
// counter beyond HighestStoredNumber
// ("Specificare una numerazione corretta!"), asks before a number at or
// below one already used, then writes it in its own transaction. True when
// written.
bool SaveNumerazione(const DocumentContext& context, const QString& tipoDoc, int anno, const QString& serie,
                     long long nrDoc);

// "Elimina": after the question, deletes the series' old-style row of
// fiscal year `esercizio` and its TblNumeri row of calendar year `anno`, in
// one transaction. True when deleted.
bool DeleteNumerazione(const DocumentContext& context, const QString& tipoDoc, int esercizio, int anno,
                       const QString& serie);

// The question asked before a next number at or below one already used.
bool ConfirmNumberAlreadyUsed();

// The code of an old-style counter row: the type padded to six characters,
// the fiscal year in three digits and the series.
QString OldStyleCounterCode(const QString& tipoDoc, int esercizio, const QString& serie);

}  // namespace velmarp::documents
