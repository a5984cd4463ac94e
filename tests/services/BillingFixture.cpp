/*
 * Prepares and drives billing runs for the service tests. AddBillingCompany writes rows that refer
 * to one another by code, BillingRun and QuietCollaborators give the input of a run, and
 * RunOnTwoWorkstations lets two processes work on the same database at once. RowsAsText turns
 * query results into one string, by which the outcomes of two runs can be compared.
 */
#include "services/BillingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

#include "core/LocalDateTime.h"
#include "db/Connection.h"

namespace velmarp::test {

void AddBillingCompany(ServicesDatabase& db) {
    db::Connection& c = db.connection();
    // Only the first pair spells out its type; the other elements take it from there. The code
    // serves as the description too.
    for (const auto& [code, rate] : {std::pair{"22", "22"}, {"E15", "0"}, {"N4", "0"}})
        c.execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES (?, ?, ?)"),
                  {Value(code), Value(code), Value(D(rate))});
    // The company names RA, and the next row gives RA its rate of 20, so the two must keep the
    // same code.
    c.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta, dftZaruRitOn) VALUES ('STUDIO', 'RA')"));
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, sng1) VALUES ('RI', 'RA', ?)"), {Value(D("20"))});
    // N1 is the code both clients carry in DescAgg1 below.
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
    // The clients take different paths: C1 has VAT 22, a payment code and withholding, while C2
    // has N4 at rate 0, an empty payment code and withholding switched off.
    for (const Client& k : {Client{"C1", "Alfa S.r.l.", "22", "RD", false}, Client{"C2", "Beta Luigi", "N4", "", true}})
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcoivdf, cmclcocopa, NoRitenuta, "
                                 "DescAgg1) VALUES (?, ?, ?, ?, ?, 'N1')"),
                  {Value(k.code), Value(k.name), Value(k.vat), Value(k.payment), Value(k.noWithholding)});
    // Inserted from 3 down to 1, so insertion order and number order differ. Destination 1 has an
    // empty type, the other two have P.
    for (int dest : {3, 2, 1})
        c.execute(QStringLiteral("INSERT INTO Destinazioni (TipoAnag, CodAnag, CodDest, RagSoc, TipoDest) "
                                 "VALUES ('C', 'C1', ?, 'Sede', ?)"),
                  {Value(dest), Value(dest == 1 ? QString() : QStringLiteral("P"))});
    // Both counters start above zero, so numbering that began afresh would show. The year is that
    // of the date in BillingRun.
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

// Keeps the standard collaborators except for the progress callback, which does nothing here.
services::BillingCollaborators QuietCollaborators() {
    services::BillingCollaborators with = services::StandardBillingCollaborators();
    with.progress = [](int, const QString&, double) {};
    return with;
}

// Two forked children wait at a pipe and are let go together. Their exit codes come back in
// ascending order, so the caller cannot tell which workstation gave which: 0 and 7 give {0, 7}
// either way. The result of work travels as an exit status, so only values from 0 to 255 survive.
// Besides these, 90 means the gate closed without a byte, 93 that an exception was caught, and -1
// that a child did not exit normally. An empty list means that the pipe or a fork failed.
std::vector<int> RunOnTwoWorkstations(ServicesDatabase& db,
                                      const std::function<int(services::ServicesContext& context, int which)>& work) {
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> children;
    const char* workstations[] = {"WS_A", "WS_B"};
    for (int which = 0; which < 2; ++which) {
        const pid_t pid = fork();
        if (pid < 0) return {};
        if (pid == 0) {
            // If the child kept its own copy of the writing end open, its read would not see the
            // end of the pipe should the parent go away.
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 1) _exit(90);
            int code = 91;
            try {
                db::ConnectionSettings settings = db.settings();
                // With a minute to wait, a child that meets the other's lock waits for it instead
                // of failing early.
                settings.busyTimeoutMs = settings.lockTimeoutMs = 60000;
                // A database connection must not be used on both sides of a fork, so each child
                // opens its own and takes only the settings and the catalogue from the inherited
                // object.
                auto connection = db::OpenConnection(settings);
                connection->setCatalogue(db.connection().catalogue());
                const QString workstation = QString::fromLatin1(workstations[which]);
                services::ServicesContext context{documents::DocumentContext{*connection, QStringLiteral("mario"),
                                                                             workstation, QStringLiteral("EUR"), 1},
                                                  workstation};
                code = work(context, which);
            } catch (...) {
                code = 93;
            }
            // _exit skips exit handlers, static destructors and the destructors of objects copied
            // from the parent, whose database is still in use there.
            _exit(code);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    // One byte for each child, written once both exist, so neither gets a head start from the
    // order of the forks.
    if (write(gate[1], "gg", 2) != 2) ADD_FAILURE() << "processes not started";
    close(gate[1]);
    std::vector<int> codes;
    for (pid_t pid : children) {
        int status = 0;
        // Both children are waited for, so none is left behind and their work is finished when the
        // caller reads the database.
        waitpid(pid, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The rows come in the query's own order, so a query needs an ORDER BY for its text to be
// comparable. The query text heads its rows, which shows the table in which two dumps differ.
QString RowsAsText(db::Connection& c, const std::vector<const char*>& queries) {
    QString text;
    for (const char* sql : queries) {
        db::Recordset r = c.query(QString::fromLatin1(sql));
        text += QString::fromLatin1(sql) + QLatin1Char('\n');
        for (; !r.eof(); r.moveNext()) {
            for (int i = 0; i < r.fieldCount(); ++i) text += r.value(i).toText() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

}  // namespace velmarp::test
