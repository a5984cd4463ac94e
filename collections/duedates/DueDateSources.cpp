/*
 * Reads the inputs of a due-date schedule from the database into one ScadenzeSource, whether they
 * come from a stored document or from an accounting registration. DocumentSource copies the
 * document's header and takes the withholding off. RegistrationSource has two ways to the amounts,
 * the account lines for an advance received and the VAT rows for the rest, and then completes
 * currency, agent, bank and party. Both settle the exchange rate before returning, since the
 * company-currency amounts are multiplied by it.
 */
#include "duedates/DueDateSources.h"

#include "accounting/CausaleContabile.h"
#include "calc/Currencies.h"
#include "core/AppError.h"
#include "db/Connection.h"
#include "duedates/InstalmentSchedule.h"
#include "records/ScheduleLabel.h"

namespace velmarp::collections {

namespace {

// VB's "invalid procedure call or argument": the source cannot give amounts.
constexpr long ErrInvalidArgument = 5;

// A stored rate of zero is treated like a missing one, because it would turn the company-currency
// amounts into zero. Only the default currency may then fall back to 1; another currency stops the
// generation.
Decimal8 ExchangeRate(const documents::DocumentContext& context, const QString& codVal) {
    if (std::optional<Decimal8> rate = documents::ReadExchangeRate(context, codVal); rate && !rate->isZero())
        return *rate;
    if (codVal.compare(context.defaultCurrency, Qt::CaseInsensitive) == 0) return Decimal8::fromInt(1);
    throw AppError(ErrInvalidArgument,
                   QStringLiteral("Impossibile recuperare correttamente le informazioni sulla valuta %1! Le scadenze "
                                  "non sono state generate.")
                       .arg(codVal));
}

QString ClientControlAccount(db::Connection& c) {
    // Takes the first company by code when Ditta holds several rows, and answers an empty string
    // when it holds none.
    db::Recordset rs =
        c.query(c.dialect().limit(QStringLiteral("SELECT DtContoClienti FROM Ditta ORDER BY DtCodice_Ditta"), 1));
    return rs.isEmpty() ? QString() : rs.text("DtContoClienti");
}

// Kind 15, an advance received: the client credited on the client control account.
void AdvanceFromClient(const documents::DocumentContext& context, int esercizio, long long numRegCont,
                       ScadenzeSource& s) {
    db::Connection& c = context.connection;
    // Summed here: the money columns keep their type only when read as columns.
    db::Recordset lines =
        c.query(QStringLiteral("SELECT dtcContoDare, dtcImporto FROM MovCoDetConti "
                               "WHERE DTCEser = ? AND dtcidconti = ? AND dtcContoAvere = ? AND dtcsegno = 'A' "
                               "ORDER BY dtcContoDare, DTCProg"),
                {Value(esercizio), Value(numRegCont), Value(ClientControlAccount(c))});
    // Without matching lines the source keeps its empty party and zero amounts; RegistrationSource
    // then fills the party from the registration's header.
    if (lines.isEmpty()) return;
    lines.moveFirst();
    s.Tipo = QStringLiteral("C");
    s.CodAnag = lines.text("dtcContoDare");
    // The query sorts by dtcContoDare, so one client's lines are adjacent and the loop can stop at
    // the first other code. With lines A 100, A 50, B 30 the advance is 150 for client A, and B is
    // left out.
    for (; !lines.eof() && lines.text("dtcContoDare") == s.CodAnag; lines.moveNext())
        s.Imponibile += lines.money("dtcImporto");
    s.Totale = s.Imponibile;
    s.Imposta = Money();
    db::Recordset client =
        c.query(QStringLiteral("SELECT cmclcocopa, cmclcoval FROM TbClient WHERE cmclcodcli = ?"), {Value(s.CodAnag)});
    // Terms and currency come from the client's record. If there is none, CodVal stays empty and
    // the caller puts in the default currency.
    if (!client.isEmpty()) {
        s.CodPag = client.text("cmclcocopa");
        s.CodVal = client.text("cmclcoval");
    }
}

}  // namespace

std::optional<ScadenzeSource> DocumentSource(const documents::DocumentContext& context, int esercizio,
                                             long long numRegMag) {
    db::Recordset h = context.connection.query(
        QStringLiteral(
            "SELECT h.CodPag, h.PianoPag, h.DataDoc, h.Imponibile, h.Imposta, h.Totale, h.CodVal, h.Cambio, "
            "h.CodAgente, h.CodBanca, h.c_TotRit, h.TipoControparte, h.Contropartita, h.CauCont, h.SerieDoc, "
            "h.NumDoc, t.Descrizione AS DesTipo FROM MovMagTestata h LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc "
            "WHERE h.Esercizio = ? AND h.Numero = ?"),
        {Value(esercizio), Value(numRegMag)});
    if (h.isEmpty()) return std::nullopt;
    ScadenzeSource s;
    s.CodPag = h.text("CodPag");
    s.PianoPag = h.integer("PianoPag");
    s.DataIni = h.dateTime("DataDoc").date();
    s.Imponibile = h.money("Imponibile");
    s.Imposta = h.money("Imposta");
    s.Totale = h.money("Totale");
    s.CodVal = h.text("CodVal");
    s.Cambio = h.decimal("Cambio");
    // Must come before the withholding is converted, which needs a usable rate.
    if (s.Cambio.isZero()) s.Cambio = ExchangeRate(context, s.CodVal);
    s.CodAgente = h.text("CodAgente");
    s.CodBanca = h.text("CodBanca");
    // The withholding is kept in company currency, hence the conversion. It comes off the taxable
    // amount and the total but not the tax, so the two sides still agree: 1000 + 220 = 1220 with
    // 200 withheld becomes 800 + 220 = 1020.
    if (const Money withholding = h.money("c_TotRit"); !withholding.isZero()) {
        const Money inDocumentCurrency = documents::AmountInDocumentCurrency(context, withholding, s.CodVal, s.Cambio);
        s.Imponibile -= inDocumentCurrency;
        s.Totale -= inDocumentCurrency;
    }
    s.Tipo = h.text("TipoControparte");
    s.CodAnag = h.text("Contropartita");
    s.Causale = h.text("CauCont");
    s.SerieDoc = h.text("SerieDoc");
    s.NumDoc = h.integer("NumDoc");
    s.DataDoc = s.DataIni;
    s.Documento = documents::ScheduleDocumentText(h.text("DesTipo"), s.NumDoc, s.SerieDoc, s.DataDoc);
    return s;
}

std::optional<ScadenzeSource> RegistrationSource(const documents::DocumentContext& context, int esercizio,
                                                 long long numRegCont, long long numRegMag) {
    db::Connection& c = context.connection;
    db::Recordset h = c.query(
        QStringLiteral("SELECT MCData, MCCausale, MCTipCliFor, MCCodCliFor, MCSerDocum, MCNumDocum, MCDatDocum, "
                       "MCCodPagam, MCImporto, MCCodValuta FROM MovCoTestata WHERE MCDEsercizio = ? AND MCNumero = ?"),
        {Value(esercizio), Value(numRegCont)});
    if (h.isEmpty()) return std::nullopt;
    ScadenzeSource s;
    s.Causale = h.text("MCCausale");
    // An advance is dated from the registration (MCData) and takes its amount from the account
    // lines. Other kinds are dated from the document (MCDatDocum) and sum their VAT rows.
    if (GetCausaleContabile(context, s.Causale).Tipo == KindReceivedAdvance) {
        AdvanceFromClient(context, esercizio, numRegCont, s);
        s.DataIni = h.dateTime("MCData").date();
    } else {
        db::Recordset vat = c.query(
            QStringLiteral("SELECT dtiimponibile, dtiimposta FROM MovCoDetIva WHERE DTIEser = ? AND dticidiva = ?"),
            {Value(esercizio), Value(numRegCont)});
        for (vat.moveFirst(); !vat.eof(); vat.moveNext()) {
            s.Imponibile += vat.money("dtiimponibile");
            s.Imposta += vat.money("dtiimposta");
        }
        s.CodPag = h.text("MCCodPagam");
        s.DataIni = h.dateTime("MCDatDocum").date();
        // The total comes from the header, not from the VAT rows. A registration without such rows
        // has a zero taxable amount, and CalcolaRate then schedules this total instead.
        s.Totale = h.money("MCImporto");
        s.CodVal = h.text("MCCodValuta");
    }
    // The currency has to be filled in first, as the exchange rate is looked up by it.
    if (s.CodVal.isEmpty()) s.CodVal = context.defaultCurrency;
    s.Cambio = ExchangeRate(context, s.CodVal);

    const QString partyType = h.text("MCTipCliFor").toUpper();
    const QString partyCode = h.text("MCCodCliFor");
    // A linked document decides agent, bank and plan, even when they are empty there. The party's
    // defaults serve only registrations without a document: agent and bank for a client, bank
    // alone for a supplier.
    if (numRegMag != 0) {
        db::Recordset d =
            c.query(QStringLiteral(
                        "SELECT CodAgente, CodBanca, PianoPag FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                    {Value(esercizio), Value(numRegMag)});
        if (!d.isEmpty()) {
            s.CodAgente = d.text("CodAgente");
            s.CodBanca = d.text("CodBanca");
            s.PianoPag = d.integer("PianoPag");
        }
    } else if (partyType == QStringLiteral("C")) {
        db::Recordset client =
            c.query(QStringLiteral("SELECT cmclcoagent FROM TbClient WHERE cmclcodcli = ?"), {Value(partyCode)});
        if (!client.isEmpty()) s.CodAgente = client.text("cmclcoagent");
        s.CodBanca = GetBancaPredefinita(context, partyType, partyCode);
    } else if (partyType == QStringLiteral("F")) {
        s.CodBanca = GetBancaPredefinita(context, partyType, partyCode);
    }
    // Only an advance may have set the party already, from its account lines, and that one is
    // kept. The type is copied as stored, because the upper-case form served only the comparisons
    // above.
    if (s.Tipo.isEmpty() || s.CodAnag.isEmpty()) {
        s.Tipo = h.text("MCTipCliFor");
        s.CodAnag = partyCode;
    }
    s.SerieDoc = h.text("MCSerDocum");
    s.NumDoc = h.integer("MCNumDocum");
    s.DataDoc = h.dateTime("MCDatDocum").date();
    return s;
}

}  // namespace velmarp::collections
