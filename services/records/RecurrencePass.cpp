/*
 * Gives billed recurring services their next occurrence, one candidate at a time.
 * GenerazioneServiziRicorrenti lists the candidate IDs, and handleCandidate reads each row again
 * under a lock, works out the next date, inserts the copy when it is due and marks the candidate
 * through IDChild. The outcomes build up a report, which RunRecurringServicesPass turns into text
 * and shows only if there is any.
 */
#include "records/RecurrencePass.h"

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "errors/ErrorReporter.h"
#include "records/Recurrence.h"
#include "records/ServiceStates.h"

namespace velmarp::services {

namespace {

const QString kTitle = QStringLiteral("Generazione servizi ricorrenti");

// Shared by the count, the list and the locked read, so all three agree on what a candidate is. A
// copy starts as ServiceNew and so stays out of the selection until it is billed; a service dated
// exactly on DtFine is not a candidate.
const QString kCandidates = QStringLiteral("Stato = %1 AND IDChild = 0 AND RicorrenzaNumero <> 0 AND Data < DtFine")
                                .arg(ServiceBilled);

constexpr int kAddMode = 2;

// The copy of the candidate dated `next`: every column but the counter, open,
// not suspended, without a billing link, without a next occurrence and
// without the period a periodic registration charged with the candidate,
// stamped as added now by `userName`.
long long insertOccurrence(db::Connection& c, const db::Recordset& candidate, const QDateTime& next,
                           const QString& userName) {
    const db::Dialect& d = c.dialect();
    QStringList columns;
    QStringList marks;
    std::vector<Value> values;
    for (int i = 0; i < candidate.fieldCount(); ++i) {
        const QString name = candidate.field(i).name;
        // The counter is left out so that the database assigns a new one, which the statement
        // returns for the candidate's IDChild.
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) continue;
        // Columns not named below keep the candidate's value. This carries the interval, its
        // number and DtFine along, so the copy can become a candidate in its turn once billed.
        Value v = candidate.value(i);
        const QString key = name.toLower();
        if (key == QLatin1String("data")) v = Value(next);
        else if (key == QLatin1String("stato")) v = Value(ServiceNew);
        else if (key == QLatin1String("sospeso")) v = Value(false);
        else if (key == QLatin1String("rifesercizio") || key == QLatin1String("rifnumero") ||
                 key == QLatin1String("rifnumriga") || key == QLatin1String("idchild"))
            v = Value(0);
        else if (key == QLatin1String("periododal") || key == QLatin1String("periodoal")) v = Value::null();
        else if (key == QLatin1String("user")) v = Value(userName.left(20));
        else if (key == QLatin1String("time")) v = Value(Now());
        else if (key == QLatin1String("mode")) v = Value(kAddMode);
        // The three lists grow together, one entry per column, to keep each placeholder lined up
        // with its value.
        columns << d.identifier(name);
        marks << QStringLiteral("?");
        values.push_back(v);
    }
    const db::Recordset added = c.query(QStringLiteral("INSERT INTO Servizi (%1) VALUES (%2)")
                                                .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))) +
                                            d.returning({QStringLiteral("ID")}),
                                        values);
    return added.integer(QStringLiteral("ID"));
}

enum class Outcome { Created, Ended, Taken, UnknownInterval };

// One candidate in its own transaction. Taken: another workstation handled
// it first (or it is no longer a candidate).
Outcome handleCandidate(db::Connection& c, long long id, const QString& userName) {
    db::Transaction t = c.transaction();
    // The candidate condition is repeated here because the row may have changed since its ID was
    // listed; an empty result means there is nothing left to do for it.
    const db::Recordset row = c.query(QStringLiteral("SELECT * FROM Servizi WHERE ID = ? AND %1%2")
                                          .arg(kCandidates, c.dialect().forUpdate()),
                                      {Value(id)});
    if (row.isEmpty()) return Outcome::Taken;
    const std::optional<IntervalUnit> unit = ParseIntervalCode(row.text(QStringLiteral("RicorrenzaTipo")));
    // Leaves before any write, so IDChild stays 0 and the service is reported again at the next
    // pass while its code is unchanged.
    if (!unit) return Outcome::UnknownInterval;
    // With Data 31 January 2023 and ("m", 1) the next date is 28 February. If DtFine is that same
    // moment the copy is made; if it is a day earlier the chain ends.
    const QDateTime next = AdvanceDate(row.dateTime(QStringLiteral("Data")), *unit,
                                       int(row.integer(QStringLiteral("RicorrenzaNumero"))));
    const bool due = next <= row.dateTime(QStringLiteral("DtFine"));
    // The candidate's own ID marks a closed chain: being non-zero, it takes the row out of
    // kCandidates just as a real child does.
    const long long child = due ? insertOccurrence(c, row, next, userName) : id;
    // The insert comes first because the claim needs the new ID. Returning without commit undoes
    // both, so a lost claim leaves no stray copy.
    const int64_t claimed =
        c.execute(QStringLiteral("UPDATE Servizi SET IDChild = ? WHERE ID = ? AND IDChild = 0"), {Value(child), Value(id)});
    if (claimed != 1) return Outcome::Taken;  // rolled back with the transaction
    t.commit();
    return due ? Outcome::Created : Outcome::Ended;
}

}  // namespace

// The created and ended counts are not mentioned, so a pass with only those outcomes gives an
// empty text and shows no message.
QString RecurrencePassReport::message() const {
    QStringList lines;
    if (!unknownInterval.empty()) {
        QStringList ids;
        for (long long id : unknownInterval) ids << QString::number(id);
        lines << QStringLiteral("Servizi ricorrenti con periodicità non riconosciuta (non generati): ID %1")
                     .arg(ids.join(QStringLiteral(", ")));
    }
    if (!errors.isEmpty()) {
        lines << QStringLiteral("Errori durante la generazione dei servizi ricorrenti:");
        lines << errors;
    }
    return lines.join(QLatin1Char('\n'));
}

RecurrencePassReport GenerazioneServiziRicorrenti(db::Connection& c, const QString& userName) {
    RecurrencePassReport report;
    const db::Recordset count = c.query(QStringLiteral("SELECT COUNT(*) AS N FROM Servizi WHERE ") + kCandidates);
    if (count.integer(QStringLiteral("N")) == 0) return report;
    std::vector<long long> ids;
    // The IDs are collected before any candidate is handled, so the reading is over when the
    // transactions begin writing to the same table.
    c.forEachRow(QStringLiteral("SELECT ID FROM Servizi WHERE %1 ORDER BY ID").arg(kCandidates), {},
                 [&](const db::RowView& r) {
                     ids.push_back(db::IntegerOf(r.value(0)));
                     return true;
                 });
    for (long long id : ids) {
        // The try sits inside the loop so that an AppError on one candidate is noted with its ID
        // and the next ones are still handled.
        try {
            switch (handleCandidate(c, id, userName)) {
            case Outcome::Created: ++report.created; break;
            case Outcome::Ended: ++report.ended; break;
            case Outcome::UnknownInterval: report.unknownInterval.push_back(id); break;
            case Outcome::Taken: break;
            }
        } catch (const AppError& e) {
            report.errors << QStringLiteral("ID %1: %2").arg(id).arg(e.description());
        }
    }
    return report;
}

void RunRecurringServicesPass(db::Connection& c, const QString& userName) {
    try {
        const QString text = GenerazioneServiziRicorrenti(c, userName).message();
        if (!text.isEmpty()) ShowMessage(text, kTitle, PromptIcon::Warning);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
}

}  // namespace velmarp::services
