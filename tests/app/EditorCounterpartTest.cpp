// The counterpart field of a fee note opened by "documenti\NOTA" on the
// demonstration company: a code that does not exist for the counterpart type
// is refused and keeps the cursor, a client, supplier, other party or
// warehouse that exists fills the header with its own defaults, and Conferma
// stores nothing while the counterpart does not exist.

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <tuple>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "grid/FlexGrid.h"

namespace velmarp::test {
namespace {

// Drives the counterpart header of a fee note through the real editor and compares header fields,
// prompts and stored notes with what the archives hold. SetUp writes the archive rows first, then
// opens one document and keeps it in doc_, on which the whole test works. typeParty sets a type
// and a code and runs the field's validation, while the Conferma test clicks the button for the
// whole-record check. prompter_ supplies queued answers and records the messages shown, so a
// position taken before an action isolates that action's messages.
class EditorCounterpart : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        db::Connection& c = *app().cnn;
        // An agent for the demonstration client; defaults for the supplier,
        // contact and operator; a warehouse and an aspect of goods.
        c.execute(QStringLiteral("UPDATE TbFornitori SET cmfoFlagAgente = ?, pctprovv = ? WHERE cmfocodfor = '000002'"),
                  {Value(true), Value(*Decimal8::parse("5"))});
        // Ties the client to the supplier just flagged as an agent at 5 per cent. The client case
        // expects this chain in the header: agent code 000002 in txt(12) and rate 5 in pnl(27).
        c.execute(QStringLiteral("UPDATE TbClient SET cmclcoagent = '000002' WHERE cmclcodcli = '000002'"));
        // Each default is distinct enough to be traced to its field: EUR to txt(10), BB to
        // txt(15), BPM01 to txt(16), BASE to txt(14), CONV to txt(34). The tax code is filled
        // because the supplier case tolerates no prompt, and a missing identifier raises a
        // warning.
        c.execute(QStringLiteral("UPDATE TbFornitori SET cmfocoval = 'EUR', cmfococopa = 'BB', cmfocobanc = 'BPM01', "
                                 "cmfocolist = 'BASE', Contratto = 'CONV', cmfocfiscale = '01234567890' WHERE cmfocodfor = '000001'"));
        // This contact has the same code as the supplier, 000001, and differs by archive and
        // TipoAnag only. Its payment terms are RD where the supplier has BB, so a lookup in the
        // wrong archive shows up in txt(15).
        c.execute(QStringLiteral("UPDATE Anagrafiche SET CodPag = 'RD', CodList = 'BASE', CodZona = 'NORD', scriga1 = ?, "
                                 "Porto = 'Franco', Aspetto = 'SCATOLA', CodiceAdmin = '000001' "
                                 "WHERE TipoAnag = 'X' AND CodAnag = '000001'"),
                  {Value(*Decimal8::parse("5"))});
        // Only the payment terms are set, so the operator case can expect an empty price list and
        // txt(37) after a contact that filled both.
        c.execute(QStringLiteral("UPDATE Anagrafiche SET CodPag = 'BO3060' WHERE TipoAnag = 'O' AND CodAnag = '000001'"));
        // Desc is a reserved word in SQL, so the column name goes through the dialect's quoting in
        // place of %1.
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, str1) VALUES ('MG', 'SEDE', 'Magazzino sede', "
                                 "'Via Roma, 1'), ('AB', 'SCATOLA', 'In scatola', NULL)")
                      .arg(c.dialect().identifier(QStringLiteral("Desc"))));
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) doc_ = doc;
        // A fatal assertion in SetUp keeps the test body from running, so the tests use doc_
        // without checking it again.
        ASSERT_NE(doc_, nullptr);
    }
    QString text(const char* key) const { return doc_->text(QString::fromLatin1(key)); }
    // The counterpart type the causal would set, and a code typed and left.
    bool typeParty(const char* type, const char* code) {
        // The type goes in before the code because the same code can exist under several types,
        // and validation looks it up under the current one. Setting the text alone is not enough:
        // Validate stands for leaving the field, and its result is true when the code is accepted.
        forms::SetControlText(doc_->control(QStringLiteral("pnl(6)")), QString::fromLatin1(type));
        QWidget* field = doc_->control(QStringLiteral("txt(8)"));
        forms::SetControlText(field, QString::fromLatin1(code));
        return doc_->Validate(forms::ValidateField, field);
    }
    // One fee row and the payment terms, so that only the counterpart can stop the save.
    void typeFeeRow() {
        FlexGrid* g = doc_->grid();
        // Cells are addressed by column name, so the row does not depend on the column order.
        // Amounts are typed with a decimal comma, as a user would.
        const std::pair<const char*, const char*> cells[] = {
            {"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"},    {"Qta", "1"},
            {"prezzo", "80,00"},  {"codiva", "22"},              {"%iva", "22"}, {"TipoZaru", "0"}};
        for (const auto& [key, value] : cells)
            g->setTextMatrix(1, g->ColByName(QString::fromLatin1(key)), QString::fromLatin1(value));
        // Accepting a party can replace the payment terms, as contact 000001 does with RD, so a
        // test that changes party calls this afterwards.
        forms::SetControlText(doc_->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
    }
    // Counts every stored fee note, whatever its year. Callers compare it with an earlier count,
    // so notes already in the company do not matter.
    long long storedNotes() {
        return app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'NOTA'")).value(0).toInt();
    }

    documents::frmDoc* doc_ = nullptr;
};

