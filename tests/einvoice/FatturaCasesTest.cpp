// Documents of every kind the office issues, each written and checked
// against the official schema.
#include <gmock/gmock.h>

#include <functional>

#include "FatturaFileTest.h"
#include <QFileInfo>

#include "support/TestPaths.h"

namespace velmarp::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

void BankTransfer(FtelDataSets& s) { s.DOCSCAD[0].iban = "IT60X0542811101000000123456"; }

void CreditNote(FtelDataSets& s) {
    s.DOC.TipoDoc = "TD04";
    s.DOC.TipoDocRif = TipoDocRiferimento::FattureCollegate;
    s.DOC.OrdAcq_Documento = "12/A";
    s.DOC.OrdAcq_Data = QDate(2024, 2, 1);
}

// An exempt line with its nature, a description-only line, the stamp duty.
void ExemptAndDescription(FtelDataSets& s) {
    DocRigaRecord exempt;
    exempt.Descrizione = "Anticipazioni esenti";
    exempt.Qta = D("1");
    exempt.Prz = D("100");
    exempt.Imponibile = M("100");
    exempt.Natura = "N4";
    DocRigaRecord note;
    note.Descrizione = "Periodo di riferimento: gennaio 2024";
    s.DOCRIGHE.push_back(exempt);
    s.DOCRIGHE.push_back(note);
    DocIvaRecord v;
    v.Natura = "N4";
    v.Imponibile = M("100");
    v.DesIVA = "Esente art. 10 DPR 633/72";
    s.DOCIVA.push_back(v);
    s.DOC.BolloImp = M("2");
    s.DOC.totDoc = M("1322");
}

void PublicAdministration(FtelDataSets& s) {
    s.TRASMISSIONE.FormatoTrasmissione = "FPA12";
    s.TRASMISSIONE.CodiceDestinatario = "UFY9MH";
    s.DOC.AnagRagSoc = "COMUNE DI TORINO";
    s.DOC.AnagPIVA.clear();
    s.DOC.AnagCF = "00514490010";
    s.DOC.TipoDocRif = TipoDocRiferimento::OrdineAcquisto;
    s.DOC.OrdAcq_Documento = "ORD-2024-7";
    s.DOC.OrdAcq_CIG = "Z1A2B3C4D5";
    s.DOCIVA[0].Esigibilita = "S";
}

void CertifiedMail(FtelDataSets& s) {
    s.TRASMISSIONE.CodiceDestinatario = "0000000";
    s.TRASMISSIONE.PECDestinatario = "alfa@pec.alfa.it";
}

void NaturalPerson(FtelDataSets& s) {
    s.DOC.AnagPIVA.clear();
    s.DOC.AnagCF = " RSSMRA80A01F205X ";
    s.DOC.AnagPF = true;
    s.DOC.AnagNome = "MARIO";
    s.DOC.AnagCognome = "ROSSI";
}

void RegisteredCompany(FtelDataSets& s) {
    s.AZIENDA.REAPrv = "MI";
    s.AZIENDA.REANum = "1234567";
    s.AZIENDA.CapSociale = M("10000");
    s.AZIENDA.SocioUnico = true;
}

void Surcharge(FtelDataSets& s) {
    auto& r = s.DOCRIGHE[0];
    r.Qta = D("2.5");
    r.Prz = D("400");
    r.sc1 = D("-5");
    r.sc2 = D("10");
    r.Imponibile = M("945");
    s.DOCIVA[0].Imponibile = M("945");
    s.DOCIVA[0].Imposta = M("207.90");
    s.DOC.totDoc = M("1152.90");
    s.DOCSCAD[0].scad = M("1152.90");
}

void NoInstalments(FtelDataSets& s) { s.DOCSCAD.clear(); }

