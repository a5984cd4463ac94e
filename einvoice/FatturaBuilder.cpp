/*
 * Writes an electronic invoice as XML from the document's data sets and returns the bytes once
 * they have passed two rounds of checks. A Builder serves one invoice: build() adds the root tag,
 * the header and the body to a single writer, and each method writes its elements in the order the
 * schema prescribes, so moving a call changes the validity of the file. Problems seen while
 * writing are refused on the spot. BuildFatturaXml then validates the finished bytes against the
 * schema and, if they pass, has their arithmetic recalculated, so what the builder writes must
 * also satisfy the tolerances in ExchangeRules.cpp.
 */
#include "FatturaBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ExchangeRules.h"
#include "FatturaSchemaValidator.h"
#include "FatturaXmlWriter.h"
#include "FtelErrors.h"
#include "XmlFormat.h"

namespace velmarp {
namespace {

// The three bytes that mark a file as UTF-8; build() puts them ahead of the XML declaration.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");
// The schema allows 200 characters in a Causale and lets the element repeat, so a longer text is
// cut into slices.
constexpr int kCausaleSlice = 200;
constexpr int kRiferimentoTestoLength = 60;
// The day a date field without a value stands for in the further line data.
const QDate kDayZero(1899, 12, 30);

QByteArray Amount(Money value) { return FormatNumeroXml(value, 2); }
// Unit prices need more than cents, or the line check would fail on large quantities: 0.3333 ×
// 1000 is 333.30, while 0.33 × 1000 would be 330.00.
QByteArray Price(Decimal8 value) { return FormatNumeroXml(value, 8); }
QByteArray Text(const char* text) { return QByteArray(text); }

class Builder {
public:
    // Source and layout are kept by reference and must outlive the builder.
    Builder(const FatturaSource& source, const FatturaLayout& layout) : s_(source), layout_(layout) {}

    QByteArray build() {
        head();
        header();
        body();
        // The root element is opened as a raw line in head(), so its closing tag is written raw as
        // well, once header() and body() have closed their own groups.
        w_.rawLine("</p:FatturaElettronica>");
        return kByteOrderMark + w_.bytes();
    }

private:
    // Rates and quantities: the schema's types have no sign.
    void unsignedNumber(const char* name, Decimal8 value, int decimals) {
        if (value.isNegative())
            w_.refuse(name, QStringLiteral("è negativo (%1), e lo schema non lo ammette")
                                .arg(QString::fromLatin1(FormatNumeroXml(value, decimals))));
        w_.value(name, FormatNumeroXml(value, decimals));
    }
    void rate(const char* name, Decimal8 value) { unsignedNumber(name, value, 2); }
    // An invalid date writes nothing, which suits optional elements. Where the element is
    // mandatory, requiredDate() refuses the missing value first.
    void date(const char* name, const QDate& value) {
        if (value.isValid()) w_.value(name, FormatDataXml(value));
    }
    void requiredDate(const char* name, const QDate& value) {
        if (!value.isValid()) w_.refuse(name, QStringLiteral("manca"));
        date(name, value);
    }

