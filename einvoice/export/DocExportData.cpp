#include "export/DocExportData.h"

#include <QRegularExpression>
#include <map>
#include <vector>

#include "CompanyEinvoiceData.h"
#include "FtelErrors.h"
#include "calc/AmountMath.h"
#include "calc/Currencies.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "engine/ContributionBase.h"
#include "records/NoteInstalmentsOwed.h"
#include "text/Iban.h"

namespace velmarp {

namespace {

// An article kind of the lines: 2 the welfare-fund contribution.
constexpr int kContributionLine = 2;
// The decimals of the file's amounts.
constexpr int kFileDecimals = 2;

QString Upper(const db::Recordset& rs, const char* column) { return rs.text(QString::fromLatin1(column)).toUpper(); }

// The recipient: a 6-character office code is a public administration, a
// 7-character one a private recipient code; otherwise the certified mail.
void readRecipient(const db::Recordset& h, TrasmissioneRecord& t) {
    const QString code = h.text(QStringLiteral("CodUfficioPA")).trimmed();
    const QString pec = h.text(QStringLiteral("PEC")).trimmed();
    if (code.size() == 6 || code.size() == 7) {
        t.FormatoTrasmissione = code.size() == 6 ? QStringLiteral("FPA12") : QStringLiteral("FPR12");
        t.CodiceDestinatario = code;
    } else {
        t.FormatoTrasmissione = QStringLiteral("FPR12");
        t.CodiceDestinatario = QStringLiteral("0000000");
        t.PECDestinatario = pec;
    }
}

QString TipoDocumento(const QString& categoria) {
    if (categoria == QLatin1String("NC")) return QStringLiteral("TD04");
    if (categoria == QLatin1String("PA")) return QStringLiteral("TD06");
    return QStringLiteral("TD01");
}

QString ModalitaPagamento(const QString& tipoPag) {
    const QString t = tipoPag.trimmed().toUpper();
    if (t == QLatin1String("CO")) return QStringLiteral("MP01");
    if (t == QLatin1String("RI")) return QStringLiteral("MP09");
    if (t == QLatin1String("RB")) return QStringLiteral("MP12");
    return QStringLiteral("MP05");
}

struct Header {
    long long id = 0;
    QString codVal;
    Decimal8 cambio;
    Money totale;
    Money totRitCompany;
    QString codPag;
    long long instalments = 0;  // of the payment terms
    bool vatInclusive = false;  // the rows' prices include VAT
};

void readClient(const db::Recordset& h, DocRecord& d) {
    d.AnagRagSoc = Upper(h, "cmclragsoc");
    d.AnagPF = h.boolean(QStringLiteral("cmclpersfis"));
    d.AnagNome = h.text(QStringLiteral("PFNome"));
    d.AnagCognome = h.text(QStringLiteral("PFCognome"));
    d.AnagCodNaz = h.text(QStringLiteral("cmclcodnaz"));
    d.AnagPIVA = h.text(QStringLiteral("cmclpiva"));
    d.AnagCF = h.text(QStringLiteral("cmclcfiscale"));
    d.AnagCap = ExportedCap(h.text(QStringLiteral("cmclcap")));
    d.AnagInd = Upper(h, "cmclindirizzo");
    d.AnagLoc = Upper(h, "cmclcitta");
    d.AnagPrv = Upper(h, "cmclcodprov");
}

std::optional<Header> readHeader(db::Connection& c, int esercizio, long long numero, FtelDataSets& sets) {
    const db::Recordset h = c.query(
        QStringLiteral("SELECT h.ID, h.CodPag, h.SerieDoc, h.NumDoc, h.DataDoc, h.Note, h.CodVal, h.Cambio, h.Totale, "
                       "h.c_TotRit, h.flgIVAIncl, d.Categoria, m.Descrizione AS DesCausale, k.cmclragsoc, k.cmclindirizzo, "
                       "k.cmclcap, k.cmclcitta, k.cmclcodprov, k.cmclcodnaz, k.cmclpiva, k.cmclcfiscale, "
                       "k.CodUfficioPA, k.PEC, k.cmclpersfis, k.PFCognome, k.PFNome, p.Lng1 AS Rate "
                       "FROM (((MovMagTestata h INNER JOIN TipiDoc d ON h.TipoDoc = d.Codice) "
                       "LEFT JOIN TabCauMagaz m ON h.Causale = m.Codice) "
                       "INNER JOIN TbClient k ON h.Contropartita = k.cmclcodcli) "
                       "LEFT JOIN Tabelle p ON p.Cat = 'CP' AND p.Cod = h.CodPag "
                       "WHERE h.Esercizio = ? AND h.Numero = ?"),
        {Value(esercizio), Value(numero)});
    if (h.isEmpty()) return std::nullopt;
    Header header;
    header.id = h.integer(QStringLiteral("ID"));
    header.codVal = h.text(QStringLiteral("CodVal"));
    header.cambio = h.decimal(QStringLiteral("Cambio"));
    header.totale = h.money(QStringLiteral("Totale"));
    header.totRitCompany = h.money(QStringLiteral("c_TotRit"));
    header.codPag = h.text(QStringLiteral("CodPag"));
    header.instalments = h.integer(QStringLiteral("Rate"));
    header.vatInclusive = h.boolean(QStringLiteral("flgIVAIncl"));

    sets.TRASMISSIONE.ProgInvio = QString::number(header.id);
    readRecipient(h, sets.TRASMISSIONE);

    DocRecord& d = sets.DOC;
    d.TipoDoc = TipoDocumento(h.text(QStringLiteral("Categoria")));
    const QString serie = h.text(QStringLiteral("SerieDoc"));
    d.NumDoc = QString::number(h.integer(QStringLiteral("NumDoc")));
    if (!serie.isEmpty()) d.NumDoc += QLatin1Char('/') + serie;
    d.DtDoc = h.dateTime(QStringLiteral("DataDoc")).date();
    d.CodVal = header.codVal;
    const QString note = h.text(QStringLiteral("Note"));
    d.Causale = note.isEmpty() ? Upper(h, "DesCausale") : note;
    readClient(h, d);
    d.totDoc = header.totale;
    return header;
}

// The rate of the document's currency: the stored one, else the table's.
Decimal8 RateOf(const documents::DocumentContext& context, const Header& h) {
    if (!h.cambio.isZero()) return h.cambio;
    const std::optional<Decimal8> rate = documents::ReadExchangeRate(context, h.codVal);
    return rate && !rate->isZero() ? *rate : Decimal8::fromInt(1);
}

void readWithholding(const documents::DocumentContext& context, int esercizio, long long numero, const Header& h,
                     DocRecord& d) {
    if (h.totRitCompany.isZero()) return;
    db::Connection& c = context.connection;
    const db::Recordset line = c.query(
        c.dialect().limit(QStringLiteral("SELECT CodRit, AliqRit FROM MovimentiMagazzino WHERE Esercizio = ? AND "
                                         "Numero = ? AND COALESCE(CodRit, '') <> '' ORDER BY NumRiga"),
                          1),
        {Value(esercizio), Value(numero)});
    if (line.isEmpty()) return;
    const QString codRit = line.text(QStringLiteral("CodRit"));
    d.RitTipo = QStringLiteral("RT01");
    d.RitTot = documents::AmountInDocumentCurrency(context, h.totRitCompany, h.codVal, RateOf(context, h));
    d.RitAliq = line.decimal(QStringLiteral("AliqRit"));
    const db::Recordset ri =
        c.query(QStringLiteral("SELECT X1 FROM Tabelle WHERE Cat = 'RI' AND Cod = ?"), {Value(codRit)});
    d.RitCausale = ri.isEmpty() ? QString() : ri.text(QStringLiteral("X1")).trimmed();
    if (d.RitCausale.isEmpty()) d.RitCausale = QStringLiteral("A");
}

// The nature of each VAT code a document names, read once per code.
class VatNatures {
public:
    explicit VatNatures(db::Connection& c) : c_(c) {}
    QString of(const QString& codIva) {
        auto it = natures_.find(codIva);
        if (it == natures_.end()) it = natures_.emplace(codIva, NaturaIVA(c_, codIva)).first;
        return it->second;
    }

private:
    db::Connection& c_;
    std::map<QString, QString> natures_;
};

// The lines and the contribution block. A line is a fee, a contribution or
// another kind as its row was billed (the service card's kind only for a row
// that records none), so a card changed since does not change an invoice
// already issued. The file's prices are net of VAT: a
// VAT-inclusive price and amount off the price lose their VAT, and the line's
// total is its taxable in the file's two decimals, as the editor made it, so
// that price times quantity less every discount of the row gives the total. A
// line or the contribution is subject to withholding only when the document
// carries withholding, which the file then writes with it.
// The contribution lines that bill something go to the contribution block,
// added up, when the document has other lines and they share the first one's
// fund rate, VAT rate, nature and withholding; a contribution line unlike the
// first, or on a document that has nothing else (an invoice made at a
// collection that covered only the contribution), is written as a line of its
// own, so that every amount billed reaches the file and the file always has a
// line. The block's base is what its contributions were worked out on, as the
// editor computes it (ContributionBaseAbove): each fee row once, for the
// contribution row below it of its own fee note, a deduction of what was
// billed before included.
void readLines(db::Connection& c, int esercizio, long long numero, const QString& tipoCassa, bool vatInclusive,
               VatNatures& natures, FtelDataSets& sets) {
    db::Recordset rows = c.query(
        QStringLiteral("SELECT r.NumRiga, r.Descrizione, r.Quantita, r.UM, r.Costounitario, r.sc1, r.sc2, r.sc3, "
                       "r.scExtra, r.scVal, r.scInc1, r.scInc2, r.TotImp, r.Aliquota, r.CodIVA, r.CodRit, "
                       "r.RifEsercizio, r.RifNumero, COALESCE(r.TipoZaru, a.TipoZaru) AS TipoZaru, a.PctRicalcolo "
                       "FROM MovimentiMagazzino r LEFT JOIN Articoli a ON a.CodArt = r.Articolo "
                       "WHERE r.Esercizio = ? AND r.Numero = ? ORDER BY r.OrdRiga, r.NumRiga"),
        {Value(esercizio), Value(numero)});
    DocRecord& d = sets.DOC;
    const bool documentWithholds = !d.RitTot.isZero();
    struct Line {
        DocRigaRecord record;
        bool contribution = false;
        Decimal8 fundRate;  // the contribution's percentage, from its service
        Money fundBase;     // what the contribution was worked out on
    };
    std::vector<Line> lines;
    std::vector<documents::BaseRow> baseRows;  // every row so far, for a contribution's base
    bool anyOther = false;
    for (; !rows.eof(); rows.moveNext()) {
        const int kind = static_cast<int>(rows.integer(QStringLiteral("TipoZaru")));
        const Decimal8 rate = rows.decimal(QStringLiteral("Aliquota"));
        Line line;
        line.contribution = kind == kContributionLine;
        baseRows.push_back({kind, rows.money(QStringLiteral("TotImp")),
                            {int(rows.integer(QStringLiteral("RifEsercizio"))), rows.integer(QStringLiteral("RifNumero"))}});
        if (line.contribution) line.fundBase = documents::ContributionBaseAbove(baseRows, baseRows.size() - 1);
        DocRigaRecord& r = line.record;
        r.Imponibile = rows.money(QStringLiteral("TotImp")).rounded(kFileDecimals, Rounding::HalfUp);
        // A contribution line that bills nothing has no place in the file.
        if (line.contribution && r.Imponibile.isZero()) continue;
        anyOther = anyOther || !line.contribution;
        line.fundRate = rows.decimal(QStringLiteral("PctRicalcolo"));
        r.NrRig = static_cast<int>(rows.integer(QStringLiteral("NumRiga")));
        r.Descrizione = rows.text(QStringLiteral("Descrizione")).left(1000);
        r.Qta = rows.decimal(QStringLiteral("Quantita"));
        r.UM = Upper(rows, "UM");
        r.Prz = rows.decimal(QStringLiteral("Costounitario"));
        r.sc1 = rows.decimal(QStringLiteral("sc1"));
        r.sc2 = rows.decimal(QStringLiteral("sc2"));
        r.sc3 = rows.decimal(QStringLiteral("sc3"));
        r.scExtra = rows.decimal(QStringLiteral("scExtra"));
        r.scVal = rows.decimal(QStringLiteral("scVal"));
        if (vatInclusive) {
            r.Prz = documents::PriceNetOfVat(r.Prz, rate);
            r.scVal = documents::PriceNetOfVat(r.scVal, rate);
        }
        r.scInc1 = rows.decimal(QStringLiteral("scInc1"));
        r.scInc2 = rows.decimal(QStringLiteral("scInc2"));
        r.AliqIVA = rate;
        r.SoggRitenuta = documentWithholds && !rows.text(QStringLiteral("CodRit")).isEmpty();
        if (rate.isZero()) r.Natura = natures.of(rows.text(QStringLiteral("CodIVA")));
        lines.push_back(std::move(line));
    }
    bool fund = false;
    for (Line& line : lines) {
        const DocRigaRecord& r = line.record;
        if (line.contribution && anyOther) {
            if (!fund) {
                fund = true;
                d.CassaTipo = tipoCassa;
                d.CassaAliq = line.fundRate;
                d.CassaImporto = r.Imponibile;
                d.CassaImponibile = line.fundBase;
                d.CassaAliqIVA = r.AliqIVA;
                d.CassaSoggRitenuta = r.SoggRitenuta;
                d.CassaNatura = r.Natura;
                continue;
            }
            if (line.fundRate == d.CassaAliq && r.AliqIVA == d.CassaAliqIVA && r.Natura == d.CassaNatura &&
                r.SoggRitenuta == d.CassaSoggRitenuta) {
                d.CassaImporto += r.Imponibile;
                d.CassaImponibile += line.fundBase;
                continue;
            }
        }
        sets.DOCRIGHE.push_back(std::move(line.record));
    }
}

void readVatSummary(db::Connection& c, long long id, VatNatures& natures, FtelDataSets& sets) {
    db::Recordset rows = c.query(
        QStringLiteral("SELECT x.Codice, x.sng1, x.dbl1, x.dbl2, i.Descrizione FROM MovMagExt x "
                       "LEFT JOIN TabIVA i ON i.Codice_IVA = x.Codice WHERE x.IDRec = ? AND x.Tipo = 'IVA' "
                       "ORDER BY x.Codice"),
        {Value(id)});
    for (; !rows.eof(); rows.moveNext()) {
        DocIvaRecord v;
        v.AliqIVA = rows.decimal(QStringLiteral("sng1"));
        if (v.AliqIVA.isZero()) {
            v.Natura = natures.of(rows.text(QStringLiteral("Codice")));
            v.DesIVA = rows.text(QStringLiteral("Descrizione"));
        }
        v.Imponibile = rows.money(QStringLiteral("dbl1"));
        v.Imposta = rows.money(QStringLiteral("dbl2"));
        if (!v.Imposta.isZero()) v.Esigibilita = QStringLiteral("I");
        sets.DOCIVA.push_back(std::move(v));
    }
}

// The IBAN of an account the client pays into: none when the record names no
// account; a refusal, naming whose account it is, when it names one that does
// not make a valid IBAN, so that no file carries a wrong account.
QString PayeeIban(const IbanParts& parts, const QString& whose) {
    if (!NamesAnAccount(parts)) return QString();
    const QString iban = ComposeIban(parts);
    if (iban.isEmpty())
        throw FatturaRefused(QStringLiteral("Fattura elettronica non generata: le coordinate %1 non formano un IBAN "
                                            "valido (IBAN, CIN, ABI, CAB e conto corrente). Correggerle e ripetere "
                                            "l'esportazione.")
                                 .arg(whose));
    return iban;
}

// ABI and CAB codes as the file takes them: five digits, else none.
QString BankCodeOrNone(const QString& code) {
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    const QString trimmed = code.trimmed();
    return fiveDigits.match(trimmed).hasMatch() ? trimmed : QString();
}

// The columns of an instalment read from the schedule (_Scad_View aliased
// `s`, with the bank it names, TabBanch aliased `b`).
const char* const kInstalmentColumns =
    "s.Rata, s.TipoPag, s.dtIni, s.DtScad, s.ImportoValuta, b.IBAN, b.CIN, b.Codice_ABI, b.Codice_CAB, b.CC, "
    "b.Codice_Banca, b.Descrizione_Banca, b.BancaPropria FROM _Scad_View s LEFT JOIN TabBanch b ON b.Codice_Banca = "
    "s.bancaappoggio";

// An instalment of `amount`, in the document's currency. One paid into one
// of the company's own banks carries that bank's IBAN, one without a bank
// the company's; a client's bank (where a Ri.Ba. is drawn) is named by its
// ABI and CAB codes, never as an IBAN.
DocScadRecord instalment(const db::Recordset& rows, const ExportCompany& company, Money amount) {
    DocScadRecord p;
    p.NrRig = static_cast<int>(rows.integer(QStringLiteral("Rata")));
    p.TipoPag = ModalitaPagamento(rows.text(QStringLiteral("TipoPag")));
    p.dtIni = rows.dateTime(QStringLiteral("dtIni")).date();
    p.dtscad = rows.dateTime(QStringLiteral("DtScad")).date();
    p.scad = amount;
    const QString bank = rows.text(QStringLiteral("Codice_Banca"));
    if (rows.value(QStringLiteral("Codice_Banca")).isNull()) {
        p.iban = PayeeIban(company.account,
                           QStringLiteral("bancarie dell'azienda (banca %1, anagrafica Azienda)").arg(company.bankCode));
    } else if (rows.boolean(QStringLiteral("BancaPropria"))) {
        p.iban = PayeeIban({rows.text(QStringLiteral("IBAN")), rows.text(QStringLiteral("CIN")),
                            rows.text(QStringLiteral("Codice_ABI")), rows.text(QStringLiteral("Codice_CAB")),
                            rows.text(QStringLiteral("CC"))},
                           QStringLiteral("della banca %1 - %2").arg(bank, rows.text(QStringLiteral("Descrizione_Banca"))));
    } else {
        p.abi = BankCodeOrNone(rows.text(QStringLiteral("Codice_ABI")));
        p.cab = BankCodeOrNone(rows.text(QStringLiteral("Codice_CAB")));
    }
    return p;
}

// A document whose money the due dates of the fee notes it bills ask states
// the notes' instalments it is still owed, with what it is owed of each.
void readInstalmentsOwedThroughNotes(const documents::DocumentContext& context, int esercizio, long long numero,
                                     const ExportCompany& company, FtelDataSets& sets) {
    const std::optional<std::vector<documents::OwedInstalment>> owed =
        documents::InstalmentsOwedThroughNotes(context, esercizio, numero);
    if (!owed) return;
    int number = 0;
    for (const documents::OwedInstalment& i : *owed) {
        const db::Recordset rows = context.connection.query(
            QStringLiteral("SELECT %1 WHERE s.IDRata = ?").arg(QLatin1String(kInstalmentColumns)), {Value(i.idRata)});
        if (rows.isEmpty()) continue;
        DocScadRecord p = instalment(rows, company, i.amount);
        p.NrRig = ++number;
        sets.DOCSCAD.push_back(std::move(p));
    }
}

// The instalments in the document's currency; a credit note's are stored
// with the sign turned and are written positive, like its lines and totals.
// The year is compared as an expression ("+") so that SQLite finds the
// schedule by the document's index and its rows by their key, instead of
// walking every instalment of the year.
void readInstalments(const documents::DocumentContext& context, int esercizio, long long numero,
                     const ExportCompany& company, FtelDataSets& sets) {
    db::Recordset rows = context.connection.query(
        QStringLiteral("SELECT %1 WHERE s.docnumreg = ? AND +s.docesercizio = ? ORDER BY s.Rata, s.IDRata")
            .arg(QLatin1String(kInstalmentColumns)),
        {Value(numero), Value(esercizio)});
    const bool creditNote = sets.DOC.TipoDoc == QLatin1String("TD04");
    for (; !rows.eof(); rows.moveNext()) {
        const Money amount = rows.money(QStringLiteral("ImportoValuta"));
        sets.DOCSCAD.push_back(instalment(rows, company, creditNote ? amount.abs() : amount));
    }
    if (sets.DOCSCAD.empty()) readInstalmentsOwedThroughNotes(context, esercizio, numero, company, sets);
}

}  // namespace

ExportCompany ReadExportCompany(db::Connection& c) {
    // The record keeps the IBAN's first characters only: the whole one is
    // made of the bank details, read with it.
    const db::Recordset a = c.query(QStringLiteral(
        "SELECT a.CodNaz, a.CF, a.PIVA, a.RagSoc, a.RLNome, a.RLCognome, a.RegimeFiscale, a.Ind, a.Cap, a.Loc, a.Prv, "
        "a.PrvREA, a.NumREA, a.CapSociale, a.SocioUnico, a.InLiquidazione, a.Tel1, a.Fax, a.Email, a.TipoCassa, "
        "d.CodBanca, d.IBAN AS BancaIBAN, d.CIN, d.ContoCorrente, b.Codice_ABI, b.Codice_CAB "
        "FROM _sp_Azienda a LEFT JOIN (Ditta d LEFT JOIN TabBanch b ON b.Codice_Banca = d.CodBanca) ON 1 = 1"));
    ExportCompany company;
    if (a.isEmpty()) return company;
    company.found = true;
    AziendaRecord& z = company.azienda;
    z.CodNaz = a.text(QStringLiteral("CodNaz"));
    z.PIVA = a.text(QStringLiteral("PIVA"));
    z.CF = a.text(QStringLiteral("CF"));
    z.Denominazione = Upper(a, "RagSoc");
    z.Nome = Upper(a, "RLNome");
    z.Cognome = Upper(a, "RLCognome");
    z.RegimeFiscale = a.text(QStringLiteral("RegimeFiscale"));
    z.Ind = Upper(a, "Ind");
    z.Cap = a.text(QStringLiteral("Cap"));
    z.Loc = Upper(a, "Loc");
    z.Prv = Upper(a, "Prv");
    z.REAPrv = a.text(QStringLiteral("PrvREA"));
    z.REANum = a.text(QStringLiteral("NumREA"));
    z.CapSociale = a.money(QStringLiteral("CapSociale"));
    if (!a.value(QStringLiteral("SocioUnico")).isNull()) z.SocioUnico = a.boolean(QStringLiteral("SocioUnico"));
    if (!a.value(QStringLiteral("InLiquidazione")).isNull())
        z.InLiquidazione = a.boolean(QStringLiteral("InLiquidazione"));
    z.Tel = a.text(QStringLiteral("Tel1")).left(12);
    z.Fax = a.text(QStringLiteral("Fax")).left(12);
    z.EMail = a.text(QStringLiteral("Email"));
    company.tipoCassa = a.text(QStringLiteral("TipoCassa"));
    company.bankCode = a.text(QStringLiteral("CodBanca"));
    company.account = {a.text(QStringLiteral("BancaIBAN")), a.text(QStringLiteral("CIN")),
                       a.text(QStringLiteral("Codice_ABI")), a.text(QStringLiteral("Codice_CAB")),
                       a.text(QStringLiteral("ContoCorrente"))};
    return company;
}

QString InstalmentPayeeText(db::Connection& c, long long idRata) {
    const db::Recordset rows =
        c.query(QStringLiteral("SELECT %1 WHERE s.IDRata = ?").arg(QLatin1String(kInstalmentColumns)), {Value(idRata)});
    if (rows.isEmpty()) return QString();
    try {
        const DocScadRecord p = instalment(rows, ReadExportCompany(c), Money());
        if (!p.iban.isEmpty()) return QStringLiteral("IBAN ") + p.iban;
        if (!p.abi.isEmpty() || !p.cab.isEmpty())
            return QStringLiteral("ABI %1 CAB %2").arg(p.abi, p.cab).simplified();
    } catch (const FatturaRefused&) {
        // An account that makes no valid IBAN is named nowhere: the export refuses it.
    }
    return QString();
}

PrecheckAzienda PrecheckAziendaOf(const ExportCompany& company) {
    const AziendaRecord& z = company.azienda;
    return {z.CodNaz, z.CF, z.PIVA, z.REANum, z.REAPrv, z.EMail, z.RegimeFiscale, z.Cap};
}

std::optional<FtelDataSets> ReadDocExportData(const documents::DocumentContext& context, int esercizio,
                                              long long numero) {
    return ReadDocExportData(context, ReadExportCompany(context.connection), esercizio, numero);
}

std::optional<FtelDataSets> ReadDocExportData(const documents::DocumentContext& context, const ExportCompany& company,
                                              int esercizio, long long numero) {
    db::Connection& c = context.connection;
    FtelDataSets sets;
    if (company.found) {
        sets.AZIENDA = company.azienda;
        TrasmissioneRecord& t = sets.TRASMISSIONE;
        t.CodNaz = company.azienda.CodNaz;
        t.CF = company.azienda.CF;
        t.Tel = company.azienda.Tel;
        t.EMail = company.azienda.EMail;
    }
    const std::optional<Header> header = readHeader(c, esercizio, numero, sets);
    if (!header) return std::nullopt;
    sets.DOC.CodPag = header->instalments > 1 ? QStringLiteral("TP01") : QStringLiteral("TP02");

    readWithholding(context, esercizio, numero, *header, sets.DOC);
    VatNatures natures(c);
    readLines(c, esercizio, numero, company.tipoCassa, header->vatInclusive, natures, sets);
    readVatSummary(c, header->id, natures, sets);
    readInstalments(context, esercizio, numero, company, sets);
    return sets;
}

}  // namespace velmarp
