/*
 * Picks the source documents of a run, marks where each group of them starts, and loads their rows
 * with the quantity proposed for each. SelectSourceDocuments compares each document's grouping
 * keys with those of the one kept before it, so groups come out right only while the sort order
 * follows the key list. LoadSourceRows reads the rows in batches and lays them out document by
 * document, which RicercaRigheDocumento relies on to find them as one stretch. The two Recupero
 * functions wrap these steps for the user, showing errors and answering whether to go on.
 */
#include "docrun/SourceSelection.h"

#include <algorithm>
#include <map>
#include <set>

#include "billing/GenerationDateCheck.h"
#include "calc/Currencies.h"
#include "calc/OwnCurrency.h"
#include "core/AppError.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "docrun/BilledBeforeDeduction.h"
#include "errors/ErrorReporter.h"
#include "procedures/GenerationProcedures.h"
#include "records/BilledRows.h"

namespace velmarp::services {

namespace {

// The grouping keys with the SQL of their value (a Null as its type's
// default, so both engines sort and compare alike).
struct KeyColumn {
    // Compared in capitals by ConfrontoChiaviRaggruppamento, which gives DEPOSITO,
    // FATTURAZIONESEPARATA, CODDEST and NRDEST rules of their own: a renamed key would silently
    // lose its rule.
    const char* name;
    const char* expression;
};
// The order matters: the first key sorts strongest, and fatturazioneseparata must stay second
// because SelectSourceDocuments reads it at index 1.
constexpr KeyColumn kPartyKeys[] = {
    {"contropartita", "COALESCE(h.Contropartita, '')"},
    {"fatturazioneseparata", "sep"},
    {"coddest", "COALESCE(h.CodDest, '')"},
    {"nrdest", "COALESCE(h.NrDest, 0)"},
    {"newdoctipo", "COALESCE(t.NewDocTipo, '')"},
    {"newdoccau", "COALESCE(t.NewDocCau, '')"},
    {"newdocserie", "COALESCE(t.NewDocSerie, '')"},
    {"deposito", "COALESCE(h.Deposito, '')"},
    {"codagente", "COALESCE(h.CodAgente, '')"},
    {"codpag", "COALESCE(h.CodPag, '')"},
    {"codbanca", "COALESCE(h.CodBanca, '')"},
    {"codval", "COALESCE(h.CodVal, '')"},
    // A new document prices as its first note does: notes priced with VAT
    // and notes priced without never share one. Last, so that a client's
    // notes of each kind come together.
    {"flgivaincl", "incl"},
};
// Without grouping by party, a new group starts wherever type, series, number or year changes.
constexpr KeyColumn kOwnKeys[] = {
    {"tipodoc", "COALESCE(h.TipoDoc, '')"},
    {"seriedoc", "COALESCE(h.SerieDoc, '')"},
    {"numdoc", "COALESCE(h.NumDoc, 0)"},
    {"esercizio", "h.Esercizio"},
};

template <size_t N>
std::vector<KeyColumn> columnsOf(const KeyColumn (&keys)[N]) {
    return std::vector<KeyColumn>(keys, keys + N);
}

std::vector<KeyColumn> keyColumns(bool groupByParty) {
    return groupByParty ? columnsOf(kPartyKeys) : columnsOf(kOwnKeys);
}

QStringList typesOfProcedure(db::Connection& c, const QString& procedure) {
    const db::Recordset r = c.query(QStringLiteral("SELECT memo1 FROM Tabelle WHERE Cat = ? AND Cod = ?"),
                                    {Value(ProcedureCategory), Value(procedure)});
    return r.isEmpty() ? QStringList() : ParseTypeList(r.text(QStringLiteral("memo1")));
}

// A party as the selection compares them: type and code without regard to case.
using PartyKey = std::pair<QString, QString>;
PartyKey partyKey(const QString& tipo, const QString& codice) { return {tipo.toCaseFolded(), codice.toCaseFolded()}; }

// The names of the parties that exist among `parties`, read by key a few
// hundred to a statement.
std::map<PartyKey, QString> partyNames(db::Connection& c, const std::set<std::pair<QString, QString>>& parties) {
    // Bounds the number of parameters in a statement. A party missing from the result no longer
    // exists, which is how SelectSourceDocuments recognises the documents to leave out.
    constexpr size_t kPerStatement = 500;
    std::map<QString, QStringList> byType;
    for (const auto& [tipo, codice] : parties) byType[tipo] << codice;
    std::map<PartyKey, QString> names;
    for (const auto& [tipo, codes] : byType)
        for (qsizetype from = 0; from < codes.size(); from += qsizetype(kPerStatement)) {
            const QStringList some = codes.mid(from, qsizetype(kPerStatement));
            std::vector<Value> params{Value(tipo)};
            for (const QString& code : some) params.emplace_back(code);
            c.forEachRow(QStringLiteral("SELECT Codice, %1 FROM qry_Anagrafiche WHERE Dest = 0 AND TipoControparte = ? "
                                        "AND Codice IN (%2) ORDER BY Codice, %1")
                             .arg(c.dialect().identifier(QStringLiteral("ragione sociale")),
                                  db::ParameterMarks(size_t(some.size()))),
                         params, [&](const db::RowView& r) {
                             names.emplace(partyKey(tipo, db::TextOf(r.value(0))), db::TextOf(r.value(1)));
                             return true;
                         });
        }
    return names;
}

// A source row as the run proposes to take it.
DocLine lineOf(const DocSource& s, const db::RowView& r) {
    DocLine l;
    l.esercizio = s.esercizio;
    l.numero = s.numero;
    l.numRiga = db::IntegerOf(r.value(0));
    l.articolo = db::TextOf(r.value(2));
    l.um = db::TextOf(r.value(3));
    l.quantita = db::DecimalOf(r.value(4));
    const Decimal8 qte = db::DecimalOf(r.value(6));
    const Decimal8 qtp = db::DecimalOf(r.value(7));
    l.deposito = db::TextOf(r.value(8));
    l.descrizione = db::TextOf(r.value(9));
    l.costounitario = db::DecimalOf(r.value(10));
    l.sc1 = db::DecimalOf(r.value(11));
    l.sc2 = db::DecimalOf(r.value(12));
    l.codIva = db::TextOf(r.value(13));
    l.aliquota = db::DecimalOf(r.value(14));
    l.totImp = db::MoneyOf(r.value(15));
    l.sc3 = db::DecimalOf(r.value(16));
    l.scExtra = db::DecimalOf(r.value(17));
    l.scVal = db::DecimalOf(r.value(18));
    l.przNetto = db::DecimalOf(r.value(19));
    l.scInc1 = db::DecimalOf(r.value(20));
    l.scInc2 = db::DecimalOf(r.value(21));
    l.um2 = db::TextOf(r.value(22));
    l.qta2 = db::DecimalOf(r.value(23));
    // Kept as read for every row, so that the run can tell whether the row changed meanwhile;
    // l.qte below is filled just for rows under review.
    l.loaded = LoadedRowState{int(db::IntegerOf(r.value(1))), qte, l.quantita};
    l.review = !l.articolo.isEmpty() && s.richiediEvasione;
    // A row without article, or of a document that asks for no review, is proposed whole, whatever
    // was taken of it before, and gets no state or taken quantity here.
    if (!l.review) {
        l.toTake = l.quantita;
        return l;
    }
    l.dataCons = db::DateTimeOf(r.value(5));
    l.qte = qte;
    const Decimal8 rest = l.quantita - qte;
    // With a quantity of 10 and qte 4 the rest is 6: qtp 0 proposes 6 as final, qtp 8 proposes 8
    // as final but counts only 6 as taken, qtp 3 proposes 3 as partial. When qte exceeds the
    // quantity and qtp is 0, the proposal is zero, not a negative.
    if (qtp.isZero()) {
        l.toTake = rest.isNegative() ? Decimal8() : rest;
        l.state = TakeFinal;
        l.taken = l.toTake;
    } else if (qtp >= rest) {
        l.toTake = qtp;
        l.state = TakeFinal;
        l.taken = rest;
    } else {
        l.toTake = qtp;
        l.state = TakePartial;
        l.taken = qtp;
    }
    return l;
}

}  // namespace

std::vector<GroupingKey> GroupingKeys(bool groupByParty) {
    std::vector<GroupingKey> keys;
    for (const KeyColumn& k : keyColumns(groupByParty)) keys.push_back({QString::fromLatin1(k.name), QString()});
    return keys;
}

// Walks the keys in order and answers the 1-based position of the first changed key that opens a
// new group, or 0 when the document joins the current one. A change that opens nothing does not
// end the search: if the warehouse differs but is let through by its flag, and codpag differs too,
// the answer is 10, the position of codpag.
int ConfrontoChiaviRaggruppamento(const std::vector<GroupingKey>& keys, const KeyValues& current) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString value = i < current.values.size() ? current.values[i] : QString();
        if (keys[i].previous.compare(value, Qt::CaseInsensitive) == 0) continue;
        const QString name = keys[i].name.toUpper();
        bool opens = true;
        // Flags and separate invoicing are those of the current document, not of the previous one.
        // A warehouse change is let through under ProcedureFlagKeepWarehouses, and a destination
        // change counts only when this document's destination is invoiced separately. The
        // fatturazioneseparata key itself only sorts, so that a party's separate destinations come
        // after its others.
        if (name == QLatin1String("DEPOSITO"))
            opens = (current.flags & ProcedureFlagKeepWarehouses) == 0;
        else if (name == QLatin1String("FATTURAZIONESEPARATA"))
            opens = false;
        else if (name == QLatin1String("CODDEST") || name == QLatin1String("NRDEST"))
            opens = current.separateInvoicing;
        if (opens) return int(i) + 1;
    }
    return 0;
}

