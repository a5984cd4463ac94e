// A documents run: 10,000 pro-forma notes of 5 rows for 1,000 clients grouped
// into 1,000 invoices (headers copied, rows copied under their link back,
// totals, stock, every source row and note marked processed), against plain
// inserts of every row it wrote plus plain updates of the same source rows
// and notes, in the same run. SQLite always; PostgreSQL too when the private
// server's folder is given. Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"
#include "seeds/ShippedDocumentTypes.h"

using namespace velmarp;

namespace {

constexpr int kClients = 1000;
constexpr int kNotesEach = 10;
constexpr int kRowsEach = 5;

QString clientCode(int n) { return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')); }

std::vector<long long> fill(db::Connection& c) {
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (1, 2026, ?, ?, 'EUR')",
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    schema::AddShippedDocumentTypes(c);
    c.execute("UPDATE TipiDoc SET FlgScadenze = ?", {Value(false)});
    c.execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('22', 'Iva 22%', ?)",
              {Value(Decimal8::fromInt(22))});
    c.execute("INSERT INTO Tabelle (Cat, Cod, memo1, flg1) VALUES ('DX', '2', 'PROF|', ?)", {Value(false)});
    c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, NoMag) VALUES ('ONO', 'Onorari', 0, ?)",
              {Value(true)});
    for (int n = 1; n <= kClients; ++n)
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcoivdf, cmclcocopa) VALUES (?, ?, '22', 'RD')",
                  {Value(clientCode(n)), Value(QStringLiteral("Cliente %1").arg(n))});
    db::TableInserter headers(c, "MovMagTestata",
                              {"Esercizio", "Numero", "TipoDoc", "SerieDoc", "NumDoc", "DataDoc", "DataReg", "Causale",
                               "Deposito", "Stato", "TipoControparte", "Contropartita", "CodPag", "CodVal", "Cambio"});
    db::TableInserter rows(c, "MovimentiMagazzino",
                           {"Esercizio", "Numero", "NumRiga", "TipoDoc", "Stato", "Deposito", "Causale", "Articolo",
                            "Descrizione", "UM", "Quantita", "Costounitario", "PrzNetto", "CodIVA", "Aliquota", "TotImp",
                            "TotIVA", "TotRiga", "c_Prz", "c_TotImp", "c_TotIva", "c_TotRiga"});
    long long numero = 0;
    for (int n = 1; n <= kClients; ++n)
        for (int d = 0; d < kNotesEach; ++d) {
            ++numero;
            headers.insert({Value(1), Value(numero), Value("PROF"), Value(""), Value(numero),
                            Value(LocalDateTime(QDate(2026, 1 + d, 1 + n % 28))), Value(LocalDateTime(QDate(2026, 1, 1))),
                            Value("VEN"), Value("000"), Value(0), Value("C"), Value(clientCode(n)), Value("RD"),
                            Value("EUR"), Value(Decimal8::fromInt(1))});
            for (int r = 1; r <= kRowsEach; ++r) {
                const Decimal8 price = Decimal8::fromInt(10 * r);
                const Money imp = price.to<4>(Rounding::HalfUp);
                const Money iva = multiply<4>(imp, *Decimal8::parse("0.22"), Rounding::HalfUp);
                rows.insert({Value(1), Value(numero), Value(r), Value("PROF"), Value(0), Value("000"), Value("VEN"),
                             Value("ONO"), Value("Consulenza"), Value("NR"), Value(Decimal8::fromInt(1)), Value(price),
                             Value(price), Value("22"), Value(Decimal8::fromInt(22)), Value(imp), Value(iva),
                             Value(imp + iva), Value(price), Value(imp), Value(iva), Value(imp + iva)});
            }
        }
    c.execute("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (1, 'MVMG', ?)", {Value(numero + 1)});
    t.commit();
    std::vector<long long> ids;
    c.forEachRow("SELECT ID FROM MovMagTestata ORDER BY ID", {}, [&](const db::RowView& r) {
        ids.push_back(r.value(0).toInt());
        return true;
    });
    return ids;
}