struct Case {
    const char* name;
    std::function<void(FtelDataSets&)> change;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

const Case kCases[] = {
    {"fee note", MakeFeeNote,
     {"<TipoDocumento>TD06</TipoDocumento>", "<TipoRitenuta>RT01</TipoRitenuta>",
      "<ImportoRitenuta>200.00</ImportoRitenuta>", "<AliquotaRitenuta>20.00</AliquotaRitenuta>",
      "<TipoCassa>TC22</TipoCassa>", "<AlCassa>4.00</AlCassa>", "<ImportoContributoCassa>40.00<",
      "<ImponibileCassa>1000.00<", "\t\t\t\t\t<Ritenuta>SI</Ritenuta>", "<CondizioniPagamento>TP01<",
      "<DataScadenzaPagamento>2024-05-15<", "<ImportoPagamento>534.40<", "\t\t\t\t<Ritenuta>SI</Ritenuta>"},
     {}},
    {"bank transfer", BankTransfer, {"<ModalitaPagamento>MP05<", "<IBAN>IT60X0542811101000000123456</IBAN>"}, {}},
    {"credit note", CreditNote,
     {"<TipoDocumento>TD04<", "\t\t\t<DatiFattureCollegate>\r\n\t\t\t\t<IdDocumento>12/A</IdDocumento>\r\n"
                              "\t\t\t\t<Data>2024-02-01</Data>"},
     {}},
    {"exempt and description lines", ExemptAndDescription,
     {"<Natura>N4</Natura>", "<RiferimentoNormativo>Esente art. 10 DPR 633/72<",
      "<NumeroLinea>3</NumeroLinea>\r\n\t\t\t\t<Descrizione>Periodo di riferimento: gennaio 2024</Descrizione>\r\n"
      "\t\t\t\t<Quantita>0.00</Quantita>\r\n\t\t\t\t<PrezzoUnitario>0.00</PrezzoUnitario>\r\n"
      "\t\t\t\t<PrezzoTotale>0.00</PrezzoTotale>\r\n\t\t\t\t<AliquotaIVA>22.00</AliquotaIVA>\r\n"
      "\t\t\t</DettaglioLinee>",
      "<DatiBollo>\r\n\t\t\t\t\t<BolloVirtuale>SI</BolloVirtuale>\r\n\t\t\t\t\t<ImportoBollo>2.00</ImportoBollo>"},
     {}},
    {"public administration", PublicAdministration,
     {"versione=\"FPA12\"", "<FormatoTrasmissione>FPA12<", "<CodiceDestinatario>UFY9MH<",
      "<DatiOrdineAcquisto>\r\n\t\t\t\t<IdDocumento>ORD-2024-7<", "<CodiceCIG>Z1A2B3C4D5<",
      "<EsigibilitaIVA>S<"},
     {"<IdFiscaleIVA>\r\n\t\t\t\t\t<IdPaese>IT</IdPaese>\r\n\t\t\t\t\t<IdCodice>09876543210"}},
    {"certified mail", CertifiedMail,
     {"<CodiceDestinatario>0000000<", "<PECDestinatario>alfa@pec.alfa.it</PECDestinatario>"}, {}},
    {"natural person", NaturalPerson,
     {"<CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale>", "<Nome>MARIO</Nome>", "<Cognome>ROSSI</Cognome>"},
     {"<Denominazione>ALFA"}},
    {"registered company", RegisteredCompany,
     {"<IscrizioneREA>\r\n\t\t\t\t<Ufficio>MI</Ufficio>\r\n\t\t\t\t<NumeroREA>1234567</NumeroREA>\r\n"
      "\t\t\t\t<CapitaleSociale>10000.00</CapitaleSociale>\r\n\t\t\t\t<SocioUnico>SU</SocioUnico>\r\n"
      "\t\t\t\t<StatoLiquidazione>LN</StatoLiquidazione>\r\n\t\t\t</IscrizioneREA>"},
     {}},
    {"surcharge", Surcharge,
     {"<Quantita>2.50</Quantita>", "<PrezzoUnitario>400.00</PrezzoUnitario>",
      "<ScontoMaggiorazione>\r\n\t\t\t\t\t<Tipo>MG</Tipo>\r\n\t\t\t\t\t<Percentuale>5.00</Percentuale>",
      "<Tipo>SC</Tipo>\r\n\t\t\t\t\t<Percentuale>10.00</Percentuale>", "<PrezzoTotale>945.00</PrezzoTotale>"},
     {}},
    {"no instalments", NoInstalments, {"</DatiBeniServizi>\r\n\t</FatturaElettronicaBody>"}, {"DatiPagamento"}},
};

class FatturaCasesTest : public FatturaFileTest {};

TEST_F(FatturaCasesTest, EveryKindOfDocumentValidatesAndCarriesItsData) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FtelDataSets sets = SampleInvoice();
        c.change(sets);
        const std::string text = Text(writeValid(sets));
        for (const std::string& s : c.present) EXPECT_THAT(text, HasSubstr(s));
        for (const std::string& s : c.absent) EXPECT_THAT(text, Not(HasSubstr(s)));
    }
}

}  // namespace
}  // namespace velmarp::test