DocSourceArray SelectSourceDocuments(const ServicesContext& context, ParametriGenerazione& run, QString& refusal) {
    db::Connection& c = context.connection();
    const db::Dialect& d = c.dialect();
    refusal.clear();
    if (run.sourceTypes.isEmpty() && !run.procedure.isEmpty()) run.sourceTypes = typesOfProcedure(c, run.procedure);
    // Must come before the query below, which joins zTEMP_TipiDoc on this workstation's rows to
    // learn what each type generates.
    if (PreparazioneTipiDocTemp(context, run.sourceTypes, run.procedure) != 0)
        throw AppError(3012, QStringLiteral("Tabella di appoggio dei tipi documento non disponibile"));

    DocSourceArray sources;
    // No types, or a choice by ID with no IDs, means nothing to select; returning here also keeps
    // an empty IN list out of the SQL. The generation date is not checked on this way out, so
    // refusal stays empty.
    if (run.sourceTypes.isEmpty() || (run.selectByIds && run.ids.empty())) return sources;

    const bool grouping = run.groupByParty != 0;
    const std::vector<KeyColumn> keys = keyColumns(grouping);
    QStringList keySelect;
    for (size_t i = 0; i < keys.size(); ++i)
        keySelect << QStringLiteral("%1 AS k%2").arg(QString::fromLatin1(keys[i].expression)).arg(i);

    // A document with no matching destination has a Null here from the LEFT JOIN and falls to 0,
    // not separate.
    const QString separate =
        d.caseWhen(QStringLiteral("g.FatturazioneSeparata = %1").arg(d.boolLiteral(true)), QStringLiteral("1"),
                   QStringLiteral("0"));
    const QString vatInclusive = d.caseWhen(QStringLiteral("x.flgIVAIncl = %1").arg(d.boolLiteral(true)),
                                            QStringLiteral("1"), QStringLiteral("0"));
    // Documents named by ID are found by key, their type only checked (as an
    // expression, which no index of the type offers to find them by); the
    // others are found through their type.
    // A fee note whose money is in is taken while rows of it are left to bill.
    QString where = QStringLiteral("%1 IN (%2) AND t.FlgNewDoc <> %3 AND (COALESCE(h.Stato, 0) BETWEEN 0 AND 9 OR %4)")
                        .arg(run.selectByIds ? QStringLiteral("COALESCE(h.TipoDoc, '')") : QStringLiteral("h.TipoDoc"),
                             db::ParameterMarks(size_t(run.sourceTypes.size())), d.boolLiteral(false),
                             documents::CollectedNoteLeftToBill(d));
    // The marks are positional: the workstation belongs to the join, which stands before the
    // WHERE, then come the types, then the IDs or the ranges in the order their conditions are
    // appended. Moving a condition means moving its values too.
    std::vector<Value> params{Value(context.documents.workstation)};
    for (const QString& type : run.sourceTypes) params.emplace_back(type);
    if (run.selectByIds) {
        where += QStringLiteral(" AND h.ID IN (%1)").arg(db::ParameterMarks(run.ids.size()));
        for (long long id : run.ids) params.emplace_back(id);
    } else {
        // Each range applies only when both its ends are given; one end alone does not limit the
        // search.
        if (run.numberFrom > 0 && run.numberTo > 0) {
            where += QStringLiteral(" AND h.NumDoc BETWEEN ? AND ?");
            params.insert(params.end(), {Value(run.numberFrom), Value(run.numberTo)});
        }
        if (run.dateFrom.isValid() && run.dateTo.isValid()) {
            where += QStringLiteral(" AND h.DataDoc BETWEEN ? AND ?");
            params.insert(params.end(), {Value(run.dateFrom), Value(run.dateTo)});
        }
        if (!run.partyFrom.isEmpty() && !run.partyTo.isEmpty()) {
            where += QStringLiteral(" AND h.Contropartita BETWEEN ? AND ?");
            params.insert(params.end(), {Value(run.partyFrom), Value(run.partyTo)});
        }
    }
    // Sorting by the grouping keys first puts the documents of a group next to each other, which a
    // comparison with just the previous document needs. Year and registration number at the end
    // settle the order of documents that are otherwise equal.
    QStringList order;
    for (const KeyColumn& k : keys) order << QString::fromLatin1(k.expression);
    if (grouping) order << QStringLiteral("COALESCE(h.SerieDoc, '')") << QStringLiteral("COALESCE(h.NumDoc, 0)");
    order << QStringLiteral("h.Esercizio") << QStringLiteral("h.Numero");

    // The inner query computes sep and incl so that the key list and the sort can use them by
    // name. Results are read below by position: a column added before the keys shifts firstKey and
    // the indexes after it.
    const QString sql =
        QStringLiteral(
            "SELECT h.Esercizio, h.Numero, h.TipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc, h.CodVal, h.TipoControparte, "
            "h.Contropartita, h.CodPag, t.NewDocTipo, t.NewDocSerie, t.NewDocCau, t.NewDocDes, t.MovMagCau, "
            "t.RichiediEvasione, t.NewDocRegIVATipo, t.NewDocRegIVASerie, COALESCE(t.Flags, 0) AS Flags, h.incl, "
            "%7, h.Cambio, %1 FROM (SELECT x.*, %2 AS sep, %6 AS incl FROM MovMagTestata x LEFT JOIN Destinazioni g ON g.TipoAnag = "
            "x.TipoControparte AND g.CodAnag = x.CodDest AND g.CodDest = x.NrDest) h "
            "INNER JOIN %3 t ON t.Codice = h.TipoDoc AND t.IDPC = ? "
            "WHERE %4 ORDER BY %5")
            .arg(keySelect.join(QStringLiteral(", ")), separate, d.identifier(QStringLiteral("zTEMP_TipiDoc")), where,
                 order.join(QStringLiteral(", ")), vatInclusive,
                 d.caseWhen(documents::FeeNoteHeader(), QStringLiteral("1"), QStringLiteral("0")));

    // The documents in order with their grouping keys; a document whose party
    // no longer exists is left out, and the groups are cut over the others.
    std::vector<std::pair<DocSource, KeyValues>> found;
    std::set<std::pair<QString, QString>> parties;
    const int firstKey = 22;  // the key columns follow the 22 named ones
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        KeyValues current;
        for (size_t i = 0; i < keys.size(); ++i) current.values.push_back(db::TextOf(r.value(firstKey + int(i))));
        current.flags = int(db::IntegerOf(r.value(18)));
        const int sepAt = grouping ? 1 : -1;
        current.separateInvoicing = sepAt >= 0 && current.values[size_t(sepAt)] == QLatin1String("1");

        DocSource s;
        s.esercizio = int(db::IntegerOf(r.value(0)));
        s.numero = db::IntegerOf(r.value(1));
        s.tipoDoc = db::TextOf(r.value(2));
        s.serieDoc = db::TextOf(r.value(3));
        s.numDoc = db::IntegerOf(r.value(4));
        s.dataDoc = db::DateTimeOf(r.value(5));
        s.codVal = db::TextOf(r.value(6));
        s.tipoControparte = db::TextOf(r.value(7));
        s.contropartita = db::TextOf(r.value(8));
        s.codPag = db::TextOf(r.value(9));
        s.newDocTipo = db::TextOf(r.value(10));
        s.newDocSerie = db::TextOf(r.value(11));
        s.newDocCau = db::TextOf(r.value(12));
        s.newDocDes = db::TextOf(r.value(13));
        s.movMagCau = db::TextOf(r.value(14));
        s.richiediEvasione = db::BooleanOf(r.value(15));
        s.newDocRegIvaTipo = db::TextOf(r.value(16));
        s.newDocRegIvaSerie = db::TextOf(r.value(17));
        s.flags = current.flags;
        s.vatInclusive = db::TextOf(r.value(19)) == QLatin1String("1");
        s.feeNote = db::TextOf(r.value(20)) == QLatin1String("1");
        s.cambio = db::DecimalOf(r.value(21));
        parties.emplace(s.tipoControparte, s.contropartita);
        found.emplace_back(std::move(s), std::move(current));
        return true;
    });
    const std::map<PartyKey, QString> names = partyNames(c, parties);
    std::vector<GroupingKey> previous = GroupingKeys(grouping);
    for (auto& [s, current] : found) {
        const auto name = names.find(partyKey(s.tipoControparte, s.contropartita));
        if (name == names.end()) continue;
        s.ragioneSociale = name->second;
        // The first document kept opens a group in either mode, as its last key has a value while
        // the previous ones are still empty. If only the party changes, documents of parties A, A,
        // B are marked true, false, true.
        s.groupBreak = ConfrontoChiaviRaggruppamento(previous, current) > 0;
        for (size_t i = 0; i < keys.size(); ++i) previous[i].previous = current.values[i];
        sources.push_back(std::move(s));
    }
    // A refused date empties the selection; refusal is what tells this apart from a search that
    // found nothing.
    refusal = GenerationDateRefusal(c, context.esercizio(), run.generationDate);
    if (!refusal.isEmpty()) sources.clear();
    return sources;
}

