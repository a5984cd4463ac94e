/*
 * Writes one accounting movement for a collection: a header, then one line and one account-detail
 * row for each pairing of a posting entry with a row of the guided causal. The number is taken
 * first, and the references of the invoice and the collected documents are loaded in bulk into a
 * map the line loop looks up. The guided rows act as a template, giving account and side, while
 * each entry gives the amount. Debit and credit are totalled as the lines are queued, and the
 * transaction commits only if they agree.
 */
#include "collect/CollectionPosting.h"

#include <algorithm>
#include <map>

#include "accounting/CausaleContabile.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/TypedValue.h"

namespace velmarp::collections {

namespace {

struct GuidedRow {
    QString account;
    QString sign;  // "A" or "D"
};

// A default-constructed one, with found false, stands for a document that has no row in
// MovMagTestata; the posting tests found before using the other fields.
struct DocumentRef {
    bool found = false;
    QString tipoDoc, serieDoc;
    long long numDoc = 0;
    QDateTime dataDoc;
    // Series and number are joined without a space: type FT, series A and number 12 give "FT A12".
    QString label() const {
        return tipoDoc + QLatin1Char(' ') + serieDoc + QString::number(numDoc);
    }
};

// Reads four consecutive columns starting at first, in the order of kRefColumns; the two must
// change together.
DocumentRef documentRefOf(const db::RowView& r, int first) {
    DocumentRef d;
    d.found = true;
    d.tipoDoc = db::TextOf(r.value(first));
    d.serieDoc = db::TextOf(r.value(first + 1));
    d.numDoc = db::IntegerOf(r.value(first + 2));
    d.dataDoc = db::DateTimeOf(r.value(first + 3));
    return d;
}

const QString kRefColumns = QStringLiteral("TipoDoc, SerieDoc, NumDoc, DataDoc");

// The documents' references, a few hundred documents of one fiscal year to a statement.
std::map<std::pair<int, long long>, DocumentRef> documentRefs(db::Connection& c,
                                                              std::vector<std::pair<int, long long>> documents) {
    // Sorting serves both the removal of duplicates, which needs equal keys side by side, and the
    // batching below, which needs the documents of one year to be contiguous.
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    // Number 0 means no document, so it is never queried and a later lookup of it finds nothing.
    documents.erase(std::remove_if(documents.begin(), documents.end(), [](const auto& d) { return d.second == 0; }),
                    documents.end());
    std::map<std::pair<int, long long>, DocumentRef> refs;
    for (size_t from = 0; from < documents.size();) {
        size_t to = from;
        std::vector<Value> params{Value(documents[from].first)};
        // A batch ends at 500 numbers or where the year changes, so 700 documents of one year and
        // 10 of the next take three statements: 500, 200 and 10. The first document always
        // satisfies the condition, so every pass moves forward.
        for (; to < documents.size() && to - from < 500 && documents[to].first == documents[from].first; ++to)
            params.emplace_back(documents[to].second);
        c.forEachRow(QStringLiteral("SELECT Numero, %1 FROM MovMagTestata WHERE Esercizio = ? AND Numero IN (%2)")
                         .arg(kRefColumns, db::ParameterMarks(to - from)),
                     params, [&](const db::RowView& r) {
                         // The year is not selected but taken from the batch, which holds a single
                         // one; from must therefore not move until the rows are read.
                         refs[{documents[from].first, db::IntegerOf(r.value(0))}] = documentRefOf(r, 1);
                         return true;
                     });
        from = to;
    }
    return refs;
}

// Returns the rows in ProgressivoCauGui order, which becomes the order of the movement's lines
// within each entry.
std::vector<GuidedRow> guidedRows(db::Connection& c, const QString& causal) {
    std::vector<GuidedRow> rows;
    c.forEachRow(QStringLiteral("SELECT CodiceCauGui, TipoCauGui FROM TbCausGui WHERE CodiceCausaleGuidata = ? "
                                "ORDER BY ProgressivoCauGui"),
                 {Value(causal)}, [&](const db::RowView& v) {
                     const QString kind = db::TextOf(v.value(1)).trimmed().toUpper();
                     // Only CA and CD rows post anything, and other kinds are skipped; dropping
                     // the first letter leaves the sign, A or D.
                     if (kind == QLatin1String("CA") || kind == QLatin1String("CD"))
                         rows.push_back({db::TextOf(v.value(0)), kind.mid(1)});
                     return true;
                 });
    return rows;
}

}  // namespace

// Counts through the same reader the posting uses, so the counts cover exactly the rows that would
// be posted, by side.
GuidedRowCount CountGuidedRows(db::Connection& connection, const QString& causal) {
    GuidedRowCount count;
    for (const GuidedRow& r : guidedRows(connection, causal)) (r.sign == QLatin1String("A") ? count.credit : count.debit)++;
    return count;
}

// The full applied amount of an entry goes on every guided row, never split among them, so a
// nonzero total balances only when the causal has as many debit rows as credit rows.
PostedMovement PostCollectionMovement(const documents::DocumentContext& context, const PostingAccounts& accounts,
                                      const QDate& date, const QString& causal, const QString& party,
                                      const std::vector<PostingEntry>& entries, int invoiceEsercizio,
                                      long long invoiceNumero) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    // Opened before the number is taken and committed after the balance check, so that everything
    // between belongs to one unit of work.
    db::Transaction t = c.transaction();
    PostedMovement movement;
    movement.esercizio = context.currentFiscalYear;
    const long long last = documents::RecuperoNuovoNumeroRegistrazione(
        context, documents::CounterMode::Take, movement.esercizio, documents::CounterAccounting);
    if (last < 0) throw AppError(-1, QStringLiteral("Impossibile ottenere il numero del movimento contabile."));
    // The counter hands back the last number used, negative on failure, so the movement takes the
    // one after it: 41 gives 42.
    movement.numero = last + 1;

