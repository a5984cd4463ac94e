#pragma once
// The send state of a document recorded by hand: the send-record dialog's
// fields, what confirming them writes (audit row, send-log row, the header's
// send date moved forward only) and the cancellation of the sent state.

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace velmarp::documents {

// The send-record dialog's texts; CancelSelected stays true unless confirmed.
struct SendRecord {
    QString Title, InviatoDa, InviatoA, InviatoIl, Tramite;
    bool CancelSelected = true;
};

// Shows the send-record dialog modally over the record and fills it back.
using SendRecordDialog = std::function<void(SendRecord&)>;

// A send date as typed: "dd/mm/yyyy hh:mm", with seconds or without the time.
std::optional<QDateTime> ParseSendDate(const QString& text);

// "FATT A12 del 30/04/2026": type, blank, series and number, " del ", date.
QString DocumentDescription(const QString& tipoDoc, const QString& serie, long long numDoc, const QDate& date);

// Records by hand a send of the document (fiscal year, registration number)
// through the dialog (none: the send-record window). With `withInfo` set
// nothing is asked nor written; a document not stored is refused ("Documento
// non esistente!") before the dialog. Answers 0; errors reach the caller.
int DocInviato(int esercizio, long long numReg, bool withInfo = false, const SendRecordDialog& dialog = {});

}  // namespace velmarp::documents
