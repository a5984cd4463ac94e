// The source documents of a documents run: grouping, what is selected, the
// rows loaded with the quantities proposed, and the descriptive-row template.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "billrun/BillingRunCandidates.h"
#include "docrun/ParametricText.h"
#include "services/DocumentsRunFixture.h"

namespace velmarp::services {
namespace {

using test::SourceDocSpec;
using test::SourceRowSpec;

class DocumentsSelection : public ::testing::TestWithParam<db::Engine> {
protected:
    // The declaration order matters: company is built from db, so db has to be constructed first
    // and destroyed last.
    test::ServicesDatabase db{GetParam()};
    test::DocumentsRunCompany company{db};

    // Returns one flag per selected document, in the order of the selection, so comparing the
    // vectors also checks how many documents were selected.
    std::vector<bool> breaks(const ParametriGenerazione& given) {
        // The selection takes the run by reference and writes to it (it fills sourceTypes, for
        // one), so it works on a copy here.
        ParametriGenerazione run = given;
        QString refusal;
        const DocSourceArray sources = SelectSourceDocuments(db.context(), run, refusal);
        std::vector<bool> result;
        for (const DocSource& s : sources) result.push_back(s.groupBreak);
        return result;
    }
};

// breaks has a flag for each document expected in the result, true where a new group starts; a
// document left out has no flag at all.
struct GroupingCase {
    const char* name;
    std::vector<SourceDocSpec> docs;
    bool grouped;
    std::vector<bool> breaks;
    // A value of 0 or more inserts an override row, so 0 would mean an override without flags,
    // which is not the same as no override.
    int overrideFlags = -1;  // the procedure's override of PROF; -1: none
};

// An empty std::function throws when called, so change is tested first and Doc(1) gives the plain
// default note.
SourceDocSpec Doc(long long numDoc, std::function<void(SourceDocSpec&)> change = {}) {
    SourceDocSpec d;
    d.numDoc = numDoc;
    if (change) change(d);
    return d;
}

// The flags follow the order of the selection, not that in which the notes were added. With two
// clients, notes 1 and 3 come out together and note 2 opens its own group: true, false, true. In
// the order of adding it would be three groups.
TEST_P(DocumentsSelection, GroupsBySelectionKeys) {
    const std::vector<GroupingCase> cases = {
        {"one client, same keys", {Doc(1), Doc(2), Doc(3)}, true, {true, false, false}},
        {"payment terms differ", {Doc(1), Doc(2, [](auto& d) { d.codPag = "BB"; })}, true, {true, true}},
        {"destinations without separate invoicing",
         {Doc(1, [](auto& d) { d.codDest = "C1"; d.nrDest = 1; }), Doc(2, [](auto& d) { d.codDest = "C1"; d.nrDest = 2; })},
         true,
         {true, false}},
        {"a destination invoiced separately",
         {Doc(1, [](auto& d) { d.codDest = "C1"; d.nrDest = 1; }), Doc(2, [](auto& d) { d.codDest = "C1"; d.nrDest = 3; })},
         true,
         {true, true}},
        {"warehouses differ", {Doc(1), Doc(2, [](auto& d) { d.deposito = "001"; })}, true, {true, true}},
        {"warehouses kept together", {Doc(1), Doc(2, [](auto& d) { d.deposito = "001"; })}, true, {true, false}, 1},
        {"two clients", {Doc(1), Doc(2, [](auto& d) { d.client = "C2"; }), Doc(3)}, true, {true, false, true}},
        // Notes priced with VAT go together after the client's notes priced without.
        {"prices with and without VAT",
         {Doc(1), Doc(2, [](auto& d) { d.vatInclusive = true; }), Doc(3)}, true, {true, false, true}},
        {"a client no longer on the register is left out",
         {Doc(1), Doc(2, [](auto& d) { d.client = "NESSUNO"; }), Doc(3)}, true, {true, false}},
        {"no grouping", {Doc(1), Doc(2), Doc(3)}, false, {true, true, true}},
        {"no grouping, same number in two fiscal years",
         {Doc(5), Doc(5, [](auto& d) { d.esercizio = 2; })}, false, {true, true}},
    };
    // All cases share one database, so each one first clears the notes, their rows and the
    // overrides left by the case before it. An override left in place would change how the next
    // notes are grouped.
    for (const GroupingCase& k : cases) {
        SCOPED_TRACE(k.name);
        db::Connection& c = db.connection();
        c.execute(QStringLiteral("DELETE FROM MovimentiMagazzino"));
        c.execute(QStringLiteral("DELETE FROM MovMagTestata"));
        c.execute(QStringLiteral("DELETE FROM TipiDocExt WHERE Tipo = 'DX'"));
        // The flag is cleared everywhere and then set on destination 3 alone. That is why notes
        // for destinations 1 and 2 share a group, while one for destination 3 starts another.
        c.execute(QStringLiteral("UPDATE Destinazioni SET FatturazioneSeparata = ?"), {Value(false)});
        c.execute(QStringLiteral("UPDATE Destinazioni SET FatturazioneSeparata = ? WHERE CodDest = 3"), {Value(true)});
        // Flag 1 is what tells the two warehouse cases apart: the same two notes give true, true
        // without the override and true, false with it.
        if (k.overrideFlags >= 0)
            c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, Flags) "
                                     "VALUES ('PROF', 'DX', '2', 'FATT', 'VEN', ?)"),
                      {Value(k.overrideFlags)});
        std::vector<long long> ids;
        for (const SourceDocSpec& d : k.docs) ids.push_back(company.add(d));
        EXPECT_EQ(breaks(test::DocumentsRun(ids, k.grouped)), k.breaks);
    }
}

