#pragma once
// The FatturaPA data sets: the contract between the code that knows the
// business data (the document export fills them) and the writers that turn
// them into an electronic invoice file. The writers only read them.
//
// A field the filler leaves alone holds no value, and the writers treat it as
// empty text, zero, false or "no date" by its type: an empty QString, a zero
// Money/Decimal8, false, an invalid QDate. The two yes/no fields whose absence
// means something of its own are optional. Text sizes in the comments are the
// most the filler may store; the writers refuse a longer text.

#include <QDate>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp {

// TRASMISSIONE: transmission data, one record.
struct TrasmissioneRecord {
    QString CodNaz;               // 2
    QString CF;                   // 28
    QString ProgInvio;            // 10
    QString FormatoTrasmissione;  // 5: "FPR12" or "FPA12"
    QString CodiceDestinatario;   // 7
    QString Tel;                  // 12
    QString EMail;                // 256
    QString PECDestinatario;      // 256
};

// AZIENDA: the issuing company, one record.
struct AziendaRecord {
    QString CodNaz;         // 2
    QString PIVA;           // 28
    QString CF;             // 16
    QString Denominazione;  // 80
    QString Nome;           // 60
    QString Cognome;        // 60
    QString Titolo;         // 10
    QString CodEORI;        // 17
    QString AlboDes;        // 60
    QString AlboPrv;        // 2
    QString AlboNum;        // 60
    QDate AlboData;
    QString RegimeFiscale;  // 4
    QString Ind;            // 60
    QString Cap;            // 5
    QString Loc;            // 60
    QString Prv;            // 2
    QString REAPrv;         // 2
    QString REANum;         // 20
    Money CapSociale;
    std::optional<bool> SocioUnico;
    std::optional<bool> InLiquidazione;
    QString Tel;                 // 12
    QString Fax;                 // 12
    QString EMail;               // 256
    QString RifAmministrazione;  // 20
};

// Which block of related documents DOC.TipoDocRif asks for.
enum class TipoDocRiferimento {
    Nessuno = 0,
    OrdineAcquisto = 1,
    Contratto = 2,
    Convenzione = 3,
    FattureCollegate = 4,
};

// DOC: the document header with its client, one record.
struct DocRecord {
    QString DescDoc;  // 60
    QString AnagCod;  // 60
    QString TipoDoc;  // 4
    QString NumDoc;   // 20
    QDate DtDoc;
    QString Causale;  // 8000
    QString CodVal;   // 3
    QString CodPag;   // 4
    QString AnagRagSoc;  // 80
    bool AnagPF = false;
    QString AnagNome;     // 60
    QString AnagCognome;  // 60
    QString AnagCodNaz;   // 2
    QString AnagPIVA;     // 28
    QString AnagCF;       // 16
    QString AnagInd;      // 60
    QString AnagCap;      // 8
    QString AnagLoc;      // 60
    QString AnagPrv;      // 2
    QString RitTipo;      // 4
    Money RitTot;
    Decimal8 RitAliq;
    QString RitCausale;  // 2
    QString BolloNum;    // 14
    Money BolloImp;
    QString CassaTipo;  // 28
    Decimal8 CassaAliq;
    Money CassaImporto;
    Money CassaImponibile;
    Decimal8 CassaAliqIVA;
    bool CassaSoggRitenuta = false;
    QString CassaNatura;  // 4
    QString ScontoTipo;   // 2
    Decimal8 ScontoPct;
    Money ScontoImp;
    Money totImp;
    Money totIVA;
    Money totDoc;
    Money Arrotondamento;
    bool Art73 = false;
    TipoDocRiferimento TipoDocRif = TipoDocRiferimento::Nessuno;
    QString OrdAcq_Documento;  // 20
    QDate OrdAcq_Data;
    QString OrdAcq_Numitem;  // 10
    QString OrdAcq_CUP;      // 15
    QString OrdAcq_CIG;      // 15
    QString RifFaNumDoc;     // 20
    int RifFaNrRig = 0;
    QDate RifFaDtDoc;
    QString SpedCodNaz;    // 2
    QString SpedPIVA;      // 28
    QString SpedCF;        // 16
    QString SpedRagSoc;    // 80
    QString SpedNome;      // 60
    QString SpedCognome;   // 60
    QString SpedPatente;   // 20
    QString CausaleTrasp;  // 100
    int NumColli = 0;
    QString AspettoBeni;  // 100
    QString UMPeso;       // 10
    Decimal8 PesoLordo;
    Decimal8 PesoNetto;
    QDate dtRitiro;
    QDate dtTrasp;
    QString CodResa;  // 3
    QDate dtConsegna;
    QString NormaReverseCharge;  // 100
};

// One further management datum of a line (AltriDatiGestionali): its kind is
// the alternative held; an alternative at its default value is the field
// without a value (0, the day zero, false, empty text). monostate stands for
// a field of a kind the format has no element for: only its name is written.
struct AltroDatoGestionale {
    QString TipoDato;  // 10
    std::variant<std::monostate, Decimal8, QDate, bool, QString> Valore;
};

// DOCRIGHE: one record per invoice line.
struct DocRigaRecord {
    int NrRig = 0;
    QString TipoSconto;  // 2
    QString TipoCodArt;  // 35
    QString CodArt;      // 35
    QString Descrizione;  // 1000
    Decimal8 Qta;
    QString UM;  // 10
    QDate DtIni;
    QDate DtFine;
    Decimal8 Prz;
    Decimal8 sc1;  // percentages on the price in cascade: positive a discount, negative a surcharge
    Decimal8 sc2;
    Decimal8 sc3;
    Decimal8 scExtra;
    Decimal8 scVal;   // an amount off the unit price after its percentages; negative an amount added
    Decimal8 scInc1;  // percentages on the line's amount, after the price's discounts
    Decimal8 scInc2;
    Decimal8 ScMag;
    Money Imponibile;  // zero makes the record a description-only line
    Decimal8 AliqIVA;
    bool SoggRitenuta = false;
    QString Natura;              // 4
    QString RifAmministrazione;  // 20
    std::vector<AltroDatoGestionale> AltriDati;
};

// DOCIVA: one record per VAT rate or exemption.
struct DocIvaRecord {
    Decimal8 AliqIVA;
    QString Natura;  // 4
    Money Imponibile;
    Money Imposta;
    QString Esigibilita;  // 1
    QString DesIVA;       // 100
};

// DOCSCAD: one record per payment instalment.
struct DocScadRecord {
    int NrRig = 0;
    QString TipoPag;  // 4
    QDate dtIni;
    QDate dtscad;
    Money scad;
    QString iban;  // 34
    QString abi, cab;  // a client's bank (a Ri.Ba.): five digits each
};

// The six sets of one document.
struct FtelDataSets {
    TrasmissioneRecord TRASMISSIONE;
    AziendaRecord AZIENDA;
    DocRecord DOC;
    std::vector<DocRigaRecord> DOCRIGHE;
    std::vector<DocIvaRecord> DOCIVA;
    std::vector<DocScadRecord> DOCSCAD;
};

}  // namespace velmarp
