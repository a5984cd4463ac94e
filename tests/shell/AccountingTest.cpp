// The accounting helpers on a small company database.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CompaniesTestSupport.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "accounting/Contab.h"
#include "companies/SessionServices.h"
#include "core/LocalDateTime.h"

using namespace velmarp;
using velmarp::db::Engine;

namespace {

// Opens the company DEMO in a new installation for each test and engine. The helpers are called
// directly on its connection, with rows inserted as SQL.
class AccountingTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        inst_ = std::make_unique<test::Installation>(GetParam());
        c_ = inst_->openCompany("DEMO");
    }
    // The connection goes before the installation that opened it. The member order below gives the
    // same sequence on destruction, so keep c_ after inst_.
    void TearDown() override {
        c_.reset();
        inst_.reset();
    }
    // Adds one ledger entry of account type 'O'. Amounts are given as text and parsed to Money, so
    // cents stay exact.
    void movement(const char* account, const char* date, const char* debit, const char* credit) {
        c_->execute("INSERT INTO MovimentiContabili (MOVTipoConto, MOVCodiceConto, MOVDataRegistrazione, MovImportoDare, "
                    "MovImportoAvere) VALUES ('O', ?, ?, ?, ?)",
                    {Value(account), Value(LocalDateTime(QDate::fromString(date, "yyyy-MM-dd"))), Value(*Money::parse(debit)),
                     Value(*Money::parse(credit))});
    }
    std::unique_ptr<test::Installation> inst_;
    std::unique_ptr<db::Connection> c_;
};

// Trailing zeros in a code widen the match. 0103001 takes its own entry, 0103000 takes all of 0103
// (100 + 50.5 = 150.5), and 0100000 all of 01, adding the 7 of 0104001. A code of zeros alone
// matches nothing, rather than everything.
TEST_P(AccountingTest, LedgerBalanceMatchesTheCodeAtItsLevel) {
    movement("0103001", "2026-01-10", "100", "0");
    movement("0103002", "2026-02-10", "50.5", "20");
    movement("0104001", "2026-03-10", "7", "0");
    movement("0201001", "2026-03-10", "1000", "0");
    movement("0103001", "2027-01-01", "999", "0");  // after the period
    struct Case {
        const char* code;
        const char* debit;
        const char* credit;
    };
    const Case cases[] = {{"0103001", "100", "0"}, {"0103000", "150.5", "20"}, {"0100000", "157.5", "20"},
                          {"0000000", "0", "0"},   {"0301000", "0", "0"}};
    for (const Case& k : cases) {
        Money debit, credit;
        // The type is passed in lower case on purpose, while the entries are stored with 'O'.
        EXPECT_EQ(GetSaldoAnagrafica(*c_, "o", k.code, QDate(2026, 1, 1), QDate(2026, 12, 31), debit, credit), 0);
        EXPECT_EQ(debit, *Money::parse(k.debit)) << k.code;
        EXPECT_EQ(credit, *Money::parse(k.credit)) << k.code;
    }
}

// E1 is both exempt and reverse charge, and the exemption wins. RC has only the reverse flag, IM1
// neither. An unknown or empty code gives an empty class, not an error.
TEST_P(AccountingTest, VatClassPaymentTypesAndLookups) {
    c_->execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Esente, Reverse) VALUES ('E1', 'Esente', ?, ?)",
                {Value(true), Value(true)});
    c_->execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Reverse) VALUES ('RC', 'Reverse', ?)", {Value(true)});
    c_->execute("INSERT INTO TabIVA (Codice_IVA, Descrizione) VALUES ('IM1', 'Ordinaria')");
    EXPECT_EQ(GetClasseIva(*c_, "E1"), "ES");
    EXPECT_EQ(GetClasseIva(*c_, "RC"), "REVC");
    EXPECT_EQ(GetClasseIva(*c_, "IM1"), "IM");
    EXPECT_EQ(GetClasseIva(*c_, "E10"), "ES");
    EXPECT_EQ(GetClasseIva(*c_, "XX"), "");
    EXPECT_EQ(GetClasseIva(*c_, ""), "");

    // Clears the payment types the database may already hold, so the list can be compared whole.
    // Z1 is inserted first to show that the result is sorted by code.
    c_->execute("DELETE FROM Tabelle WHERE Cat = 'TP'");
    c_->execute("INSERT INTO Tabelle (Cat, Cod, " + c_->dialect().identifier("Desc") + ") VALUES ('TP', 'Z1', 'Uno'), ('TP', 'A1', 'Due')");
    EXPECT_EQ(CaricaTipiPagamento(*c_), QStringList({"A1: Due", "Z1: Uno"}));

    // Row 2 is inserted before row 1, so the order expected below must come from the progressive
    // number.
    c_->execute("INSERT INTO TbCausGui (CodiceCausaleGuidata, ProgressivoCauGui, CodiceCauGui, TipoCauGui) VALUES "
                "('FV', 2, '0501001', 'O'), ('FV', 1, '', 'C')");
    const auto rows = GetCausaleGuidata(*c_, "FV");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row, 1);
    EXPECT_EQ(rows[1].account, "0501001");
    c_->execute("INSERT INTO ContiExt (Tipo, Prog, Descrizione) VALUES ('B', 3, 'Banca')");
    EXPECT_EQ(GetDescrizioneContoExt(*c_, "B", 3), "Banca");
    EXPECT_EQ(GetDescrizioneContoExt(*c_, "B", 4), "");
}