// The cases run in order on one document, and the order is part of the check. The supplier puts
// BPM01 in txt(16) and CONV in txt(34), and the contact that follows must leave both empty, so
// defaults of an earlier party cannot linger.
TEST_P(EditorCounterpart, UnknownCodesAreRefusedAndEachKindOfPartyFillsItsHeaderDefaults) {
    const struct {
        const char* name;
        const char* type;
        // For types C and F a short number is padded to the mask, so "2" becomes "000002". For the
        // other types it is looked up as typed, so "1" is refused although contact 000001 exists.
        const char* typed;
        const char* code;  // the field afterwards
        int error;         // 0: accepted
        // Header fields expected afterwards ("key=value").
        std::vector<std::pair<const char*, const char*>> header;
    } cases[] = {
        {"a client's code in the company's mask", "C", "2", "000002", 0,
         {{"txt(15)", "BB"}, {"txt(10)", "EUR"}, {"txt(12)", "000002"}, {"pnl(13)", "Dott. Marco Neri"},
          {"pnl(27)", "5"}, {"txt(9)", "000002"}, {"txt(27)", "0"}}},
        {"an unknown client", "C", "999999", "999999", forms::FieldNotInArchive, {}},
        {"no client", "C", "", "", forms::FieldRequired, {}},
        {"a supplier", "F", "1", "000001", 0,
         {{"txt(10)", "EUR"}, {"txt(15)", "BB"}, {"txt(16)", "BPM01"}, {"pnl(19)", "Banco BPM"}, {"txt(14)", "BASE"},
          {"txt(34)", "CONV"}, {"txt(9)", "000001"}, {"txt(27)", "0"}, {"lbl(1)", "Banca app."}}},
        {"a client's code is no supplier", "F", "000004", "000004", forms::FieldNotInArchive, {}},
        {"another party with the supplier's code is a new party", "X", "000001", "000001", 0,
         {{"txt(15)", "RD"}, {"txt(16)", ""}, {"txt(14)", "BASE"}, {"txt(12)", ""}, {"pnl(13)", ""}, {"pnl(27)", ""}, {"txt(13)", "NORD"}, {"txt(29)", "5,00"},
          {"cbo(0)", "Franco"}, {"txt(17)", "SCATOLA"}, {"txt(37)", "000001"}, {"txt(34)", ""}, {"txt(9)", "000001"}}},
        {"the mask is for clients and suppliers only", "X", "1", "1", forms::FieldNotInArchive, {}},
        {"an operator", "O", "000001", "000001", 0, {{"txt(15)", "BO3060"}, {"txt(14)", ""}, {"txt(37)", ""}}},
        {"an unknown operator", "O", "000002", "000002", forms::FieldNotInArchive, {}},
        {"a warehouse", "M", "SEDE", "SEDE", 0, {{"pnl(2)", "Magazzino sede - Via Roma, 1"}, {"txt(9)", "SEDE"}}},
        {"an unknown warehouse", "M", "ALTRO", "ALTRO", forms::FieldNotInArchive, {}},
    };
    QWidget* field = doc_->control(QStringLiteral("txt(8)"));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const qsizetype before = prompter_.shown.size();
        EXPECT_EQ(typeParty(k.type, k.typed), k.error == 0);
        EXPECT_EQ(text("txt(8)"), QString::fromLatin1(k.code));
        const QStringList shown = prompter_.since(before);
        if (k.error != 0) {
            // Comparing the joined text also proves that there was exactly one message, as a
            // second would add a separator.
            EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(), forms::ValidationMessage(k.error).toStdString());
            if (k.error == forms::FieldNotInArchive) {
                // The window's focusWidget is asked because it names the field even when the test
                // window is not the active one, where hasFocus would be false.
                EXPECT_EQ(field->window()->focusWidget(), field) << "the cursor stays in the field";
            }
            continue;
        }
        // An accepted party must be silent, so a tax identifier warning on these records would
        // fail the case too.
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral(" | ")).toStdString();
        for (const auto& [key, value] : k.header) {
            const QString shownText = QString::fromLatin1(key) == QLatin1String("lbl(1)")
                                          ? qobject_cast<QLabel*>(doc_->control(QStringLiteral("lbl(1)")))->text()
                                          : text(key);
            EXPECT_EQ(shownText.toStdString(), value) << key;
        }
    }
    // The same supplier typed again refills nothing.
    ASSERT_TRUE(typeParty("F", "000001"));
    // Blanks the price list the supplier had filled with BASE. If validating an unchanged code
    // applied the defaults again, BASE would be back after the next call.
    forms::SetControlText(doc_->control(QStringLiteral("txt(14)")), QString());
    ASSERT_TRUE(typeParty("F", "000001"));
    EXPECT_TRUE(text("txt(14)").isEmpty());
    prompter_.answers = {PromptAnswer::Yes};  // leaving the changed document
}

