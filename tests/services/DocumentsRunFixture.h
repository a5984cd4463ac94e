#pragma once
// The company of the documents-run tests: the billing company with
// procedure "2" turning pro-forma notes (PROF) into invoices (FATT), a second
// fiscal year (2025), and helpers to write pro-forma notes with rows and to
// run selection, loading and generation in a row.

#include <gtest/gtest.h>

#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"
#include "services/BillingFixture.h"

namespace velmarp::test {

struct SourceRowSpec {
    QString articolo = QStringLiteral("ONO");
    QString quantita = QStringLiteral("1");
    QString prezzo = QStringLiteral("100");
    QString qte = QStringLiteral("0");
    QString qtp = QStringLiteral("0");
    int stato = 0;
    QString codIva = QStringLiteral("22");
    QString descrizione = QStringLiteral("Consulenza");
};

struct SourceDocSpec {
    QString client = QStringLiteral("C1");
    long long numDoc = 1;
    int esercizio = 1;
    QString serie;
    QString codPag = QStringLiteral("RD");
    QString deposito = QStringLiteral("000");
    QString codDest;
    int nrDest = 0;
    int stato = 0;
    QString tipoDoc = QStringLiteral("PROF");
    QString note;
    bool vatInclusive = false;  // the rows' prices include VAT
    std::vector<SourceRowSpec> rows = {SourceRowSpec{}};
};

class DocumentsRunCompany {
public:
    explicit DocumentsRunCompany(ServicesDatabase& db);

    // Writes the note with its rows (amounts = quantity × price, 22 % VAT
    // where the code is "22", taken out of that amount when the prices
    // include VAT, as the editor stores it); answers its ID. Registration numbers count
    // from 100 in each fiscal year.
    long long add(const SourceDocSpec& doc);
    long long numeroOf(long long id);
    const std::vector<long long>& ids() const { return ids_; }

private:
    ServicesDatabase& db_;
    std::vector<long long> ids_;
    std::map<int, long long> next_;
};

// Procedure "2" over the given notes, grouped by client, dated 30 June 2026.
services::ParametriGenerazione DocumentsRun(const std::vector<long long>& ids, bool grouped = true);

// The program's collaborators without the progress window and due dates.
services::DocumentsRunCollaborators QuietDocumentsRun();

// Selection, loading, `adjust` on the loaded rows, generation.
services::DocumentsRunOutcome RunDocuments(
    ServicesDatabase& db, services::ParametriGenerazione run,
    const std::function<void(services::DocumentsRunInput&)>& adjust = {},
    const services::DocumentsRunCollaborators& with = QuietDocumentsRun());

// Every row of the tables a run writes, in key order, as text.
QString RunSnapshot(db::Connection& c);

}  // namespace velmarp::test