    void head() {
        const QString& version = layout_.fileVersion;
        // Accepts groups of digits separated by dots: "1.2" passes, "v1.2" and "1.2." don't. The
        // version goes into raw markup below, in the stylesheet name, the namespace and the schema
        // location, so other characters must not get that far.
        static const QRegularExpression versionForm(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
        if (!versionForm.match(version).hasMatch())
            throw FatturaRefused(QStringLiteral("Fattura elettronica non generata: la versione dello schema "
                                                "\"%1\" non è valida.")
                                     .arg(version));
        // The same value becomes the root's `versione` attribute, in raw markup, and later the
        // FormatoTrasmissione element, so the two agree.
        const QString& formato = s_.TRASMISSIONE.FormatoTrasmissione;
        if (formato != QLatin1String("FPR12") && formato != QLatin1String("FPA12"))
            throw FatturaRefused(QStringLiteral("Fattura elettronica non generata: il formato di trasmissione "
                                                "\"%1\" non è valido (FPR12 o FPA12).")
                                     .arg(formato));
        const QString ns = FatturaNamespace(version);
        w_.rawLine(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        w_.rawLine(("<?xml-stylesheet type=\"text/xsl\" href=\"fatturapa_v" + version + ".xsl\"?>").toUtf8());
        w_.rawLine(("<p:FatturaElettronica versione=\"" + formato +
                    "\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" xmlns:p=\"" + ns +
                    "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + ns +
                    " fatturaordinaria_v" + version + ".xsd\" >")
                       .toUtf8());
    }

    void header() {
        const TrasmissioneRecord& t = s_.TRASMISSIONE;
        w_.open("FatturaElettronicaHeader");
        w_.open("DatiTrasmissione");
        // The transmitter is identified by its tax code, while cedente() and cessionario() give
        // this same block a VAT number.
        idFiscale("IdTrasmittente", t.CodNaz, t.CF);
        w_.text("ProgressivoInvio", t.ProgInvio, Required(Basic(10)));
        w_.text("FormatoTrasmissione", t.FormatoTrasmissione, Required(Basic(5)));
        w_.text("CodiceDestinatario", t.CodiceDestinatario, Required(Basic(7)));
        w_.open("ContattiTrasmittente");
        w_.text("Telefono", t.Tel, Basic(12));
        w_.text("Email", t.EMail, Basic(256));
        w_.close();
        w_.text("PECDestinatario", t.PECDestinatario, Basic(256));
        w_.close();
        cedente();
        cessionario();
        w_.close();
    }

    void idFiscale(const char* block, const QString& paese, const QString& codice) {
        w_.open(block);
        w_.text("IdPaese", paese, Required(Basic(2)));
        w_.text("IdCodice", codice, Required(Basic(28)));
        w_.close();
    }

    void cedente() {
        const AziendaRecord& a = s_.AZIENDA;
        w_.open("CedentePrestatore");
        w_.open("DatiAnagrafici");
        idFiscale("IdFiscaleIVA", a.CodNaz, a.PIVA);
        w_.text("CodiceFiscale", a.CF, Basic(16));
        w_.open("Anagrafica");
        w_.text("Denominazione", a.Denominazione, Required(Latin(80)));
        w_.close();
        // RF03 left the schema in 2020: a file carrying it is refused.
        if (a.RegimeFiscale == QLatin1String("RF03"))
            w_.refuse("RegimeFiscale", QStringLiteral("vale RF03, regime non più ammesso: impostare il regime "
                                                      "fiscale corretto in anagrafica Azienda"));
        w_.text("RegimeFiscale", a.RegimeFiscale, Required(Basic(4)));
        w_.close();
        sede(a.Ind, a.Cap, a.Loc, a.Prv, a.CodNaz);
        // The REA number decides whether the block is written. Once it is, the province is
        // required too, which is the pairing CheckAzienda asks for beforehand.
        if (!a.REANum.isEmpty()) {
            w_.open("IscrizioneREA");
            w_.text("Ufficio", a.REAPrv, Required(Basic(2)));
            w_.text("NumeroREA", a.REANum, Required(Basic(20)));
            // A share capital of zero or less is left out, not written as 0.00.
            if (a.CapSociale > Money()) w_.value("CapitaleSociale", Amount(a.CapSociale));
            // Three states: unset writes nothing, true gives SU and false gives SM.
            if (a.SocioUnico) w_.value("SocioUnico", Text(*a.SocioUnico ? "SU" : "SM"));
            // The schema requires the liquidation state: a company not known to
            // be in liquidation is not.
            w_.value("StatoLiquidazione", Text(a.InLiquidazione.value_or(false) ? "LS" : "LN"));
            w_.close();
        }
        w_.text("RiferimentoAmministrazione", a.RifAmministrazione, Basic(20));
        w_.close();
    }

    // Shared by the seller and the client. The province is the one part of the address not marked
    // as required.
    void sede(const QString& ind, const QString& cap, const QString& loc, const QString& prv,
              const QString& naz) {
        w_.open("Sede");
        w_.text("Indirizzo", ind, Required(Latin(60)));
        w_.text("CAP", cap, Required(Basic(5)));
        w_.text("Comune", loc, Required(Latin(60)));
        w_.text("Provincia", prv, Basic(2));
        w_.text("Nazione", naz, Required(Basic(2)));
        w_.close();
    }

    void cessionario() {
        const DocRecord& d = s_.DOC;
        w_.open("CessionarioCommittente");
        w_.open("DatiAnagrafici");
        // A client without a VAT number gets no IdFiscaleIVA block and is identified by the tax
        // code on the next line.
        if (!d.AnagPIVA.isEmpty()) idFiscale("IdFiscaleIVA", d.AnagCodNaz, d.AnagPIVA);
        w_.text("CodiceFiscale", d.AnagCF.trimmed(), Basic(16));
        w_.open("Anagrafica");
        // The surname decides the form. When it is filled, the client is written as a person, the
        // first name becomes required and AnagRagSoc is not used; when it is empty, the company
        // name is required.
        if (d.AnagCognome.isEmpty()) {
            w_.text("Denominazione", d.AnagRagSoc, Required(Latin(80)));
        } else {
            w_.text("Nome", d.AnagNome, Required(Latin(60)));
            w_.text("Cognome", d.AnagCognome, Required(Latin(60)));
        }
        w_.close();
        w_.close();
        sede(d.AnagInd, d.AnagCap, d.AnagLoc, d.AnagPrv, d.AnagCodNaz);
        w_.close();
    }

    // The attachments come last in the schema's order, and their inline layout relies on nothing
    // but the closing tag following them.
    void body() {
        w_.open("FatturaElettronicaBody");
        datiGenerali();
        datiBeniServizi();
        datiPagamento();
        allegati();
        w_.close();
    }

    void datiGenerali() {
        const DocRecord& d = s_.DOC;
        w_.open("DatiGenerali");
        w_.open("DatiGeneraliDocumento");
        w_.text("TipoDocumento", d.TipoDoc, Required(Basic(4)));
        w_.text("Divisa", d.CodVal, Required(Basic(3)));
        requiredDate("Data", d.DtDoc);
        w_.text("Numero", d.NumDoc, Required(Basic(20)));
        // A line or fund with Ritenuta SI depends on this block. If the withholding total is zero
        // and a line is still marked, CheckWithholding refuses the finished file with code 00411.
        if (!d.RitTot.isZero()) {
            w_.open("DatiRitenuta");
            w_.text("TipoRitenuta", d.RitTipo, Required(Basic(4)));
            w_.value("ImportoRitenuta", Amount(d.RitTot));
            rate("AliquotaRitenuta", d.RitAliq);
            w_.text("CausalePagamento", d.RitCausale, Required(Basic(2)));
            w_.close();
        }
        if (!d.BolloImp.isZero()) {
            w_.open("DatiBollo");
            w_.value("BolloVirtuale", Text("SI"));
            w_.value("ImportoBollo", Amount(d.BolloImp));
            w_.close();
        }
        // Must run before the fund block: a contribution without a type would skip that block, and
        // the document would lose an amount its VAT summary includes.
        if (const QString missing = MissingFundType(d); !missing.isEmpty()) throw FatturaRefused(missing);
        // Depends on the type alone, since a contribution without one has just been refused.
        if (!d.CassaTipo.isEmpty()) {
            w_.open("DatiCassaPrevidenziale");
            w_.text("TipoCassa", d.CassaTipo, Required(Basic(4)));
            rate("AlCassa", d.CassaAliq);
            w_.value("ImportoContributoCassa", Amount(d.CassaImporto));
            w_.value("ImponibileCassa", Amount(d.CassaImponibile));
            rate("AliquotaIVA", d.CassaAliqIVA);
            if (d.CassaSoggRitenuta) w_.value("Ritenuta", Text("SI"));
            w_.text("Natura", d.CassaNatura, Basic(4));
            w_.close();
        }
        // This discount belongs to the whole document. The reader in ExchangeRules.cpp passes over
        // it, so it does not enter the calculation of any line.
        if (!d.ScontoTipo.isEmpty()) {
            w_.open("ScontoMaggiorazione");
            w_.text("Tipo", d.ScontoTipo, Required(Basic(2)));
            rate("Percentuale", d.ScontoPct);
            w_.value("Importo", Amount(d.ScontoImp));
            w_.close();
        }
        w_.value("ImportoTotaleDocumento", Amount(d.totDoc));
        if (d.Arrotondamento > Money()) w_.value("Arrotondamento", Amount(d.Arrotondamento));
        // Replaced before slicing, so that the slices are measured on the text as it is written.
        const QString causale = ReplaceTypographic(d.Causale);
        // A text of 450 characters gives three elements of 200, 200 and 50; an empty one gives no
        // element.
        for (qsizetype at = 0; at < causale.size(); at += kCausaleSlice)
            w_.text("Causale", causale.mid(at, kCausaleSlice), Latin(kCausaleSlice));
        if (d.Art73) w_.value("Art73", Text("SI"));
        w_.close();
        // The schema places orders, contracts and agreements ahead of linked invoices, so this
        // call has to precede the block below.
        documentoCorrelato();
        if (!d.RifFaNumDoc.isEmpty()) {
            w_.open("DatiFattureCollegate");
            // Line numbers start at 1: zero means the whole invoice.
            if (d.RifFaNrRig > 0) w_.value("RiferimentoNumeroLinea", QByteArray::number(d.RifFaNrRig));
            w_.text("IdDocumento", d.RifFaNumDoc, Required(Basic(20)));
            date("Data", d.RifFaDtDoc);
            w_.close();
        }
        w_.close();
    }

    void documentoCorrelato() {
        const DocRecord& d = s_.DOC;
        const char* block = nullptr;
        // The kinds of reference share the same content and differ in the tag. There is no
        // default, so a value added to the enumeration needs its own case; without one, `block`
        // would still be null at open().
        switch (d.TipoDocRif) {
        case TipoDocRiferimento::OrdineAcquisto: block = "DatiOrdineAcquisto"; break;
        case TipoDocRiferimento::Contratto: block = "DatiContratto"; break;
        case TipoDocRiferimento::Convenzione: block = "DatiConvenzione"; break;
        case TipoDocRiferimento::FattureCollegate: block = "DatiFattureCollegate"; break;
        case TipoDocRiferimento::Nessuno: return;
        }
        w_.open(block);
        w_.text("IdDocumento", d.OrdAcq_Documento, Required(Basic(20)));
        date("Data", d.OrdAcq_Data);
        w_.text("NumItem", d.OrdAcq_Numitem, Basic(20));
        w_.text("CodiceCUP", d.OrdAcq_CUP, Basic(15));
        w_.text("CodiceCIG", d.OrdAcq_CIG, Basic(15));
        w_.close();
    }

    void datiBeniServizi() {
        if (s_.DOCRIGHE.empty())
            throw FatturaRefused(QStringLiteral("Fattura elettronica non generata: il documento non ha righe da "
                                                "riportare nel dettaglio delle linee."));
        // Also guards the call to front() below, which needs at least one summary row.
        if (s_.DOCIVA.empty())
            throw FatturaRefused(QStringLiteral("Fattura elettronica non generata: il documento non ha il "
                                                "riepilogo IVA."));
        // Description-only lines take the rate and nature of the first summary row.
        const DocIvaRecord& first = s_.DOCIVA.front();
        w_.open("DatiBeniServizi");
        int number = 0;
        for (const DocRigaRecord& r : s_.DOCRIGHE) {
            // Numbers start at 1 because the counter is raised before use. The context names the
            // row being written and is replaced for each one.
            w_.setContext(QStringLiteral("riga %1").arg(++number));
            linea(number, r, first);
        }
        number = 0;
        for (const DocIvaRecord& v : s_.DOCIVA) {
            w_.setContext(QStringLiteral("riepilogo IVA %1").arg(++number));
            riepilogo(v);
        }
        // Cleared so that the elements that follow are not attributed to the last summary row.
        w_.setContext(QString());
        w_.close();
    }

    void linea(int number, const DocRigaRecord& r, const DocIvaRecord& first) {
        // The amount decides, not the quantity or the price. A line of 2 × 50 with a 100% discount
        // has amount zero and is written with quantity and price 0.00, which still satisfies the
        // line check.
        const bool descriptive = r.Imponibile.isZero();
        const QString descrizione = r.Descrizione.trimmed();
        w_.open("DettaglioLinee");
        w_.value("NumeroLinea", QByteArray::number(number));
        // The schema requires a description of at least one character, so an empty one becomes a
        // full stop.
        w_.text("Descrizione", descrizione.isEmpty() ? QStringLiteral(".") : descrizione, Latin(1000));
        if (descriptive) {
            w_.value("Quantita", Text("0.00"));
            w_.value("PrezzoUnitario", Text("0.00"));
        } else {
            // The schema's quantity has no sign: a line of negative quantity (a
            // deduction) is written with the signs of quantity, price and the
            // amount off the price swapped, which leaves its total as it is.
            const bool deduction = r.Qta.isNegative();
            // A quantity of zero on a line with an amount is left out. The line check then takes
            // the price after its discounts as the expected total, where a written 0.00 would make
            // it expect zero.
            if (!r.Qta.isZero()) unsignedNumber("Quantita", deduction ? -r.Qta : r.Qta, 8);
            w_.text("UnitaMisura", r.UM, Basic(10));
            // The schema requires the unit price, also when it is zero.
            w_.value("PrezzoUnitario", Price(deduction ? -r.Prz : r.Prz));
            // The discounts in the order that makes the line's amount: the
            // percentages on the price, the amount off the unit price, then the
            // percentages on the amount, which are ones on the price as well.
            for (const Decimal8 pct : {r.sc1, r.sc2, r.sc3, r.scExtra}) scontoRiga(pct);
            // The amount off changes sign together with the price. Quantity -2, price 10 and 1 off
            // make -18; written as 2 × -10 with a surcharge of 1, the unit is -9 and the total is
            // again -18.
            scontoImporto(deduction ? -r.scVal : r.scVal);
            // Percentages keep their sign on a deduction, since they follow the price: 10% off -10
            // gives -9.
            for (const Decimal8 pct : {r.scInc1, r.scInc2}) scontoRiga(pct);
        }
        // The amount comes from the record and is not recalculated here. ArithmeticComplaints
        // later compares it with the price, discounts and quantity written above and allows a
        // difference of 0.01.
        w_.value("PrezzoTotale", FormatNumeroXml(r.Imponibile, 8));
        // A descriptive line borrows a rate that surely has a summary. Its own rate might have
        // none, which would be refused with code 00419, and as its amount is zero it adds nothing
        // to the sum it joins.
        rate("AliquotaIVA", descriptive ? first.AliqIVA : r.AliqIVA);
        if (!descriptive && r.SoggRitenuta) w_.value("Ritenuta", Text("SI"));
        // Taken from the same source as the rate, because at rate zero the two together form the
        // key that must match a summary.
        w_.text("Natura", descriptive ? first.Natura : r.Natura, Basic(4));
        if (layout_.altriDatiGestionali)
            for (const AltroDatoGestionale& dato : r.AltriDati) altroDato(dato);
        w_.close();
    }

    // A line discount: positive a discount, negative a surcharge; the schema's
    // percentage has no sign, the type tells which.
    void scontoRiga(Decimal8 pct) {
        if (pct.isZero()) return;
        w_.open("ScontoMaggiorazione");
        w_.value("Tipo", Text(pct.isNegative() ? "MG" : "SC"));
        // The sign has gone into the type, and abs() is needed because rate() refuses a negative
        // value.
        rate("Percentuale", pct.abs());
        w_.close();
    }

    // An amount off the unit price (negative: added to it), written without
    // sign with the type that tells which.
    void scontoImporto(Decimal8 amount) {
        if (amount.isZero()) return;
        w_.open("ScontoMaggiorazione");
        w_.value("Tipo", Text(amount.isNegative() ? "MG" : "SC"));
        // Written with the decimals of a price, not of a money amount, because it is taken off the
        // unit price.
        w_.value("Importo", Price(amount.abs()));
        w_.close();
    }

    // The type held by the value selects the element, so one entry carries at most one of number,
    // date and text. A flag is written as text, S or N.
    void altroDato(const AltroDatoGestionale& dato) {
        w_.open("AltriDatiGestionali");
        w_.text("TipoDato", dato.TipoDato, Required(Basic(10)));
        if (const auto* number = std::get_if<Decimal8>(&dato.Valore)) {
            w_.value("RiferimentoNumero", FormatNumeroXml(*number, 2));
        } else if (const auto* day = std::get_if<QDate>(&dato.Valore)) {
            // A date without a value is written as 1899-12-30 instead of being left out.
            w_.value("RiferimentoData", FormatDataXml(day->isValid() ? *day : kDayZero));
        } else if (const auto* flag = std::get_if<bool>(&dato.Valore)) {
            w_.value("RiferimentoTesto", Text(*flag ? "S" : "N"));
        } else if (const auto* text = std::get_if<QString>(&dato.Valore)) {
            // The text is trimmed, then replaced, then cut, so the limit of 60 applies to the
            // characters that go into the file. Longer text is shortened without a refusal.
            w_.text("RiferimentoTesto", ReplaceTypographic(text->trimmed()).left(kRiferimentoTestoLength),
                    Latin(kRiferimentoTestoLength));
        }
        w_.close();
    }

    void riepilogo(const DocIvaRecord& v) {
        w_.open("DatiRiepilogo");
        rate("AliquotaIVA", v.AliqIVA);
        w_.text("Natura", v.Natura, Basic(4));
        // Taxable amount and tax come from the record with two decimals. CheckSummaries later sets
        // them against the lines, the fund and the rate, so a summary that doesn't match its lines
        // stops the export there.
        w_.value("ImponibileImporto", Amount(v.Imponibile));
        w_.value("Imposta", Amount(v.Imposta));
        w_.text("EsigibilitaIVA", v.Esigibilita, Basic(1));
        // The legal reference is written together with a nature, so a summary with an ordinary
        // rate has none.
        if (!v.Natura.isEmpty()) w_.text("RiferimentoNormativo", v.DesIVA, Latin(100));
        w_.close();
    }

    // The schema wants at least one instalment in a payment block: a document
    // without instalments has none.
    void datiPagamento() {
        if (s_.DOCSCAD.empty()) return;
        w_.open("DatiPagamento");
        w_.text("CondizioniPagamento", s_.DOC.CodPag, Required(Basic(4)));
        int number = 0;
        for (const DocScadRecord& p : s_.DOCSCAD) {
            // Instalments are numbered from 1 for the context alone; the number does not go into
            // the file.
            w_.setContext(QStringLiteral("rata %1").arg(++number));
            w_.open("DettaglioPagamento");
            w_.text("ModalitaPagamento", p.TipoPag, Required(Basic(4)));
            // Both dates are optional: an instalment without them is written with its method and
            // amount.
            date("DataRiferimentoTerminiPagamento", p.dtIni);
            date("DataScadenzaPagamento", p.dtscad);
            w_.value("ImportoPagamento", Amount(p.scad));
            w_.text("IBAN", p.iban, Basic(34));
            w_.text("ABI", p.abi, Basic(5));
            w_.text("CAB", p.cab, Basic(5));
            w_.close();
        }
        w_.setContext(QString());
        w_.close();
    }

    // Each readable file becomes one Allegati group, written without
    // indentation; the next group and the body's closing tag follow on the
    // same line.
    void allegati() {
        for (const QString& path : layout_.attachments) {
            const QFileInfo info(path);
            // A path that is empty, missing, unreadable or not a file is passed over without a
            // message, and the invoice is written without it. A file that passes this test and
            // then fails to open or be read raises an error instead.
            if (path.isEmpty() || !info.isFile() || !info.isReadable()) continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw AppError(ErrFileAccess, QStringLiteral("Impossibile leggere l'allegato %1: %2")
                                                  .arg(path, file.errorString()));
            const QByteArray content = file.readAll();
            // readAll() returns whatever it managed to read before a failure, so the error state
            // must be tested or a truncated attachment would go into the invoice.
            if (file.error() != QFileDevice::NoError)
                throw AppError(ErrFileAccess, QStringLiteral("Impossibile leggere l'allegato %1: %2")
                                                  .arg(path, file.errorString()));
            w_.setContext(QStringLiteral("allegato %1").arg(info.fileName()));
            w_.openInline("Allegati");
            w_.text("NomeAttachment", info.fileName(), Required(Latin(60)));
            // The suffix is what follows the last dot: "a.tar.gz" gives "gz".
            w_.text("FormatoAttachment", info.suffix(), Basic(10));
            // The whole file is held in memory and grows by a third in Base64, three bytes
            // becoming four characters.
            w_.value("Attachment", content.toBase64());
            w_.closeInline();
        }
        w_.setContext(QString());
    }

    const FatturaSource& s_;
    const FatturaLayout& layout_;
    FatturaXmlWriter w_;
};

}  // namespace

FatturaSource SourceOf(const FtelDataSets& sets) {
    // The values are matched by position, so this order must follow the order of the members in
    // FatturaSource.
    return {sets.TRASMISSIONE, sets.AZIENDA, sets.DOC, sets.DOCRIGHE, sets.DOCIVA, sets.DOCSCAD};
}

QString FatturaNamespace(const QString& fileVersion) {
    // A plain concatenation with no test of its own: a version of "1.2" makes the name end in
    // "v1.2". Within this file, head() checks the version's form before calling it.
    return QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v") + fileVersion;
}

QByteArray BuildFatturaXml(const FatturaSource& source, const FatturaLayout& layout) {
    const QByteArray bytes = Builder(source, layout).build();
    // Validates the very bytes that will be returned, byte order mark included.
    QStringList complaints = ShippedFatturaSchema().validate(bytes);
    // The arithmetic is recalculated just for a file the schema accepts, because the reader behind
    // it takes the structure for granted and treats unreadable numbers as default values.
    if (complaints.isEmpty()) complaints = ArithmeticComplaints(bytes);
    // The complaints go out together in one exception, one per line, so the user can correct them
    // in a single pass. The caller receives bytes only when the list is empty.
    if (!complaints.isEmpty()) throw FatturaRefused(complaints.join(QStringLiteral("\r\n")));
    return bytes;
}

}  // namespace velmarp