// A client or supplier accepted without its tax identifiers is named in a
// warning; nothing is refused.
TEST_P(EditorCounterpart, AClientOrSupplierWithoutTaxIdentifiersIsWarnedOnce) {
    db::Connection& c = *app().cnn;
    // The supplier lacks both identifiers and the client only the VAT number, so the expected
    // warnings have two lines and one.
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, Stato, cmforagsoc, cmfopiva, cmfocfiscale) "
                             "VALUES ('F9', 0, 'SENZA DATI', '', '')"));
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) "
                             "VALUES ('C9', 0, 'SENZA DATI', '', '01234567890')"));
    const QString head = QStringLiteral("Attenzione: verificare l'anagrafica per il codice ");
    for (const auto& [type, code, warning] :
         {std::tuple{"F", "F9", head + "F9\n - Partita I.V.A. mancante!\n - Codice Fiscale mancante!"},
          std::tuple{"C", "C9", head + "C9\n - Partita I.V.A. mancante!"}}) {
        SCOPED_TRACE(code);
        const qsizetype before = prompter_.shown.size();
        EXPECT_TRUE(typeParty(type, code));
        // Equality with a one-element list means that both missing identifiers share a single
        // prompt.
        EXPECT_EQ(prompter_.since(before), QStringList{warning});
    }
    prompter_.answers = {PromptAnswer::Yes};  // leaving the changed document
}

// Conferma runs the whole-record check: a counterpart that does not exist,
// typed without leaving the field or deleted since it was accepted, stops the
// save with the field's message and stores nothing.
TEST_P(EditorCounterpart, ConfermaStoresNothingWhileTheCounterpartDoesNotExist) {
    db::Connection& c = *app().cnn;
    const long long stored = storedNotes();
    typeFeeRow();
    // The text is set without calling Validate, so nothing has checked 999999 when Conferma is
    // clicked.
    forms::SetControlText(doc_->control(QStringLiteral("txt(8)")), QStringLiteral("999999"));
    qsizetype before = prompter_.shown.size();
    doc_->button(0)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter_.since(before), QStringList{forms::ValidationMessage(forms::FieldNotInArchive)});
    EXPECT_EQ(storedNotes(), stored);

    ASSERT_TRUE(typeParty("X", "000002"));
    typeFeeRow();
    // The contact was valid when typed and disappears only now. The save must therefore look it up
    // again instead of relying on the earlier acceptance.
    c.execute(QStringLiteral("DELETE FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = '000002'"));
    before = prompter_.shown.size();
    doc_->button(0)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter_.since(before), QStringList{forms::ValidationMessage(forms::FieldNotInArchive)});
    EXPECT_EQ(storedNotes(), stored);
    EXPECT_EQ(text("txt(8)"), QStringLiteral("000002")) << "the document stays on screen";

    // A party that exists is saved.
    ASSERT_TRUE(typeParty("X", "000001"));
    before = prompter_.shown.size();
    // The fee row is not typed again: the refused save left it in the grid, and contact 000001
    // brought its own payment terms.
    doc_->button(0)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(storedNotes(), stored + 1) << prompter_.since(before).join(QStringLiteral(" | ")).toStdString();
    // The highest Numero comes first, so the first row is the note just saved, and value(1) is its
    // Contropartita.
    EXPECT_EQ(c.query(QStringLiteral("SELECT TipoControparte, Contropartita FROM MovMagTestata WHERE TipoDoc = 'NOTA' "
                                     "ORDER BY Numero DESC"))
                  .value(1)
                  .toText(),
              QStringLiteral("000001"));
}

// TEST_P bodies run only when the suite is instantiated, and this is the one line here that can do
// it.
VELMARP_ON_BOTH_ENGINES(EditorCounterpart);

}  // namespace
}  // namespace velmarp::test
