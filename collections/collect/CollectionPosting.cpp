#include "collect/CollectionPosting.h"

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

struct DocumentRef {
    bool found = false;
    QString tipoDoc, serieDoc;
    long long numDoc = 0;
    QDateTime dataDoc;
    QString label() const {
        return tipoDoc + QLatin1Char(' ') + serieDoc + QString::number(numDoc);
    }
};

DocumentRef documentRef(db::Connection& c, int esercizio, long long numero) {
    DocumentRef d;
    if (numero == 0) return d;
    db::Recordset r = c.query(
        QStringLiteral("SELECT TipoDoc, SerieDoc, NumDoc, DataDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
        {Value(esercizio), Value(numero)});
    if (r.isEmpty()) return d;
    d.found = true;
    d.tipoDoc = r.text(QStringLiteral("TipoDoc"));
    d.serieDoc = r.text(QStringLiteral("SerieDoc"));
    d.numDoc = r.integer(QStringLiteral("NumDoc"));
    d.dataDoc = r.dateTime(QStringLiteral("DataDoc"));
    return d;
}

std::vector<GuidedRow> guidedRows(db::Connection& c, const QString& causal) {
    std::vector<GuidedRow> rows;
    c.forEachRow(QStringLiteral("SELECT CodiceCauGui, TipoCauGui FROM TbCausGui WHERE CodiceCausaleGuidata = ? "
                                "ORDER BY ProgressivoCauGui"),
                 {Value(causal)}, [&](const db::RowView& v) {
                     const QString kind = db::TextOf(v.value(1)).trimmed().toUpper();
                     if (kind == QLatin1String("CA") || kind == QLatin1String("CD"))
                         rows.push_back({db::TextOf(v.value(0)), kind.mid(1)});
                     return true;
                 });
    return rows;
}

}  // namespace

GuidedRowCount CountGuidedRows(db::Connection& connection, const QString& causal) {
    GuidedRowCount count;
    for (const GuidedRow& r : guidedRows(connection, causal)) (r.sign == QLatin1String("A") ? count.credit : count.debit)++;
    return count;
}

PostedMovement PostCollectionMovement(const documents::DocumentContext& context, const PostingAccounts& accounts,
                                      const QDate& date, const QString& causal, const QString& party,
                                      const std::vector<PostingEntry>& entries, int invoiceEsercizio,
                                      long long invoiceNumero) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    db::Transaction t = c.transaction();
    PostedMovement movement;
    movement.esercizio = context.currentFiscalYear;
    const long long last = documents::RecuperoNuovoNumeroRegistrazione(
        context, documents::CounterMode::Take, movement.esercizio, documents::CounterAccounting);
    if (last < 0) throw AppError(-1, QStringLiteral("Impossibile ottenere il numero del movimento contabile."));
    movement.numero = last + 1;

    const DocumentRef invoice = documentRef(c, invoiceEsercizio, invoiceNumero);
    const CausaleContabile causale = GetCausaleContabile(context, causal);
    const QDateTime day(date, QTime(0, 0));
    const QDateTime stamp = Now();
    const QString user = context.userName.left(20);
    const QString userCol = d.identifier(QStringLiteral("User"));
    const QString timeCol = d.identifier(QStringLiteral("Time"));

    c.execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCData, MCCausale, MCDesCausale, "
                             "MCAutom, MCCodValuta, MCCambio, MCFlag, %1, %2, MCTipCliFor) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(userCol, timeCol),
              {Value(movement.esercizio), Value(movement.numero), Value(day), Value(causal),
               Value(causale.DesCauCont.left(60)), Value(causale.Tipo), Value(accounts.codValuta),
               Value(Decimal8::fromInt(1)), Value(QStringLiteral("R")), Value(user), Value(stamp),
               Value(QStringLiteral("N"))});

    const std::vector<GuidedRow> rows = guidedRows(c, causal);
    long long n = 0;
    Money dare, avere;
    for (const PostingEntry& e : entries) {
        const DocumentRef doc = documentRef(c, e.esercizio, e.numero);
        QString description = causale.DesCauCont;
        if (doc.found) {
            QString refs = doc.label();
            if (invoice.found) refs += QStringLiteral(" / ") + invoice.label();
            description = refs + QStringLiteral(" - ") + causale.DesCauCont;
        }
        description = description.left(60);
        for (const GuidedRow& g : rows) {
            ++n;
            QString kind = QStringLiteral("O");
            if (!accounts.contoClienti.isEmpty() && g.account.compare(accounts.contoClienti, Qt::CaseInsensitive) == 0)
                kind = QStringLiteral("C");
            else if (!accounts.contoFornitori.isEmpty() &&
                     g.account.compare(accounts.contoFornitori, Qt::CaseInsensitive) == 0)
                kind = QStringLiteral("F");
            const bool partyLine = kind != QLatin1String("O");
            const QString conto = partyLine ? party : g.account;
            const bool debit = g.sign == QLatin1String("D");
            (debit ? dare : avere) += e.applied;
            c.execute(QStringLiteral("INSERT INTO MovimentiContabili (MOVEsercizio, MOVNumero, MOVProgressivo, "
                                     "MOVDataRegistrazione, MOVCausale, MOVDesCausale, MOVAutom, MOVDocumentoSerie, "
                                     "MOVDocumentoNumero, MOVDocumentoData, MOVTipoConto, MOVCodiceConto, MOVSegno, "
                                     "MovImportoDare, MovImportoAvere, MOVFlag, %1, %2) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(userCol, timeCol),
                      {Value(movement.esercizio), Value(movement.numero), Value(n), Value(day), Value(causal),
                       Value(description), Value(causale.Tipo),
                       doc.found ? Value(doc.serieDoc) : Value::null(),
                       doc.found ? Value(QString::number(doc.numDoc)) : Value::null(),
                       doc.found ? Value(doc.dataDoc) : Value::null(), Value(kind), Value(conto), Value(g.sign),
                       Value(debit ? e.applied : Money()), Value(debit ? Money() : e.applied),
                       Value(QStringLiteral("P")), Value(user), Value(stamp)});
            const Value partyValue = partyLine ? Value(party) : Value::null();
            c.execute(QStringLiteral("INSERT INTO MovCoDetConti (DTCEser, dtcidconti, DTCProg, dtcContoDare, "
                                     "dtcContoAvere, dtcsegno, dtcImporto, %1, %2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(userCol, timeCol),
                      {Value(movement.esercizio), Value(movement.numero), Value(n),
                       debit ? Value(g.account) : partyValue, debit ? partyValue : Value(g.account), Value(g.sign),
                       Value(e.applied), Value(user), Value(stamp)});
        }
    }
    if (dare != avere)
        throw AppError(-1, QStringLiteral("Il movimento contabile di incasso non quadra (dare %1, avere %2): "
                                          "verificare le righe della causale guidata '%3'.")
                               .arg(dare.toItalian(), avere.toItalian(), causal));
    t.commit();
    return movement;
}

}  // namespace velmarp::collections