// With the last argument true the next number is only read, so asking twice gives 8 both times.
// With false it is used up: 8, then 9, after which the next one is 10.
TEST_P(AccountingTest, ProtocolNumbersArePeekedOrTakenUnderTheRegistersLock) {
    EXPECT_EQ(GetProtocolloIva(*c_, "V", 1, "", true), 8);
    EXPECT_EQ(GetProtocolloIva(*c_, "V", 1, "", true), 8);
    EXPECT_EQ(GetProtocolloIva(*c_, "V", 1, "", false), 8);
    EXPECT_EQ(GetProtocolloIva(*c_, "V", 1, "", false), 9);
    // A register that cannot give a number answers -1, which callers must tell apart from a real
    // one.
    EXPECT_EQ(GetProtocolloIva(*c_, "A", 1, "", false), -1);
    EXPECT_EQ(SetProtocolloIva(*c_, "V", 1, "", 5, false), 0);  // lower: kept
    EXPECT_EQ(GetProtocolloIva(*c_, "V", 1, "", true), 10);
    // The number set is the last one used, so forcing 5 makes the next one 6. Unforced, the same
    // call leaves the counter alone and still returns 0.
    EXPECT_EQ(SetProtocolloIva(*c_, "V", 1, "", 5, true), 0);  // forced
    EXPECT_EQ(GetProtocolloIva(*c_, "V", 1, "", true), 6);
}

// Accounts ending in 000 are headings and stay out, as 0501000 does, unless they are the client or
// supplier control account named in the call. Codes are shown split as 2, 2 and 3 digits.
TEST_P(AccountingTest, AccountListHoldsSubAccountsAndTheControlAccounts) {
    c_->execute("INSERT INTO TbPiacon (cmpccodice, cmpcmastro, cmpcconto, cmpcsottoconto, cmpcdescrizione) VALUES "
                "('1501000', '15', '01', '000', 'Clienti'), ('2601000', '26', '01', '000', 'Fornitori'), "
                "('0501000', '05', '01', '000', 'Banche'), ('0501001', '05', '01', '001', 'Banca 1')");
    const auto codes = [&](const QString& cli, const QString& forn) {
        QStringList out;
        db::Recordset rs = c_->query(InitAccountBrowseSql(c_->dialect(), cli, forn));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << rs.text("Codice");
        return out;
    };
    EXPECT_EQ(codes("1501000", "2601000"), QStringList({"05.01.001", "15.01.000", "26.01.000"}));
    EXPECT_EQ(codes("", ""), QStringList({"05.01.001"}));
    // Quotes in a code must remain part of the text compared. The value then matches no account,
    // and the list equals the one without control accounts.
    EXPECT_EQ(codes("x' OR '1'='1", ""), QStringList({"05.01.001"}));
}

