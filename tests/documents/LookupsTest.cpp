// Party, article and note look-ups of the document editor and the runs.

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "editor/PartyDefaults.h"
#include "lookups/ArticleCodes.h"
#include "lookups/DocumentNotes.h"
#include "lookups/FeeDefaults.h"
#include "lookups/FiscalYearClosing.h"
#include "lookups/PartyState.h"

namespace velmarp::documents {
namespace {

// Runs the look-ups against a company database created anew for each test, once per engine
// parameter. A test inserts the few rows it needs through the connection c, calls the look-up with
// db.context() and compares what comes back, mostly from a table of cases. Several look-ups answer
// through a reference argument, so the tests put a marker such as "prima" there first: it shows
// whether the look-up wrote to the argument or left it alone. Rows inserted by one test are not
// there for the next.
class Lookups : public ::testing::TestWithParam<db::Engine> {
protected:
    // Must stay above c, which is taken from it: members are initialised in the order they are
    // declared.
    test::DocumentsDatabase db{GetParam()};
    db::Connection& c = db.connection();

    // Stores a note in Tabelle under category DA. The types are a list in which every entry ends
    // with a semicolon; the automatic flag separates the notes of the day from those assigned to
    // clients, and the two dates bound an automatic note.
    void note(const char* code, const char* text, const char* types, bool automatic, QDate from = {}, QDate to = {}) {
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, memo1, memo2, flg1, dt1, dt2) VALUES ('DA', ?, ?, ?, ?, ?, ?)"),
                  {Value(code), Value(text), Value(types), Value(automatic), Value(from), Value(to)});
    }
    // An empty barcode is stored as null, not as an empty text. The general supplier code is
    // derived from the article's, so ONO gets GEN-ONO.
    void article(const char* code, const char* description, const char* barcode, int state = 0) {
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, CodBar, Stato, ArticoloFornitore) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {Value(code), Value(description), *barcode ? Value(barcode) : Value(), Value(state),
                   Value(QStringLiteral("GEN-") + code)});
    }
    // Further barcodes live in ArticoliExt beside the supplier codes, told apart by Tipo.
    void extraBarcode(const char* code, const char* barcode) {
        c.execute(QStringLiteral("INSERT INTO ArticoliExt (CodArt, Tipo, CodSub) VALUES (?, 'BARCODE', ?)"),
                  {Value(code), Value(barcode)});
    }
};

// Clients and suppliers have their own tables; other kinds are found in Anagrafiche by kind and
// code together, which is why A and O can share 000001 with different states. A null state, an
// unknown kind and a missing or empty code all count as 0.
TEST_P(Lookups, PartyStatesAndTheirTexts) {
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, Stato) VALUES ('C1', 0), ('C2', -1), ('C3', -3), ('C4', NULL)"));
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, Stato) VALUES ('F1', -2)"));
    c.execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Stato) VALUES ('A', '000001', -1), ('O', '000001', 0)"));
    struct Case {
        const char* type;
        const char* code;
        int state;
        const char* text;
    };
    const Case cases[] = {
        {"C", "C1", 0, "prima"},          {"C", "C2", -1, "bloccato"},   {"C", "C3", -3, "non solvente"},
        {"C", "C4", 0, "prima"},          {"F", "F1", -2, "annullato"},  {"A", "000001", -1, "bloccato"},
        {"O", "000001", 0, "prima"},      {"X", "000001", 0, "prima"},   {"C", "NONE", 0, "prima"},
        {"C", "", 0, "prima"},
    };
    for (const Case& k : cases) {
        // State 0 leaves the caller's text as it was; only a negative state replaces it.
        QString text = "prima";
        EXPECT_EQ(RecuperoStatoAnagrafica(db.context(), k.type, k.code, text), k.state) << k.type << k.code;
        EXPECT_EQ(text, k.text) << k.type << k.code;
    }
}

TEST_P(Lookups, MissingTaxIdsOfAPartyFollowItsKind) {
    // The bound values go in pairs, not subject to VAT first and private person second, one pair
    // for each client.
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclpiva, cmclcfiscale, NonSoggettoIva, cmclpersfis) VALUES "
                             "('SRL', '', '01234567890', ?, ?), ('PF', '', 'RSSMRA80A01H501U', ?, ?), "
                             "('PF0', '', '', ?, ?), ('NS', '', 'X', ?, ?)"),
              {Value(false), Value(false), Value(false), Value(true), Value(false), Value(true), Value(true), Value(false)});
    // A supplier with a fiscal code is still warned about the missing VAT number.
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmfopiva, cmfocfiscale) VALUES ('F1', '', 'X')"));
    const QString head = QStringLiteral("Attenzione: verificare l'anagrafica per il codice ");
    const struct {
        const char* type;
        const char* code;
        QString warning;
    } cases[] = {
        {"C", "SRL", head + "SRL\n - Partita I.V.A. mancante!"},
        {"C", "PF", QString()},  // a private person has no VAT number
        {"C", "PF0", head + "PF0\n - Codice Fiscale mancante!"},
        {"C", "NS", QString()},  // not subject to VAT
        {"F", "F1", head + "F1\n - Partita I.V.A. mancante!"},
    };
    for (const auto& k : cases) {
        const std::optional<PartyHeaderDefaults> read = ReadPartyHeaderDefaults(db.context(), k.type, k.code);
        // Stops the test when the party is not found, since the next line dereferences the result.
        ASSERT_TRUE(read) << k.code;
        EXPECT_EQ(read->taxIdsWarning, k.warning) << k.code;
    }
}

