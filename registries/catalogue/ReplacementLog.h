#pragma once
// The text logs of the VAT and C.P.A. code replacements: "AGGTO_IVA." or
// "AGGTO_CPA." followed by the run's date and time as YYMMDD_HHMM and
// ".log", in the log folder. They are written after the run committed, from
// the lines it collected, so a run rolled back leaves no log of changes; a
// second run in the same minute appends to the same file.

#include <QString>
#include <QDateTime>
#include <QStringList>

namespace velmarp::db {
class RowView;
}

namespace velmarp::registries {

inline const QString kVatLogPrefix = QStringLiteral("AGGTO_IVA");
inline const QString kCpaLogPrefix = QStringLiteral("AGGTO_CPA");

// The log's path in the folder (the program's log folder) for a run at the clock's now.
QString ReplacementLogPath(const QString& folder, const QString& prefix);
// Appends the lines to the log of the run; answers its path. Throws FileError.
QString WriteReplacementLog(const QString& folder, const QString& prefix, const QStringList& lines);

// The heading's and the sections' rule lines.
QString LogStars();
QString LogDashes();
// A document a replacement changes, as its log names it.
struct LoggedDocument {
    int esercizio = 0;
    long long numero = 0;  // registration number
    QString type, series;
    long long number = 0;  // the document's own number
    QDateTime date;
};
// `lead` ("   Aggiornato documento ") and "TYPE SERIESNUMBER del dd/mm/yyyy".
QString DocumentLogLine(const QString& lead, const LoggedDocument& document);
// The columns a LoggedDocument is read from, as the header's alias `t` names them, and the reading.
inline const QString kLoggedDocumentColumns =
    QStringLiteral("t.Esercizio, t.Numero, t.TipoDoc, t.SerieDoc, t.NumDoc, t.DataDoc");
LoggedDocument ReadLoggedDocument(const db::RowView& row);


}  // namespace velmarp::registries