TEST_P(AccountingTest, CreditLimitWeighsTheOpenDocumentsOfTheCollectionCategory) {
    // The open amounts come from each document's instalments: asked less paid.
    const auto instalments = [&](long long numero, long long scadenza,
                                 const std::vector<std::pair<const char*, const char*>>& asked_paid) {
        c_->execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag) VALUES (1, ?, ?)", {Value(scadenza), Value(numero)});
        int n = 0;
        for (const auto& [asked, paid] : asked_paid)
            c_->execute("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Importo, Pagato) VALUES (1, ?, ?, ?, ?)",
                        {Value(scadenza), Value(++n), Value(*Money::parse(asked)), Value(*Money::parse(paid))});
    };
    c_->execute("INSERT INTO TipiDoc (Codice, Descrizione, Categoria) VALUES ('PFX', 'Proforma', 'PF'), "
                "('FAX', 'Fattura', 'FA')");
    c_->execute("INSERT INTO TbClient (cmclcodcli, cmclfido) VALUES ('CF1', ?), ('CF2', 0)", {Value(*Money::parse("1000"))});
    c_->execute("INSERT INTO TbFornitori (cmfocodfor, Fido, cmfopercipiente) VALUES ('FO1', ?, ?)",
                {Value(*Money::parse("10")), Value(true)});
    c_->execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, TipoControparte, Contropartita, Totale) VALUES "
                "(1, 10, 'PFX', 'C', 'CF1', ?), (1, 11, 'FAX', 'C', 'CF1', ?), (1, 12, 'PFX', 'C', 'CF2', ?), "
                "(1, 13, 'PFX', 'F', 'FO1', ?)",
                {Value(*Money::parse("1000.004")), Value(*Money::parse("5000")), Value(*Money::parse("9999")),
                 Value(*Money::parse("500"))});
    // Open for CF1: (600 - 100) + (500.004 - 0) = 1000.004. The 5000 of the FAX document is not
    // weighed, as its category is FA and not PF.
    instalments(10, 1, {{"600", "100"}, {"500.004", "0"}});
    instalments(11, 2, {{"5000", "0"}});
    instalments(12, 3, {{"9999", "0"}});
    instalments(13, 4, {{"600", "100"}});
    const QDate from(2026, 1, 1), today(2026, 3, 15);
    // Starts non-empty to show that a check which passes clears the message.
    QString message = "x";
    EXPECT_EQ(ControlloFido(*c_, "C", "CF1", from, today, message), kFidoOk);  // 1000.004 rounds to the limit
    EXPECT_EQ(message, "");
    // Numero is the schedule here, not the document. The open amount becomes 500.006 + 500.004 =
    // 1000.01, one cent over the limit of 1000.
    c_->execute("UPDATE ScadRighe SET Pagato = ? WHERE Numero = 1 AND NRata = 1", {Value(*Money::parse("99.994"))});
    EXPECT_EQ(ControlloFido(*c_, "c", "CF1", from, today, message), kFidoExceeded);
    EXPECT_EQ(message, "Il cliente 'CF1' ha un debito di 1.000,01 che supera il fido concesso di 1.000,00.");
    // A limit of 0 means none is set, so even 9999 open is accepted.
    EXPECT_EQ(ControlloFido(*c_, "C", "CF2", from, today, message), kFidoOk);  // no limit
    EXPECT_EQ(ControlloFido(*c_, "F", "FO1", from, today, message), kFidoOk);  // a supplier's balance counts against it
    EXPECT_EQ(ControlloFido(*c_, "X", "CF1", from, today, message), kFidoOk);
    EXPECT_TRUE(IsPercipiente(*c_, "FO1"));
    EXPECT_FALSE(IsPercipiente(*c_, "FO2"));
}

VELMARP_ON_BOTH_ENGINES(AccountingTest);

// Needs no database, so it is a plain test outside the two engines. The highest number among files
// matching the pattern is 12, giving 13; FTabc has no number and XX000099 has another prefix.
TEST(FileNamesTest, NextNumberedFileAndPathParts) {
    QTemporaryDir dir;
    for (const char* name : {"FT000007.xml", "FT000012.xml", "FTabc.xml", "XX000099.xml"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(GetNextFileName(dir.path() + "/FT*.xml", 8), dir.path() + "/FT000013.xml");
    EXPECT_EQ(GetNextFileName(dir.path() + "/FT*.xml", 4), dir.path() + "/FT000013.xml");  // at least 8
    // With no matching file numbering starts at 1. The width counts the whole name without
    // extension: three letters leave five digits.
    EXPECT_EQ(GetNextFileName(dir.path() + "/NEW*.txt", 8), dir.path() + "/NEW00001.txt");

    // Only the last dot starts the extension, and the folder keeps its final slash.
    const PathParts p = SplitPath("/dati/archivi/AZ01.db.bkp");
    EXPECT_EQ(p.folder, "/dati/archivi/");
    EXPECT_EQ(p.name, "AZ01.db");
    EXPECT_EQ(p.extension, ".bkp");
    // A dot in a folder name must not be taken for the start of an extension.
    const PathParts bare = SplitPath("/dati.old/README");
    EXPECT_EQ(bare.name, "README");
    EXPECT_EQ(bare.extension, "");
}

}  // namespace
