/*
 * Loads the records that tell the document code how a document type and a stock causal behave. A
 * type is put together by readType from its TipiDoc row, its reports and its extension row, with
 * RecuperoParametriTipoDocumento offering a retry around it; the methods of TipoDocInfo then
 * answer from the loaded fields without further queries. A causal is read without catching errors,
 * so they reach the transaction of whoever asked.
 */
#include "types/DocumentType.h"

#include "core/AppError.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"

namespace velmarp::documents {

namespace {

// The numeric value of a text as the type rows hold it ("", "0", "1"): 0 when not a number.
long long numericValue(const QString& text) {
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

TipoDocInfo readType(db::Connection& c, const QString& codice) {
    TipoDocInfo info;
    db::Recordset t = c.query(QStringLiteral("SELECT * FROM TipiDoc WHERE Codice = ?"), {Value(codice)});
    if (t.isEmpty()) return info;
    auto text = [&](const char* name) { return t.text(QString::fromLatin1(name)); };
    auto flag = [&](const char* name) { return t.boolean(QString::fromLatin1(name)); };
    info.Codice = text("Codice");
    info.Descrizione = text("Descrizione");
    info.Categoria = text("Categoria");
    info.CodCauMag = text("CodCauMag");
    info.CodDep = text("CodDep");
    info.DocSerie = text("DocSerie");
    info.FlgMovCont = flag("FlgMovCont");
    // The accounting fields are read only for types posted to accounting, so values left in the
    // row of another type do not get through.
    if (info.FlgMovCont) {
        info.CodCauCont = text("CodCauCont");
        info.Protocollo = text("Protocollo");
        info.Serie = text("Serie");
    }
    info.GestioneRit = flag("GestioneRit");
    info.GestioneCPA = flag("GestioneCPA");
    info.CauAmmesse = NormaliseCausalList(text("CauAmmesse"));
    info.FlgNewDoc = flag("FlgNewDoc");
    info.NewDocTipo = text("NewDocTipo");
    info.NewDocCau = text("NewDocCau");
    info.NewDocSerie = text("NewDocSerie");
    info.NewDocDes = text("NewDocDes");
    info.RichiediEvasione = flag("RichiediEvasione");
    info.TipoDocNum = text("TipoDocNum");
    info.FlgScadenze = flag("FlgScadenze");
    info.FlgImballi = flag("FlgImballi");
    info.FlgUM2 = flag("FlgUM2");
    // The date check is on for a type without an extension row; only the row read below can turn
    // it off. The empty record of an unknown type keeps it false.
    info.FlgControlloDate = true;

    // A type can borrow the reports of another by naming it in TipoDocRep; when that is blank it
    // uses its own.
    const QString reportType = text("TipoDocRep").isEmpty() ? info.Codice : text("TipoDocRep");
    info.Reports = reports::ReadTypeReports(c, reportType, QStringLiteral("<non definito>"));

    db::Recordset d = c.query(
        QStringLiteral("SELECT flg1, str1a, Flags FROM TipiDocExt WHERE Codice = ? AND Tipo = 'DOC' AND CodSub = '1'"),
        {Value(info.Codice)});
    if (!d.isEmpty()) {
        info.FlgTrasporto = d.boolean(QStringLiteral("flg1"));
        // The stored value is inverted: "1" turns the date check off, while blank, "0" or a text
        // that is not a number leaves it on.
        info.FlgControlloDate = numericValue(d.text(QStringLiteral("str1a"))) == 0;
        info.DocFlags = int(d.integer(QStringLiteral("Flags")));
    }
    return info;
}

}  // namespace

// Puts a bar on both sides of each code, the form allowsCausal searches. "A|B" becomes "|A|B" and
// then "|A|B|". An empty list becomes "|", gets a second bar because a single one cannot both open
// and close, and is cut back to "|" at the end.
QString NormaliseCausalList(const QString& list) {
    QString s = list;
    if (!s.startsWith(QLatin1Char('|'))) s.prepend(QLatin1Char('|'));
    if (s.size() == 1 || !s.endsWith(QLatin1Char('|'))) s.append(QLatin1Char('|'));
    return s == QStringLiteral("||") ? QStringLiteral("|") : s;
}

// The bars around the code prevent partial matches: "A" is not found in "|AB|". An empty list,
// held as "|", allows no causal.
bool TipoDocInfo::allowsCausal(const QString& causal) const {
    return CauAmmesse.contains(QLatin1Char('|') + causal + QLatin1Char('|'), Qt::CaseInsensitive);
}

// Posting to accounting is enough by itself. "ND" is not among the named categories, so a debit
// note needs terms only when it is posted.
bool TipoDocInfo::requiresPaymentTerms() const {
    static const QStringList named{QStringLiteral("FA"), QStringLiteral("NC"), QStringLiteral("PA"), QStringLiteral("PF")};
    return FlgMovCont || named.contains(Categoria.trimmed().toUpper());
}

bool TipoDocInfo::isCreditNote() const { return Categoria.compare(QLatin1String("NC"), Qt::CaseInsensitive) == 0; }

// Not the same set as in requiresPaymentTerms: "ND" counts as issued, while a pro-forma "PF" needs
// terms but is not issued.
bool TipoDocInfo::isIssued() const {
    static const QStringList issued{QStringLiteral("FA"), QStringLiteral("NC"), QStringLiteral("ND"), QStringLiteral("PA")};
    return issued.contains(Categoria.trimmed().toUpper());
}

// Repeats the whole read for as long as the user answers retry. Giving up returns the same empty
// record as an unknown code, so exists() cannot tell the two apart. Exceptions other than AppError
// pass through.
TipoDocInfo RecuperoParametriTipoDocumento(const DocumentContext& context, const QString& codice) {
    for (;;) {
        try {
            return readType(context.connection, codice);
        } catch (const AppError& e) {
            if (MngError(e, QStringLiteral("Recupero parametri tipo documento")) != ErrAnswerRetry) return {};
        }
    }
}

CausaleMagazzino RecuperoCausaleMagazzino(const DocumentContext& context, const QString& codice) {
    CausaleMagazzino k;
    db::Recordset r =
        context.connection.query(QStringLiteral("SELECT * FROM TabCauMagaz WHERE Codice = ?"), {Value(codice)});
    if (r.isEmpty()) return k;
    auto text = [&](const char* n) { return r.text(QString::fromLatin1(n)); };
    auto num = [&](const char* n) { return int(r.integer(QString::fromLatin1(n))); };
    auto flag = [&](const char* n) { return r.boolean(QString::fromLatin1(n)); };
    k.Codice = text("Codice");
    k.Descrizione = text("Descrizione");
    k.CauLink = text("CauLink");
    k.ValoreProp = num("ValoreProp");
    k.Visualizza = num("Visualizza");
    // The default is set only for a row that was found, which leaves an empty TipoMov as the mark
    // of a missing causal.
    k.TipoMov = text("TipoMov").isEmpty() ? QStringLiteral("X") : text("TipoMov");
    k.TipoControparte = text("TipoControparte");
    k.CodLis = text("CodLis");
    // These numbers are the signs by which a movement enters each balance column; the stock ledger
    // passes them on to MoveItemBalance inside the whole record.
    k.EsistenzaQTA = num("EsistenzaQTA");
    k.EsistenzaVAL = num("EsistenzaVAL");
    k.ImpegnatoQTA = num("ImpegnatoQTA");
    k.ImpegnatoVAL = num("ImpegnatoVAL");
    k.OrdinatoQTA = num("OrdinatoQTA");
    k.OrdinatoVAL = num("OrdinatoVAL");
    k.ProgCarQTA = num("ProgCarQTA");
    k.ProgCarVAL = num("ProgCarVAL");
    k.progScaQta = num("progScaQta");
    k.progScaVal = num("progScaVal");
    k.AggDataUltAcq = flag("AggDataUltAcq");
    k.AggUltCostoAcq = flag("AggUltCostoAcq");
    k.AggDataUltVen = flag("AggDataUltVen");
    k.AggUltPrezzoVen = flag("AggUltPrezzoVen");
    k.AggGiacIniziale = flag("AggGiacIniziale");
    k.MovimentaDIBA = flag("MovimentaDIBA");
    return k;
}

}  // namespace velmarp::documents