// A note stays selectable while partly processed (state 7) but not once completed (state 10), and
// a type the procedure does not take is dropped even when its ID is given.
TEST_P(DocumentsSelection, SelectsOnlyOpenDocumentsOfTypesThatMakeNewOnes) {
    const long long open = company.add(Doc(1));
    const long long processed = company.add(Doc(2, [](auto& d) { d.stato = 10; }));
    const long long partly = company.add(Doc(3, [](auto& d) { d.stato = 7; }));
    const long long invoice = company.add(Doc(4, [](auto& d) { d.tipoDoc = "FATT"; }));
    // All four IDs are passed, so the two documents missing from the result were dropped by state
    // and type, not by the ID list.
    ParametriGenerazione run = test::DocumentsRun({open, processed, partly, invoice});
    QString refusal;
    DocSourceArray sources = SelectSourceDocuments(db.context(), run, refusal);
    // This has to be an ASSERT: the lines below index the array and would read past its end if
    // fewer documents came back.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].numDoc, 1);
    EXPECT_EQ(sources[1].numDoc, 3);
    EXPECT_EQ(run.sourceTypes, QStringList{QStringLiteral("PROF")});  // from the procedure
    EXPECT_EQ(sources[0].newDocTipo, QStringLiteral("FATT"));
    EXPECT_EQ(sources[0].ragioneSociale, QStringLiteral("Alfa S.r.l."));

    // An ID list without IDs selects nothing; the ranges select when asked to.
    run.ids.clear();
    // The run still has selectByIds set, so the empty list is taken literally and does not mean
    // "no filter".
    EXPECT_TRUE(SelectSourceDocuments(db.context(), run, refusal).empty());
    run.selectByIds = false;
    // Numbers 2 to 9 cover the completed note 2, the partly processed note 3 and invoice 4; state
    // and type leave note 3 alone.
    run.numberFrom = 2;
    run.numberTo = 9;
    sources = SelectSourceDocuments(db.context(), run, refusal);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].numDoc, 3);

    // A type code that tries to widen the statement is only a code.
    run.sourceTypes = QStringList{QStringLiteral("PROF') OR ('1'='1")};
    // The range still covers note 3, so the empty result comes from the type code: the whole text,
    // quotes included, is compared as one code and matches no type.
    EXPECT_TRUE(SelectSourceDocuments(db.context(), run, refusal).empty());
}