    // The invoice's and the documents' references, read together.
    std::vector<std::pair<int, long long>> keys{{invoiceEsercizio, invoiceNumero}};
    for (const PostingEntry& e : entries) keys.emplace_back(e.esercizio, e.numero);
    const std::map<std::pair<int, long long>, DocumentRef> refs = documentRefs(c, keys);
    // Gives an empty reference for an unknown key instead of failing, so a collection without an
    // invoice or with an unmatched document still posts.
    const auto refOf = [&](int esercizio, long long numero) {
        const auto found = refs.find({esercizio, numero});
        return found == refs.end() ? DocumentRef() : found->second;
    };
    const DocumentRef invoice = refOf(invoiceEsercizio, invoiceNumero);
    const CausaleContabile causale = GetCausaleContabile(context, causal);
    const QDateTime day(date, QTime(0, 0));
    const QDateTime stamp = Now();
    const QString user = context.userName.left(20);
    // User and Time are reserved words in some SQL dialects, so the connection's dialect writes
    // them as identifiers.
    const QString userCol = d.identifier(QStringLiteral("User"));
    const QString timeCol = d.identifier(QStringLiteral("Time"));

    const QString headerSql = QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCData, MCCausale, "
                                             "MCDesCausale, MCAutom, MCCodValuta, MCCambio, MCFlag, %1, %2, "
                                             "MCTipCliFor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(userCol, timeCol);
    const QString lineSql = QStringLiteral("INSERT INTO MovimentiContabili (MOVEsercizio, MOVNumero, MOVProgressivo, "
                                           "MOVDataRegistrazione, MOVCausale, MOVDesCausale, MOVAutom, "
                                           "MOVDocumentoSerie, MOVDocumentoNumero, MOVDocumentoData, MOVTipoConto, "
                                           "MOVCodiceConto, MOVSegno, MovImportoDare, MovImportoAvere, MOVFlag, %1, %2) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(userCol, timeCol);
    const QString detailSql = QStringLiteral("INSERT INTO MovCoDetConti (DTCEser, dtcidconti, DTCProg, dtcContoDare, "
                                             "dtcContoAvere, dtcsegno, dtcImporto, %1, %2) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(userCol, timeCol);
    // The rows are written with the next statement that needs an answer (on
    // a server), at the latest when the transaction commits.
    c.executeDeferred(headerSql, {Value(movement.esercizio), Value(movement.numero), Value(day), Value(causal),
                                  Value(causale.DesCauCont.left(60)), Value(causale.Tipo), Value(accounts.codValuta),
                                  Value(Decimal8::fromInt(1)), Value(QStringLiteral("R")), Value(user), Value(stamp),
                                  Value(QStringLiteral("N"))});

    const std::vector<GuidedRow> rows = guidedRows(c, causal);
    long long n = 0;
    Money dare, avere;
    for (const PostingEntry& e : entries) {
        const DocumentRef doc = refOf(e.esercizio, e.numero);
        QString description = causale.DesCauCont;
        if (doc.found) {
            QString label = doc.label();
            if (invoice.found) label += QStringLiteral(" / ") + invoice.label();
            // The references come first so that the cut to 60 characters falls on the causal's
            // description before it reaches them. Without a found document the description is the
            // causal's alone, even if the invoice was found.
            description = label + QStringLiteral(" - ") + causale.DesCauCont;
        }
        description = description.left(60);
        for (const GuidedRow& g : rows) {
            ++n;
            QString kind = QStringLiteral("O");
            // The configured account must not be empty, or a guided row with a blank account would
            // count as a customer line. Customers are tested before suppliers, so an account set
            // for both gives C.
            if (!accounts.contoClienti.isEmpty() && g.account.compare(accounts.contoClienti, Qt::CaseInsensitive) == 0)
                kind = QStringLiteral("C");
            else if (!accounts.contoFornitori.isEmpty() &&
                     g.account.compare(accounts.contoFornitori, Qt::CaseInsensitive) == 0)
                kind = QStringLiteral("F");
            const bool partyLine = kind != QLatin1String("O");
            // On a customer or supplier line the guided account only marks the place: the line is
            // posted to the party's own code, and the guided account is kept in the detail row.
            const QString conto = partyLine ? party : g.account;
            const bool debit = g.sign == QLatin1String("D");
            (debit ? dare : avere) += e.applied;
            c.executeDeferred(lineSql, {Value(movement.esercizio), Value(movement.numero), Value(n), Value(day),
                                        Value(causal), Value(description), Value(causale.Tipo),
                                        doc.found ? Value(doc.serieDoc) : Value::null(),
                                        doc.found ? Value(QString::number(doc.numDoc)) : Value::null(),
                                        doc.found ? Value(doc.dataDoc) : Value::null(), Value(kind), Value(conto),
                                        Value(g.sign), Value(debit ? e.applied : Money()),
                                        Value(debit ? Money() : e.applied), Value(QStringLiteral("P")), Value(user),
                                        Value(stamp)});
            // The detail row puts the guided account on the side of its sign and the party on the
            // opposite one, or null on an ordinary line. A debit customer line thus has the guided
            // account in dtcContoDare and the party in dtcContoAvere.
            const Value partyValue = partyLine ? Value(party) : Value::null();
            c.executeDeferred(detailSql, {Value(movement.esercizio), Value(movement.numero), Value(n),
                                          debit ? Value(g.account) : partyValue,
                                          debit ? partyValue : Value(g.account), Value(g.sign), Value(e.applied),
                                          Value(user), Value(stamp)});
        }
    }
    // With one D and one A row, entries of 100.00 and 50.00 give 150.00 on both sides and pass; a
    // second D row would make debit 300.00 against 150.00 and throw before the commit.
    if (dare != avere)
        throw AppError(-1, QStringLiteral("Il movimento contabile di incasso non quadra (dare %1, avere %2): "
                                          "verificare le righe della causale guidata '%3'.")
                               .arg(dare.toItalian(), avere.toItalian(), causal));
    t.commit();
    return movement;
}

}  // namespace velmarp::collections
