#include "FatturaTestData.h"

#include <QFileInfo>

#include "support/TestPaths.h"

namespace velmarp::test {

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

const FatturaSchemaValidator* OfficialSchema() {
    static const std::unique_ptr<FatturaSchemaValidator> schema = []() -> std::unique_ptr<FatturaSchemaValidator> {
        const QString shared = SharedDataDir();
        if (shared.isEmpty()) return nullptr;
        auto v = std::make_unique<FatturaSchemaValidator>(shared + "/" + kSchemaRelative,
                                                          shared + "/fatturapa/catalog.xml");
        return v->isLoaded() ? std::move(v) : nullptr;
    }();
    return schema.get();
}

}  // namespace velmarp::test
