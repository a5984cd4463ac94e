/*
 * Answers questions about catalogue items with short queries on Articoli and the tables around it.
 * The state and barcode searches run through RunReportedRead and turn a failure into a return
 * value, while the other two let errors reach the caller. The barcode search collects its matches
 * inside the read and asks the user only after the read has ended.
 */
#include "lookups/ArticleCodes.h"

#include <map>

#include "db/Connection.h"
#include "lookups/ReportedRead.h"

namespace velmarp::documents {

int RecuperoStatoArticolo(const DocumentContext& context, const QString& codArt) {
    if (codArt.isEmpty()) return 0;
    // Stays 0 when the read fails before assigning it, which is the answer for an unknown item as
    // well.
    int state = 0;
    RunReportedRead(context.connection, QStringLiteral("Recupero stato articolo"), [&] {
        db::Recordset r =
            context.connection.query(QStringLiteral("SELECT Stato FROM Articoli WHERE CodArt = ?"), {Value(codArt)});
        state = r.isEmpty() ? 0 : int(r.integer(QStringLiteral("Stato")));
    });
    return state;
}

QString RecuperoCodiceArticoloFornitore(const DocumentContext& context, const QString& codArt,
                                        const QString& tipoControparte, const QString& contropartita) {
    db::Connection& c = context.connection;
    // The party type matches in either case. A supplier without a code of its own for the item
    // gets an empty answer, not the general code of the item.
    if (tipoControparte.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0) {
        db::Recordset r = c.query(QStringLiteral("SELECT CodArtFor FROM qry_CodArtFor WHERE CodArt = ? AND CodFor = ?"),
                                  {Value(codArt), Value(contropartita)});
        return r.isEmpty() ? QString() : r.text(QStringLiteral("CodArtFor"));
    }
    db::Recordset r = c.query(QStringLiteral("SELECT ArticoloFornitore FROM Articoli WHERE CodArt = ?"), {Value(codArt)});
    return r.isEmpty() ? QString() : r.text(QStringLiteral("ArticoloFornitore"));
}

int RicercaArticoloBarcode(const DocumentContext& context, const QString& barcode, QString& codArt,
                           const ArticleChooser& choose) {
    codArt.clear();
    int result = -9;
    std::map<QString, QString> matches;  // code -> description, in code order
    const int failure = RunReportedRead(context.connection, QStringLiteral("Ricerca servizio per codice a barre"), [&] {
        db::Connection& c = context.connection;
        // Cleared again inside the read so that each run of this body starts afresh, whatever an
        // earlier run left behind.
        codArt.clear();
        result = -9;
        matches.clear();
        db::Recordset own = c.query(
            QStringLiteral("SELECT CodArt, Descrizione FROM Articoli WHERE CodBar = ? ORDER BY CodArt"), {Value(barcode)});
        if (own.recordCount() == 1) {
            codArt = own.text(QStringLiteral("CodArt"));
            result = 0;
        }
        db::Recordset further = c.query(
            QStringLiteral("SELECT a.CodArt, a.Descrizione FROM Articoli a INNER JOIN ArticoliExt e ON e.CodArt = a.CodArt "
                           "WHERE e.Tipo = 'BARCODE' AND e.CodSub = ? ORDER BY a.CodArt"),
            {Value(barcode)});
        // A match among the further barcodes counts only when the item's own barcode found
        // nothing; one own match keeps precedence.
        if (further.recordCount() == 1 && own.isEmpty()) {
            codArt = further.text(QStringLiteral("CodArt"));
            result = 0;
        }
        // The map is keyed by code, so an item found by both searches is listed once, and the list
        // comes out in code order.
        for (db::Recordset* r : {&own, &further})
            for (r->moveFirst(); !r->eof(); r->moveNext())
                matches.emplace(r->text(QStringLiteral("CodArt")), r->text(QStringLiteral("Descrizione")));
        // A single match is already the answer, so there is nothing to choose.
        if (own.recordCount() + further.recordCount() < 2) matches.clear();
    });
    if (failure != 0) return failure;
    if (matches.empty() || !choose) return result;
    std::vector<ArticleChoice> choices;
    for (const auto& [code, description] : matches) choices.push_back({code, description});
    const QString chosen = choose(QStringLiteral("Ricerca articolo per barcode"), choices);
    // Closing the list after one own match and two further ones still answers 0 with the own item;
    // after two own matches it answers -9 with an empty code.
    if (chosen.isEmpty()) return result;
    codArt = chosen;
    return 0;
}

std::optional<ContributionService> ReadContributionService(db::Connection& c) {
    // The ordering makes the choice repeatable when several items have this kind. The dialect adds
    // the row limit, as its syntax differs between databases.
    db::Recordset r = c.query(c.dialect().limit(
        QStringLiteral("SELECT CodArt, PctRicalcolo FROM Articoli WHERE TipoZaru = 2 ORDER BY CodArt"), 1));
    if (r.isEmpty()) return std::nullopt;
    return ContributionService{r.text(QStringLiteral("CodArt")), r.decimal(QStringLiteral("PctRicalcolo"))};
}

}  // namespace velmarp::documents
