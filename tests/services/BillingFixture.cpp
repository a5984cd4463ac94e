#include "services/BillingFixture.h"

#include "core/LocalDateTime.h"
#include "db/Connection.h"

namespace velmarp::test {

void AddBillingCompany(ServicesDatabase& db) {
    db::Connection& c = db.connection();
    for (const auto& [code, rate] : {std::pair{"22", "22"}, {"E15", "0"}, {"N4", "0"}})
        c.execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES (?, ?, ?)"),
                  {Value(code), Value(code), Value(D(rate))});
    c.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta, dftZaruRitOn) VALUES ('STUDIO', 'RA')"));
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, sng1) VALUES ('RI', 'RA', ?)"), {Value(D("20"))});
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, memo1, memo2, flg1) VALUES ('DA', 'N1', "
                             "'Pagamento a 30 giorni', 'NOTA;', ?)"),
              {Value(false)});
    c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, ContoRic) VALUES "
                             "('ONO', 'Onorari', 0, '7001'), ('SPE', 'Spese', 1, '7002')"));
    for (const char* code : {"ZCPA", "CPA"})
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, CodUM, TipoZaru, PctRicalcolo, CodIVAVen, "
                                 "ContoRic) VALUES (?, 'Contributo integrativo 4%', 'NR', 2, ?, '22', '7010')"),
                  {Value(code), Value(D("4"))});
    c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c) "
                             "VALUES ('@SERV@', 'DX', '1', 'NOTA', 'VEN', '')"));
    struct Client {
        const char* code;
        const char* name;
        const char* vat;
        const char* payment;
        bool noWithholding;
    };
    for (const Client& k : {Client{"C1", "Alfa S.r.l.", "22", "RD", false}, Client{"C2", "Beta Luigi", "N4", "", true}})
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcoivdf, cmclcocopa, NoRitenuta, "
                                 "DescAgg1) VALUES (?, ?, ?, ?, ?, 'N1')"),
                  {Value(k.code), Value(k.name), Value(k.vat), Value(k.payment), Value(k.noWithholding)});
    for (int dest : {3, 2, 1})
        c.execute(QStringLiteral("INSERT INTO Destinazioni (TipoAnag, CodAnag, CodDest, RagSoc, TipoDest) "
                                 "VALUES ('C', 'C1', ?, 'Sede', ?)"),
                  {Value(dest), Value(dest == 1 ? QString() : QStringLiteral("P"))});
    c.execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NOTA', 2026, '', 5)"));
    c.execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (1, 'MVMG', 20)"));
}

services::ParametriGenerazione BillingRun(const std::vector<long long>& ids) {
    services::ParametriGenerazione run;
    run.procedure = QStringLiteral("1");
    run.servicesRun = -1;
    run.generationDate = LocalDateTime(QDate(2026, 6, 30));
    run.ids = ids;
    return run;
}

services::BillingCollaborators QuietCollaborators() {
    services::BillingCollaborators with = services::StandardBillingCollaborators();
    with.progress = [](int, const QString&, double) {};
    return with;
}

}  // namespace velmarp::test