// The billing-run window's list of a documents procedure: the open notes
// of every fiscal year whose party has a main row, a supplier's too, each
// with its party's name; its count, made without the columns' joins, counts
// the same rows.
TEST_P(DocumentsSelection, TheWindowListsTheOpenNotesOfListedPartiesAndCountsThemAlike) {
    db::Connection& c = db.connection();
    const long long open = company.add(Doc(1));
    const long long secondYear = company.add(Doc(2, [](auto& d) { d.esercizio = 2; }));
    const long long partly = company.add(Doc(3, [](auto& d) { d.stato = 7; }));
    company.add(Doc(4, [](auto& d) { d.stato = 10; }));             // completed
    company.add(Doc(5, [](auto& d) { d.tipoDoc = "FATT"; }));       // not a source type
    const long long orphan = company.add(Doc(6));
    const long long supplier = company.add(Doc(7));
    // No party has this code, so the note has to drop out of the list and of the count alike,
    // although it is open and of the right type.
    c.execute("UPDATE MovMagTestata SET Contropartita = 'NESSUNO' WHERE ID = ?", {Value(orphan)});
    c.execute("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc) VALUES ('F1', 'Gamma S.p.A.')");
    // With the party type set to F the name has to come from the supplier's row inserted above,
    // not from the clients.
    c.execute("UPDATE MovMagTestata SET TipoControparte = 'F', Contropartita = 'F1' WHERE ID = ?", {Value(supplier)});

    const QStringList types{QStringLiteral("PROF")};
    const QString select = DocumentCandidatesSelect(c.dialect(), types);
    const QString counted = DocumentCandidatesCountSelect(c.dialect(), types);
    // Wraps either statement as a subquery, so both must be valid there and expose the columns the
    // condition names. The IDs are sorted because the statements promise no order; the expected
    // lists therefore rely on IDs that grow as notes are added.
    const auto ids = [&](const QString& from, const QString& condition) {
        std::vector<long long> listed = ReadCandidateIds(c, QStringLiteral("SELECT q.id FROM (%1) q WHERE %2").arg(from, condition));
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    // Every candidate, from the list itself and from its count statement.
    for (const QString& from : {select, counted})
        EXPECT_EQ(ids(from, QStringLiteral("q.id > 0")), (std::vector<long long>{open, secondYear, partly, supplier}));
    std::map<long long, QString> names;
    c.forEachRow(QStringLiteral("SELECT q.id, q.ragsoc FROM (%1) q").arg(select), {}, [&](const db::RowView& r) {
        names[r.value(0).toInt()] = r.value(1).toText();
        return true;
    });
    // An ID missing from the list would give an empty name through operator[], so these checks
    // also fail when the row itself is absent.
    EXPECT_EQ(names[open], QStringLiteral("Alfa S.r.l."));
    EXPECT_EQ(names[supplier], QStringLiteral("Gamma S.p.A."));
    // The count statement gives the columns the range filters name, as the list does.
    for (const QString& from : {select, counted})
        EXPECT_EQ(ids(from, QStringLiteral("q.numdoc BETWEEN 2 AND 3 AND q.datadoc > %1 AND q.codanag <> ''")
                                .arg(c.dialect().dateLiteral(QDate(2000, 1, 1)))),
                  (std::vector<long long>{secondYear, partly}));
}

TEST_P(DocumentsSelection, RefusesAGenerationDateOutsideTheFiscalYear) {
    ParametriGenerazione run = test::DocumentsRun({company.add(Doc(1))});
    // The current fiscal year is 2026, so a date ten days into 2027 stops the selection: it
    // returns no documents and puts the reason in refusal.
    run.generationDate = LocalDateTime(QDate(2027, 1, 10));
    QString refusal;
    EXPECT_TRUE(SelectSourceDocuments(db.context(), run, refusal).empty());
    EXPECT_EQ(refusal, QStringLiteral("Attenzione: La data di creazione documenti 10/01/2027 non rientra "
                                      "nell'esercizio corrente [2026]. Cambiare l'esercizio di competenza prima di "
                                      "generare i nuovi documenti."));
}

// Quantities are kept as text and converted with test::D when compared. state is empty for a row
// that is not reviewed, which differs from any of the Take values.
struct LoadCase {
    const char* name;
    SourceRowSpec row;
    bool review;
    const char* toTake;
    std::optional<int> state;
    const char* taken;
};

TEST_P(DocumentsSelection, ProposesTheQuantityToTake) {
    // Without this setting on the type, the rows would not be put up for review, which four of the
    // cases expect.
    db.connection().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(true)});
    // The arguments are the row's quantity, the part already processed and the part marked to be
    // processed next.
    auto row = [](const char* qta, const char* qte, const char* qtp) {
        SourceRowSpec r;
        r.quantita = qta;
        r.qte = qte;
        r.qtp = qtp;
        return r;
    };
    SourceRowSpec descriptive;
    descriptive.articolo.clear();
    descriptive.quantita = "3";
    // The rest is quantity less processed, here 10 - 4 = 6, and it is proposed when nothing is
    // marked. A mark of 2 is below the rest, so it is partial; a mark of 8 stays as the quantity
    // to take, but only 6 counts as taken. With 12 processed out of 10 the rest would be -2 and is
    // held at 0.
    const std::vector<LoadCase> cases = {
        {"rest", row("10", "4", "0"), true, "6", TakeFinal, "6"},
        {"part of the rest", row("10", "4", "2"), true, "2", TakePartial, "2"},
        {"more than the rest", row("10", "4", "8"), true, "8", TakeFinal, "6"},
        {"processed beyond the quantity", row("10", "12", "0"), true, "0", TakeFinal, "0"},
        {"no article: no review", descriptive, false, "3", std::nullopt, "0"},
    };
    for (const LoadCase& k : cases) {
        SCOPED_TRACE(k.name);
        SourceDocSpec d = Doc(1);
        d.rows = {k.row};
        ParametriGenerazione run = test::DocumentsRun({company.add(d)});
        QString refusal;
        const DocSourceArray sources = SelectSourceDocuments(db.context(), run, refusal);
        ASSERT_EQ(sources.size(), 1u);
        const DocLineArray lines = LoadSourceRows(db.context(), sources);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].review, k.review);
        EXPECT_EQ(lines[0].toTake, test::D(k.toTake));
        EXPECT_EQ(lines[0].state, k.state);
        EXPECT_EQ(lines[0].taken, test::D(k.taken));
        // Notes of earlier cases stay in the table, all with number 1; completing them keeps them
        // out of any later selection.
        db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 10"));
    }
}

