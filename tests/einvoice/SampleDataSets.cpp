/*
 * Builds in-memory invoice data whose amounts agree with one another, so that a writer can be run
 * without a database. SampleInvoice returns a fresh, independent set by value; MakeFeeNote then
 * changes such a set in place and needs the line, VAT row and instalment already there. It should
 * be applied once, since every call appends another instalment.
 */
#include "SampleDataSets.h"

namespace velmarp::test {

// The parse result is dereferenced unchecked, so the text has to be a valid amount.
Money M(const char* text) { return *Money::parse(text); }
Decimal8 D(const char* text) { return *Decimal8::parse(text); }

FtelDataSets SampleInvoice() {
    FtelDataSets s;
    auto& t = s.TRASMISSIONE;
    t.CodNaz = "IT";
    t.CF = "01234567890";
    t.ProgInvio = "27";
    t.FormatoTrasmissione = "FPR12";
    t.CodiceDestinatario = "ABC1234";
    t.EMail = "studio@rossi.it";

    auto& a = s.AZIENDA;
    a.CodNaz = "IT";
    a.PIVA = "01234567890";
    a.CF = "01234567890";
    a.Denominazione = "STUDIO ROSSI E ASSOCIATI";
    a.RegimeFiscale = "RF01";
    a.Ind = "VIA ROMA 1";
    a.Cap = "20121";
    a.Loc = "MILANO";
    a.Prv = "MI";
    a.EMail = "studio@rossi.it";

    auto& d = s.DOC;
    d.TipoDoc = "TD01";
    d.NumDoc = "15/A";
    d.DtDoc = QDate(2024, 3, 15);
    d.CodVal = "EUR";
    d.CodPag = "TP02";
    d.Causale = "PRESTAZIONI PROFESSIONALI";
    d.AnagRagSoc = "ALFA S.R.L.";
    d.AnagCodNaz = "IT";
    d.AnagPIVA = "09876543210";
    d.AnagCF = "09876543210";
    d.AnagInd = "CORSO ITALIA 10";
    d.AnagCap = "10121";
    d.AnagLoc = "TORINO";
    d.AnagPrv = "TO";
    // The line's 1000 plus 22% VAT, 220, makes 1220, which the single instalment repeats.
    d.totDoc = M("1220");

    DocRigaRecord r;
    r.NrRig = 1;
    r.Descrizione = "Consulenza fiscale";
    r.Qta = D("1");
    r.Prz = D("1000");
    r.Imponibile = M("1000");
    r.AliqIVA = D("22");
    s.DOCRIGHE.push_back(r);

    DocIvaRecord v;
    v.AliqIVA = D("22");
    v.Imponibile = M("1000");
    v.Imposta = M("220");
    v.Esigibilita = "I";
    s.DOCIVA.push_back(v);

    DocScadRecord p;
    p.NrRig = 1;
    p.TipoPag = "MP05";
    p.dtIni = QDate(2024, 3, 15);
    p.dtscad = QDate(2024, 4, 15);
    p.scad = M("1220");
    s.DOCSCAD.push_back(p);
    return s;
}

// A fee note: contribution row (4% fund, its VAT and withholding), 20%
// withholding on the fee, two instalments.
void MakeFeeNote(FtelDataSets& s) {
    auto& d = s.DOC;
    d.TipoDoc = "TD06";
    d.CodPag = "TP01";
    d.RitTipo = "RT01";
    d.RitTot = M("200");
    d.RitAliq = D("20");
    d.RitCausale = "A";
    d.CassaTipo = "TC22";
    d.CassaAliq = D("4");
    d.CassaImporto = M("40");
    d.CassaImponibile = M("1000");
    d.CassaAliqIVA = D("22");
    d.CassaSoggRitenuta = true;
    // Fee 1000 plus fund 40 gives a taxable 1040; 22% of that is 228.80, and together they make
    // 1268.80.
    d.totDoc = M("1268.80");
    s.DOCRIGHE[0].SoggRitenuta = true;
    s.DOCIVA[0].Imponibile = M("1040");
    s.DOCIVA[0].Imposta = M("228.80");
    // 1268.80 less the 200 withheld leaves 1068.80, half of which falls due at each date.
    s.DOCSCAD[0].scad = M("534.40");
    // Copied after the amount is set, so both instalments carry 534.40.
    DocScadRecord second = s.DOCSCAD[0];
    second.NrRig = 2;
    second.dtscad = QDate(2024, 5, 15);
    s.DOCSCAD.push_back(second);
}

}  // namespace velmarp::test