// The note codes come from the client's two fields, in that order, and each text found ends with a
// line break. A document type must equal a whole entry of the note's list, ignoring case: "pa;"
// serves PA, while PAX matches nothing here.
TEST_P(Lookups, ClientNotesFollowTheDocumentType) {
    note("N1", "Pagamento anticipato", "FA;PA;", false);
    note("N2", "Spedire per PEC", "pa;", false);
    note("N3", "Nota automatica", "PA;", true, QDate(2026, 1, 1), QDate(2026, 12, 31));
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, DescAgg1, DescAgg2) VALUES ('C1', 'N1', 'N2'), "
                             "('C2', '', 'N3'), ('C3', 'NX', 'N1')"));
    EXPECT_EQ(RecuperoNoteCliente(db.context(), "C", "C1", "PA"), "Pagamento anticipato\nSpedire per PEC\n");
    EXPECT_EQ(RecuperoNoteCliente(db.context(), "C", "C1", "FA"), "Pagamento anticipato\n");
    EXPECT_EQ(RecuperoNoteCliente(db.context(), "C", "C1", "PAX"), "");
    EXPECT_EQ(RecuperoNoteCliente(db.context(), "C", "C2", "PA"), "") << "an automatic note is not a client's";
    EXPECT_EQ(RecuperoNoteCliente(db.context(), "C", "C3", "FA"), "Pagamento anticipato\n") << "a missing code is skipped";
    // C1 exists as a client only; asked for as a supplier it has no notes.
    EXPECT_EQ(RecuperoNoteCliente(db.context(), "F", "C1", "PA"), "");
    EXPECT_EQ(RecuperoNoteCliente(db.context(), "C", "NONE", "PA"), "");
}