TEST_P(DocumentsSelection, LoadsOnlyOpenRowsAndFindsThemByDocument) {
    SourceDocSpec a = Doc(1);
    a.rows = {SourceRowSpec{}, SourceRowSpec{}, SourceRowSpec{}};
    // Closing the middle row shows that the open ones keep their own numbers, 1 and 3, and are not
    // renumbered on loading.
    a.rows[1].stato = 8;
    SourceDocSpec b = Doc(2);
    b.rows = {SourceRowSpec{}, SourceRowSpec{}};
    b.rows[0].stato = 10;
    ParametriGenerazione run = test::DocumentsRun({company.add(a), company.add(b)});
    QString refusal;
    const DocSourceArray sources = SelectSourceDocuments(db.context(), run, refusal);
    const DocLineArray lines = LoadSourceRows(db.context(), sources);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].numRiga, 1);
    EXPECT_EQ(lines[1].numRiga, 3);
    EXPECT_EQ(lines[2].numRiga, 2);
    // The search returns the first and last index into lines, both inclusive. The three loaded
    // rows are two of note 1 followed by one of note 2, hence 0 to 1 and 2 to 2.
    int first = 0, last = 0;
    RicercaRigheDocumento(lines, 1, sources[1].numero, first, last);
    EXPECT_EQ(std::pair(first, last), std::pair(2, 2));
    RicercaRigheDocumento(lines, 1, sources[0].numero, first, last);
    EXPECT_EQ(std::pair(first, last), std::pair(0, 1));
    // first and last still hold 0 and 1 from the previous call, so the search must write -1 to
    // both when a document has no rows.
    RicercaRigheDocumento(lines, 1, 999, first, last);
    EXPECT_EQ(std::pair(first, last), std::pair(-1, -1));
}

TEST_P(DocumentsSelection, ExpandsTemplatesWithTheSourceHeader) {
    company.add(Doc(42, [](auto& d) { d.serie = "B"; }));
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Cambio = ?"), {Value(test::D("1.5"))});
    const db::Recordset header = db.connection().query(QStringLiteral("SELECT * FROM MovMagTestata"));
    // A placeholder is the name of a header column, with spaces around it ignored. An unknown name
    // becomes empty text, and a brace never closed stays as written. The first closing brace ends
    // the placeholder, so a second one is plain text. Dates come out as day/month/year and
    // decimals with a comma.
    const std::pair<const char*, const char*> cases[] = {
        {"Rif. {TipoDoc} n. {NumDoc}/{SerieDoc} del {DataDoc}.", "Rif. PROF n. 42/B del 15/03/2026."},
        {"Senza segnaposti", "Senza segnaposti"},
        {"", ""},
        {"{Inesistente}x{TipoDoc}", "xPROF"},
        {"cambio {Cambio}", "cambio 1,5"},
        {"aperta {TipoDoc", "aperta {TipoDoc"},
        {"{ TipoDoc }}", "PROF}"},
    };
    // The template is added to the failure message, since these cases have no name of their own.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ElaboraStringaParametrica(QString::fromUtf8(text), header), QString::fromUtf8(expected)) << text;
}

// Tests written with TEST_P run only once the suite is instantiated; GetParam() then gives the
// fixture the engine for its database.
VELMARP_ON_BOTH_ENGINES(DocumentsSelection);

}  // namespace
}  // namespace velmarp::services