bool RecuperoDocumentiDaSelezione(const ServicesContext& context, ParametriGenerazione& run, DocSourceArray& sources) {
    // Each retry runs the whole selection again and replaces sources. True can come with an empty
    // array, when nothing matched; false means a refusal was shown or an error was not retried,
    // and sources is then empty.
    for (;;) {
        try {
            QString refusal;
            sources = SelectSourceDocuments(context, run, refusal);
            if (!refusal.isEmpty()) {
                ShowMessage(refusal, QStringLiteral("Controllo documenti sorgenti"), PromptIcon::Information);
                return false;
            }
            return true;
        } catch (const AppError& e) {
            sources.clear();
            if (MngError(e, QStringLiteral("Recupero documenti da selezione")) != ErrAnswerRetry) return false;
        }
    }
}

DocLineArray LoadSourceRows(const ServicesContext& context, const DocSourceArray& sources) {
    db::Connection& c = context.connection();
    // The rows of many documents to a statement (one round trip each on a
    // server), then laid out in the order of the source documents.
    constexpr size_t kPerStatement = 500;
    std::map<std::pair<int, long long>, DocLineArray> byDocument;
    // A document is identified by year and number together, so each statement covers one year. The
    // pointers look into sources, which must not change while they are in use.
    std::map<int, std::vector<const DocSource*>> byYear;
    for (const DocSource& s : sources) byYear[s.esercizio].push_back(&s);
    std::map<QString, int> decimals;  // of each currency met, read when first needed
    const auto decimalsOf = [&](const QString& codVal) {
        // An empty currency code stands for the default one; the capitals keep "EUR" and "eur"
        // from being read twice.
        const QString code = (codVal.isEmpty() ? context.documents.defaultCurrency : codVal).toUpper();
        auto it = decimals.find(code);
        if (it == decimals.end())
            it = decimals.emplace(code, documents::ReadCurrencyFormat(context.documents, code).decimals).first;
        return it->second;
    };
    for (const auto& [esercizio, docs] : byYear) {
        for (size_t from = 0; from < docs.size(); from += kPerStatement) {
            const size_t to = std::min(docs.size(), from + kPerStatement);
            std::vector<Value> params{Value(esercizio)};
            // Holds every document of the batch, under review or not, to find a row's document by
            // its number.
            std::map<long long, const DocSource*> review;
            for (size_t i = from; i < to; ++i) {
                params.emplace_back(docs[i]->numero);
                review[docs[i]->numero] = docs[i];
            }
            // What each row of the fee notes has been billed.
            std::vector<long long> notes;
            for (size_t i = from; i < to; ++i)
                if (docs[i]->feeNote) notes.push_back(docs[i]->numero);
            const std::map<std::pair<long long, long long>, Money> billed =
                documents::BilledOfNotesRows(c, esercizio, notes);
            c.forEachRow(
                QStringLiteral("SELECT NumRiga, COALESCE(Stato, 0), Articolo, UM, Quantita, DataCons, Qte, Qtp, "
                               "Deposito, Descrizione, Costounitario, sc1, sc2, CodIVA, Aliquota, TotImp, sc3, scExtra, "
                               "scVal, PrzNetto, scInc1, scInc2, UM2, Qta2, Numero, c_TotImp, (SELECT h.Cambio "
                               "FROM MovMagTestata h WHERE h.Esercizio = MovimentiMagazzino.Esercizio AND h.Numero = "
                               "MovimentiMagazzino.Numero) AS Cambio FROM MovimentiMagazzino "
                               "WHERE Esercizio = ? AND Numero IN (%1) AND COALESCE(Stato, 0) < 8 "
                               "ORDER BY Numero, OrdRiga, NumRiga")
                    .arg(db::ParameterMarks(to - from)),
                params, [&](const db::RowView& r) {
                    const DocSource& s = *review.at(db::IntegerOf(r.value(24)));
                    DocLineArray& lines = byDocument[{s.esercizio, s.numero}];
                    if (!s.feeNote) {
                        lines.push_back(lineOf(s, r));
                        return true;
                    }
                    // A fee note's row is billed for what is left of it: a row
                    // billed whole is left alone, a row billed in part is billed
                    // whole less what it was billed, as the balance invoice made
                    // at a collection bills it. A row under review is billed the
                    // quantity taken now less what it was billed beyond the
                    // quantity already taken, which this taking does not bill again.
                    const auto found = billed.find({s.numero, db::IntegerOf(r.value(0))});
                    const Money before = found == billed.end() ? Money() : found->second;
                    // In the note's currency, as what it was billed.
                    const Money taxable =
                        db::MoneyOf(r.value(documents::InOtherCurrency(db::DecimalOf(r.value(26))) ? 15 : 25));
                    // A row with zero taxable goes on even though the zero billed equals it;
                    // otherwise unpriced rows would be dropped as already billed.
                    if (!taxable.isZero() && before == taxable) return true;
                    lines.push_back(lineOf(s, r));
                    const DocLine& taken = lines.back();
                    // Outside review, or with nothing taken yet, all that was billed is deducted:
                    // a row worth 100 and billed 30 goes in whole, followed by a deduction of 30.
                    Money beyond = before;
                    if (taken.review && !taken.qte.isZero() && !before.isZero()) {
                        const int decimals = decimalsOf(s.codVal);
                        // Take a row of 10 at 10.00 with 4 taken and 50.00 billed, its quantities
                        // worth quantity times price. Taking the last 6 gives 50 + 60 - 100 = 10
                        // to deduct, so 50 is billed and the row ends at 100. Taking 3 as partial
                        // gives 50 - 40 = 10, so 20 is billed.
                        if (taken.state == TakeFinal) {
                            // Taking all that is left, the row ends billed its taxable to the
                            // unit: the quantities' amounts, each rounded, need not add up to it.
                            beyond = before + WorthOfQuantity(s, taken, taken.taken, decimals) - taxable;
                            // An opposite sign means less was billed than the quantity taken
                            // earlier is worth: a gap of 100 units of Money or more is not carried
                            // into this billing, a smaller one is kept to even out the rounding.
                            if (beyond.isNegative() != before.isNegative() && beyond.abs() >= Money::fromUnits(100))
                                beyond = Money();
                        } else {
                            beyond = before - WorthOfQuantity(s, taken, taken.qte, decimals);
                            // The quantity taken worth what was billed or more: nothing was billed beyond it.
                            if (beyond.isNegative() != before.isNegative()) beyond = Money();
                        }
                    }
                    // The reference taken points into lines: the deduction is built from it before
                    // push_back can move the array, and it must not be used after this line.
                    if (!beyond.isZero()) lines.push_back(BilledBeforeDeduction(s, taken, beyond));
                    return true;
                });
        }
    }
    // The maps have sorted the rows by year and number; this puts them back in the order of
    // sources. A document with no rows adds nothing, and each stretch is erased once moved, so it
    // cannot be added twice.
    DocLineArray lines;
    for (const DocSource& s : sources) {
        auto it = byDocument.find({s.esercizio, s.numero});
        if (it == byDocument.end()) continue;
        for (DocLine& l : it->second) lines.push_back(std::move(l));
        byDocument.erase(it);
    }
    return lines;
}

bool RecuperoDettaglioDocumenti(const ServicesContext& context, const DocSourceArray& sources, DocLineArray& lines) {
    // One attempt only: the answer of the error dialog is not looked at, so unlike
    // RecuperoDocumentiDaSelezione there is no retry.
    try {
        lines = LoadSourceRows(context, sources);
        return true;
    } catch (const AppError& e) {
        lines.clear();
        MngError(e, QStringLiteral("Recupero dettaglio documenti"));
        return false;
    }
}

// The positions are inclusive, both -1 when the document has no lines. The search ends with the
// first stretch found, so the lines of a document must stay together: with lines of documents 7,
// 7, 9 in one year, 7 gives 0 and 1, and 9 gives 2 and 2.
void RicercaRigheDocumento(const DocLineArray& lines, int esercizio, long long numero, int& first, int& last) {
    first = last = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].esercizio != esercizio || lines[i].numero != numero) continue;
        first = last = int(i);
        while (size_t(last) + 1 < lines.size() && lines[size_t(last) + 1].esercizio == esercizio &&
               lines[size_t(last) + 1].numero == numero)
            ++last;
        return;
    }
}

}  // namespace velmarp::services