// B is inserted before A, so the expected order can only come from sorting by code. Both ends of
// the period count: on 10 March A, valid that one day, appears and C, which ended on the 9th, does
// not; on the 9th it is the other way round. D is not automatic and E is for another type.
TEST_P(Lookups, AutomaticNotesOfTheDayInCodeOrder) {
    note("B", "Seconda", "FA;PA;", true, QDate(2026, 3, 1), QDate(2026, 3, 31));
    note("A", "Prima", "PA;", true, QDate(2026, 3, 10), QDate(2026, 3, 10));
    note("C", "Scaduta", "PA;", true, QDate(2026, 1, 1), QDate(2026, 3, 9));
    note("D", "Del cliente", "PA;", false, QDate(2026, 1, 1), QDate(2026, 12, 31));
    note("E", "Altro tipo", "PAX;", true, QDate(2026, 1, 1), QDate(2026, 12, 31));
    struct Case {
        const char* type;
        QDate date;
        const char* notes;
    };
    const Case cases[] = {
        {"PA", QDate(2026, 3, 10), "Prima\nSeconda\n"},
        {"FA", QDate(2026, 3, 10), "Seconda\n"},
        {"PA", QDate(2026, 3, 9), "Seconda\nScaduta\n"},
        {"PA", QDate(2026, 4, 1), ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(RecuperoNoteAutomatiche(db.context(), k.type, k.date), k.notes) << k.type << k.date.toString(Qt::ISODate).toStdString();
}

TEST_P(Lookups, ArticleStateAndSupplierCodes) {
    article("ONO", "Onorario", "", -2);
    c.execute(QStringLiteral("INSERT INTO ArticoliExt (CodArt, Tipo, CodSub, str30a) VALUES ('ONO', 'FORNITORE', 'F1', 'F1-ONO')"));
    EXPECT_EQ(RecuperoStatoArticolo(db.context(), "ONO"), -2);
    EXPECT_EQ(RecuperoStatoArticolo(db.context(), "NONE"), 0);
    EXPECT_EQ(RecuperoStatoArticolo(db.context(), ""), 0);
    // For a supplier only that supplier's own code will do: F2 has none and gets an empty text,
    // not GEN-ONO. For a client the article's general supplier code is given.
    EXPECT_EQ(RecuperoCodiceArticoloFornitore(db.context(), "ONO", "F", "F1"), "F1-ONO");
    EXPECT_EQ(RecuperoCodiceArticoloFornitore(db.context(), "ONO", "F", "F2"), "");
    EXPECT_EQ(RecuperoCodiceArticoloFornitore(db.context(), "ONO", "C", "F1"), "GEN-ONO");
    EXPECT_EQ(RecuperoCodiceArticoloFornitore(db.context(), "NONE", "C", "F1"), "");
}

// Matches are gathered from the catalogue and from the further barcodes, and the chooser is called
// only when there are several. If it is closed, a single catalogue match still wins, as A1 does
// for 800111; two catalogue matches, as for 800222, leave the search without a result.
TEST_P(Lookups, BarcodesFoundOnceOrChosen) {
    article("A1", "Primo", "800111");
    article("A2", "Secondo", "800222");
    article("A3", "Terzo", "800222");
    article("A4", "Quarto", "");
    extraBarcode("A4", "800444");
    extraBarcode("A4", "800111");

    std::vector<std::vector<QString>> offered;
    QString answer;
    // Stands in for the selection list: it records what was offered and returns the prepared
    // answer, where an empty text means that the list was closed.
    const ArticleChooser chooser = [&](const QString& title, const std::vector<ArticleChoice>& choices) {
        EXPECT_EQ(title, "Ricerca articolo per barcode");
        offered.emplace_back();
        for (const ArticleChoice& c : choices) offered.back().push_back(c.code + "=" + c.description);
        return answer;
    };
    struct Case {
        const char* what;
        const char* barcode;
        const char* chosen;
        int result;
        const char* code;
        std::vector<QString> offered;  // empty: no choice
    };
    const Case cases[] = {
        {"unknown", "999", "", -9, "", {}},
        {"one item", "800444", "", 0, "A4", {}},
        {"one in the catalogue, one among further barcodes, closed", "800111", "", 0, "A1", {"A1=Primo", "A4=Quarto"}},
        {"the same, chosen", "800111", "A4", 0, "A4", {"A1=Primo", "A4=Quarto"}},
        {"twice in the catalogue, closed", "800222", "", -9, "", {"A2=Secondo", "A3=Terzo"}},
        {"twice in the catalogue, chosen", "800222", "A3", 0, "A3", {"A2=Secondo", "A3=Terzo"}},
    };
    for (const Case& k : cases) {
        offered.clear();
        answer = k.chosen;
        // A failed search returns -9 and also empties the code, so the marker must be gone in
        // every case.
        QString code = "prima";
        EXPECT_EQ(RicercaArticoloBarcode(db.context(), k.barcode, code, chooser), k.result) << k.what;
        EXPECT_EQ(code, k.code) << k.what;
        if (k.offered.empty()) {
            EXPECT_TRUE(offered.empty()) << k.what;
        } else {
            // Exactly one list may be shown per search; the check also guards the index below.
            ASSERT_EQ(offered.size(), 1u) << k.what;
            EXPECT_EQ(offered[0], k.offered) << k.what;
        }
    }
    QString code;
    // Without a chooser the outcome is that of a closed list, the single catalogue match.
    EXPECT_EQ(RicercaArticoloBarcode(db.context(), "800111", code, nullptr), 0) << "a busy list offers no choice";
    EXPECT_EQ(code, "A1");
}

// The two questions are independent. Year 1 is closed by its flag of 2 but has no stock closing
// date; year 2 has flag 1 and is open, yet its stock is closed by the date. A year without a row
// is open in both senses.
TEST_P(Lookups, ClosedYearAndClosedStock) {
    c.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczflag, dtChiusuraMag) VALUES "
                             "(1, 2025, 2, NULL), (2, 2026, 1, ?)"),
              {Value(QDate(2026, 6, 30))});
    struct Case {
        int year;
        bool stock;
        bool closed;
        QDate closingDate;
    };
    const Case cases[] = {
        {1, false, true, {}}, {1, true, false, {}}, {2, false, false, {}}, {2, true, true, QDate(2026, 6, 30)},
        {3, false, false, {}}, {3, true, false, {}},
    };
    for (const Case& k : cases) {
        QDateTime closing;
        EXPECT_EQ(ControlloEsercizioChiuso(db.context(), k.year, k.stock, closing), k.closed) << k.year << k.stock;
        // The date is filled in only when the stock is closed; otherwise it stays invalid, even
        // for the closed year 1.
        EXPECT_EQ(closing.date(), k.closingDate) << k.year << k.stock;
    }
}

TEST_P(Lookups, FeeDefaultsOfTheCompany) {
    // Four distinct letters, so that joining them below reveals any field that was changed or
    // swapped.
    FeeDefaults d{"U", "I", "S", "R"};
    RecuperoDefaultParcella(db.context(), d);
    EXPECT_EQ(d.unit + d.feeVatCode + d.expenseVatCode + d.feeWithholding, "UISR") << "no company row";
    c.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta, dftZaruUM, dftZaruCodIvaOn, dftZaruCodIvaSp, dftZaruRitOn) "
                             "VALUES ('DEMO', 'ORE', '22', '15', 'A')"));
    // The same struct is used again, so each letter has to be overwritten by the company's value.
    RecuperoDefaultParcella(db.context(), d);
    EXPECT_EQ(d.unit, "ORE");
    EXPECT_EQ(d.feeVatCode, "22");
    EXPECT_EQ(d.expenseVatCode, "15");
    EXPECT_EQ(d.feeWithholding, "A");
}

// The TEST_P bodies do not run until the suite is instantiated with parameters, which happens
// here.
VELMARP_ON_BOTH_ENGINES(Lookups);

}  // namespace
}  // namespace velmarp::documents