struct TableRows {
    QString table;
    QStringList columns;
    std::vector<std::vector<Value>> rows;
};

TableRows readRows(db::Connection& c, const QString& table, const QString& condition) {
    TableRows t{table, {}, {}};
    for (const db::ColumnDef& col : c.catalogue()->table(table)->columns)
        if (!col.autoIncrement) t.columns << col.name;
    c.forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(c.dialect().identifiers(t.columns), c.dialect().identifier(table), condition),
                 {}, [&](const db::RowView& r) {
                     std::vector<Value> row;
                     for (int i = 0; i < r.fieldCount(); ++i) row.push_back(r.value(i));
                     t.rows.push_back(std::move(row));
                     return true;
                 });
    return t;
}

// The new headers and rows inserted again in another fiscal year, and every
// source row and note updated once by its key, in one transaction.
double plainWork(db::Connection& c) {
    std::vector<TableRows> tables{readRows(c, "MovMagTestata", "TipoDoc = 'FATT'"),
                                  readRows(c, "MovimentiMagazzino", "TipoDoc = 'FATT'")};
    for (TableRows& t : tables) {
        const int yearColumn = int(t.columns.indexOf("Esercizio"));
        for (std::vector<Value>& row : t.rows) row[size_t(yearColumn)] = Value(2);
    }
    return bench::MillisOf([&] {
        db::Transaction t = c.transaction();
        for (const TableRows& table : tables) {
            db::TableInserter inserter(c, table.table, table.columns);
            for (const std::vector<Value>& row : table.rows) inserter.insert(row);
        }
        for (long long numero = 1; numero <= kClients * kNotesEach; ++numero) {
            for (int r = 1; r <= kRowsEach; ++r)
                c.execute("UPDATE MovimentiMagazzino SET Stato = 11 WHERE Esercizio = 1 AND Numero = ? AND NumRiga = ?",
                          {Value(numero), Value(r)});
            c.execute("UPDATE MovMagTestata SET Stato = 11 WHERE Esercizio = 1 AND Numero = ?", {Value(numero)});
        }
        t.commit();
    });
}

void measure(const char* engine, db::Connection& c) {
    const std::vector<long long> ids = fill(c);
    services::ServicesContext context{documents::DocumentContext{c, "bench", "PC1", "EUR", 1}, "PC1"};
    services::ParametriGenerazione run;
    run.procedure = "2";
    run.groupByParty = -1;
    run.generationDate = LocalDateTime(QDate(2026, 12, 31));
    run.ids = ids;
    services::DocumentsRunInput input;
    input.generationDate = run.generationDate;
    const double selection = bench::MillisOf([&] {
        QString refusal;
        input.sources = services::SelectSourceDocuments(context, run, refusal);
        input.lines = services::LoadSourceRows(context, input.sources);
    });
    services::DocumentsRunCollaborators quiet;
    quiet.progress = [](int, const QString&, double) {};
    services::DocumentsRunOutcome outcome;
    const double generation = bench::MillisOf([&] { outcome = services::GenerateDocuments(context, input, quiet); });
    const double plain = plainWork(c);
    if (outcome.result != services::DocumentsRunDone || int(outcome.buffer.size()) != kClients * kNotesEach + 1)
        std::printf("docrun_failed_%s: %d result (%s%s)\n", engine, outcome.result,
                    qPrintable(outcome.stopMessage), outcome.error ? qPrintable(outcome.error->description) : "");
    std::printf("docrun_selection_%s: %.3f s\n", engine, selection / 1000.0);
    std::printf("docrun_generation_%s: %.3f s\n", engine, generation / 1000.0);
    std::printf("docrun_plain_work_%s: %.3f s\n", engine, plain / 1000.0);
    std::printf("docrun_generation_vs_plain_%s: %.2f x\n", engine, generation / plain);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_docrun_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       measure(qPrintable(engine), c);
                                   });
}
