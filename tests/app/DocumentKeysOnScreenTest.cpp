// On a real X display (the test command runs these cases under Xvfb,
// elsewhere they are skipped): the windows that show a stored document or a
// document type by its key, opened from their menu keys through the
// dispatcher on the demonstration company. In each, another stored key is
// typed over the one loaded and left unfinished, then a button that acts on
// the record is pressed, by a click and by its Alt key: the stored rows are
// those of before, whatever the button and the answers to its questions. A
// stored invoice in another currency keeps it as its fields are gone through.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "OnScreenTyping.h"
#include "admin/frmTipiDoc2.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "support/EventWait.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"

namespace velmarp::test {
namespace {

// A press of a button as a user presses it.
enum class Press { Click, AltKey };

void PressButton(QPushButton* button, Press how) {
    if (how == Press::AltKey) PressAltKeyOf(button);
    else ClickAt(button);
    Settle();
}

// One way of acting on the record: the buttons pressed in turn (by control
// key), each with the answers its questions get.
struct Step {
    const char* button;
    std::vector<PromptAnswer> answers;
};
struct Action {
    const char* name;
    std::vector<Step> steps;
};

// A window showing a stored record by its key: how it is opened and loaded,
// the key typed over it, and the actions that act on its record.
struct KeyedWindow {
    const char* name;
    std::function<QWidget*()> openLoaded;
    const char* keyField;
    const char* typed;
    std::vector<Action> actions;
};

class DocumentKeysOnScreen : public OnScreenSession {
protected:
    void SetUp() override {
        OnScreenSession::SetUp();
        login();
        year_ = app().context().AnnoEsercizio;
        // Two invoices of a series of their own, ready to be saved as they are;
        // the types' series of that series in the year.
        exec("UPDATE TipiDoc SET DocSerie = 'Z', FlgMovCont = ? WHERE Codice = 'FATT'", {Value(false)});
        seedInvoices();
    }
    void seedInvoices() {
        exec("DELETE FROM MovMagTestata WHERE TipoDoc = 'FATT' AND SerieDoc = 'Z'");
        const QString payment =
            app().cnn->query(app().cnn->dialect().limit(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'CP' ORDER BY Cod"), 1))
                .text(QStringLiteral("Cod"));
        for (int n : {1, 2})
            exec("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, Stato, "
                 "TipoControparte, Contropartita, CodVal, Cambio, CodPag, Imponibile, Imposta, Totale) VALUES (?, ?, "
                 "'FATT', 'Z', ?, ?, 'VEN', 0, 'C', '000001', 'EUR', ?, ?, ?, ?, ?)",
                 {Value(app().context().Esercizio), Value(990000 + n), Value(n), Value(QDate(year_, 3, n + 1)),
                  Value(Decimal8::fromInt(1)), Value(payment), Value(Money()), Value(Money()), Value(Money())});
        exec("DELETE FROM TblNumeri WHERE TipoDoc IN ('FATT', 'NOTA') AND Serie = 'Z'");
        exec("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('FATT', ?, 'Z', 3), ('NOTA', ?, 'Z', 7)",
             {Value(year_), Value(year_)});
    }
    void exec(const char* sql, const std::vector<Value>& params = {}) { app().cnn->execute(QString::fromUtf8(sql), params); }
    // What a field of the editor shows.
    static QString shownIn(QWidget* form, const char* key) {
        return forms::DisplayText(forms::ControlValue(FieldOf(form, QString::fromLatin1(key))));
    }

    // The rows a save, a delete or a series button could change, as text.
    QStringList stored() {
        QStringList rows;
        const auto read = [&](const char* sql) {
            for (db::Recordset r = app().cnn->query(QString::fromUtf8(sql)); !r.eof(); r.moveNext()) {
                QStringList row;
                for (int i = 0; i < r.fieldCount(); ++i) row << forms::DisplayText(r.value(i));
                rows << row.join(QLatin1Char('|'));
            }
        };
        read("SELECT Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Contropartita, Totale, Stato FROM MovMagTestata "
             "WHERE TipoDoc = 'FATT' ORDER BY Esercizio, Numero");
        read("SELECT TipoDoc, Anno, Serie, NrDoc FROM TblNumeri ORDER BY TipoDoc, Anno, Serie");
        read("SELECT Codice, Descrizione, TipoDocNum, DocSerie, Categoria FROM TipiDoc ORDER BY Codice");
        return rows;
    }

    // Invoice Z1 in the editor, opened by its key.
    QWidget* invoiceOne() { return open(QStringLiteral("documenti\\fatt\\%1\\z\\1").arg(year_)); }
    // The types window with NOTA loaded as a user loads it, its series Z chosen in the list.
    QWidget* typeNota() {
        auto* w = qobject_cast<documents::frmTipiDoc2*>(open(QStringLiteral("vendite\\tipidoc")));
        if (!w) return nullptr;
        TypeInto(w->control(QStringLiteral("txt(0)")), QStringLiteral("NOTA"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
        QTreeWidget* series = w->seriesList();
        for (int i = 0; i < series->topLevelItemCount(); ++i)
            if (series->topLevelItem(i)->text(0) == QLatin1String("Z"))
                ClickAt(series->viewport(), series->visualItemRect(series->topLevelItem(i)).center());
        return w;
    }

    // The numbers of the invoices of series Z, and the next number their counter gives.
    QStringList invoices() {
        QStringList numbers;
        for (db::Recordset r = app().cnn->query(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE TipoDoc = 'FATT' "
                                                               "AND SerieDoc = 'Z' ORDER BY NumDoc"));
             !r.eof(); r.moveNext())
            numbers << QString::number(r.integer("NumDoc"));
        return numbers;
    }
    long long counter() {
        return app().cnn->query(QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'FATT' AND Serie = 'Z' AND Anno = ?"),
                                {Value(year_)}).integer("NrDoc");
    }

    int year_ = 0;
};

const std::vector<PromptAnswer> kNo{PromptAnswer::No};
const std::vector<PromptAnswer> kYes{PromptAnswer::Yes, PromptAnswer::Yes};

TEST_P(DocumentKeysOnScreen, NoButtonActsOnAStoredKeyTypedOverTheOneLoaded) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(ShowActive(window_));
    const std::vector<KeyedWindow> windows = {
        {"document editor",
         [this] { return invoiceOne(); },
         "txt(4)",
         "2",
         {{"Conferma", {{"cmd(0)", {}}}},
          {"Elimina, No", {{"cmd(3)", kNo}}},
          {"Elimina, Si", {{"cmd(3)", kYes}}},
          {"Elimina (No), then Conferma", {{"cmd(3)", kNo}, {"cmd(0)", {}}}},
          {"Stampa", {{"cmd(4)", {}}}},
          {"Azioni", {{"cmd(80)", {}}}},
          {"Genera XML", {{"cmd(20)", {}}}},
          {"first", {{"cmdMove(0)", {}}}},
          {"previous", {{"cmdMove(1)", {}}}},
          {"next", {{"cmdMove(2)", {}}}},
          {"last", {{"cmdMove(3)", {}}}},
          {"...", {{"cmdBrowse", {}}}}}},
        {"document types",
         [this] { return typeNota(); },
         "txt(0)",
         "FATT",
         {{"Conferma", {{"cmdConferma", {}}}},
          {"Elimina, No", {{"cmdElimina", kNo}}},
          {"Elimina, Si", {{"cmdElimina", kYes}}},
          {"Elimina (No), then Conferma", {{"cmdElimina", kNo}, {"cmdConferma", {}}}},
          {"...", {{"cmdBrowse", {}}}},
          {"series Nuova", {{"cmdNum(1)", {}}}},
          {"series Salva", {{"cmdNum(0)", {}}}},
          {"series Elimina, No", {{"cmdNum(2)", kNo}}},
          {"series Elimina, Si", {{"cmdNum(2)", kYes}}}}},
    };
    const QStringList before = stored();
    for (const KeyedWindow& w : windows) {
        for (const Action& action : w.actions) {
            for (const Press how : {Press::Click, Press::AltKey}) {
                SCOPED_TRACE(std::string(w.name) + ": " + action.name + (how == Press::Click ? " by click" : " by Alt key"));
                ScriptedPopups popups;
                popups.dismiss().dismiss();
                ModalCloser closer;  // the lists and the export dialog
                QWidget* form = w.openLoaded();
                ASSERT_TRUE(form);
                TypeInto(FieldOf(form, QString::fromLatin1(w.keyField)), QString::fromLatin1(w.typed));
                bool pressed = true;
                for (const Step& step : action.steps) {
                    auto* button = qobject_cast<QPushButton*>(FieldOf(form, QString::fromLatin1(step.button)));
                    ASSERT_TRUE(button) << step.button;
                    // A button without an Alt key is pressed by the mouse only.
                    if (how == Press::AltKey && AltKeyOf(button) == Qt::Key_unknown) {
                        pressed = false;
                        break;
                    }
                    if (!button->isVisible() || !button->isEnabled()) break;
                    prompter_.answers.assign(step.answers.begin(), step.answers.end());
                    PressButton(button, how);
                    prompter_.answers.clear();
                }
                if (pressed) {
                    EXPECT_EQ(stored(), before);
                }
                closeAll();
            }
        }
    }
}

// The editor's Elimina with another stored number typed over the one shown:
// the typed number is finished first (its document comes up, nothing is
// asked or deleted); pressed again, its question names the document shown,
// which alone is deleted, and its number goes back to the counter.
TEST_P(DocumentKeysOnScreen, TheEditorDeletesTheDocumentItShowsAndNames) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(ShowActive(window_));
    for (const Press how : {Press::Click, Press::AltKey}) {
        SCOPED_TRACE(how == Press::Click ? "by click" : "by Alt key");
        QWidget* form = invoiceOne();
        ASSERT_TRUE(form);
        auto* elimina = qobject_cast<QPushButton*>(FieldOf(form, QStringLiteral("cmd(3)")));
        ASSERT_TRUE(elimina);
        TypeInto(FieldOf(form, QStringLiteral("txt(4)")), QStringLiteral("2"));
        const qsizetype asked = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        PressButton(elimina, how);
        EXPECT_EQ(prompter_.since(asked), QStringList());
        EXPECT_EQ(shownIn(form, "txt(1)"), QStringLiteral("990002"));
        EXPECT_EQ(invoices(), (QStringList{"1", "2"}));
        PressButton(elimina, how);
        prompter_.answers.clear();
        const QStringList shown = prompter_.since(asked);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.front(), QStringLiteral("Eliminare il documento N° Z2 del %1 ?")
                                     .arg(QDate(year_, 3, 3).toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_EQ(invoices(), QStringList{"1"});
        EXPECT_EQ(counter(), 2);
        closeAll();
        // Invoice 2 and its counter back for the next way of pressing.
        seedInvoices();
    }
}

// Three invoices, Z1 to Z3, the counter at 4. A number typed over the one
// shown, then Elimina pressed twice and answered Sì: the typed document alone
// is deleted. Its number goes back to the counter only when no later number
// is held (Z3); otherwise (Z2) the counter stays. Either way the next new
// document ("&Pulisci") is proposed a number no stored invoice holds.
TEST_P(DocumentKeysOnScreen, TheNumberProposedAfterADeleteIsHeldByNoDocument) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(ShowActive(window_));
    const struct {
        const char* loaded;
        const char* typed;
        QStringList left;
        long long counter;
    } cases[] = {
        {"1", "2", {"1", "3"}, 4},  // a later number is held: nothing given back
        {"2", "3", {"1", "2"}, 3},  // the last number: given back
    };
    for (const auto& c : cases)
        for (const Press how : {Press::Click, Press::AltKey}) {
            SCOPED_TRACE(std::string("Z") + c.loaded + " loaded, " + c.typed + " typed, " +
                         (how == Press::Click ? "by click" : "by Alt key"));
            seedInvoices();
            exec("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, Stato, "
                 "TipoControparte, Contropartita, CodVal, Cambio, CodPag, Imponibile, Imposta, Totale) SELECT Esercizio, "
                 "990003, TipoDoc, SerieDoc, 3, DataDoc, Causale, Stato, TipoControparte, Contropartita, CodVal, Cambio, "
                 "CodPag, Imponibile, Imposta, Totale FROM MovMagTestata WHERE Numero = 990002");
            exec("UPDATE TblNumeri SET NrDoc = 4 WHERE TipoDoc = 'FATT' AND Serie = 'Z'");
            QWidget* form = open(QStringLiteral("documenti\\fatt\\%1\\z\\%2").arg(year_).arg(QLatin1String(c.loaded)));
            ASSERT_TRUE(form);
            auto* elimina = qobject_cast<QPushButton*>(FieldOf(form, QStringLiteral("cmd(3)")));
            ASSERT_TRUE(elimina);
            TypeInto(FieldOf(form, QStringLiteral("txt(4)")), QString::fromLatin1(c.typed));
            const qsizetype asked = prompter_.shown.size();
            prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
            PressButton(elimina, how);
            EXPECT_EQ(prompter_.since(asked), QStringList());
            EXPECT_EQ(invoices(), (QStringList{"1", "2", "3"}));
            PressButton(elimina, how);
            prompter_.answers.clear();
            const QStringList shown = prompter_.since(asked);
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Eliminare il documento N° Z%1 del ").arg(QLatin1String(c.typed))))
                << shown.front().toStdString();
            EXPECT_EQ(invoices(), c.left);
            EXPECT_EQ(counter(), c.counter);
            // A new document of the numbering.
            auto* clear = qobject_cast<QPushButton*>(ButtonOf(form, QStringLiteral("&Pulisci")));
            ASSERT_TRUE(clear);
            ClickAt(clear);
            Settle();
            const QString proposed = shownIn(form, "txt(4)").trimmed();
            EXPECT_EQ(proposed, QString::number(c.counter));
            EXPECT_FALSE(invoices().contains(proposed)) << "Z" << proposed.toStdString() << " is held";
            closeAll();
        }
}

// A document number with decimals typed in the editor's Numero and left by
// Tab is refused with the number message, as the grid refuses it: the
// document shown stays, and the one its rounding names is not opened.
TEST_P(DocumentKeysOnScreen, TheEditorRefusesADocumentNumberWithDecimals) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(ShowActive(window_));
    QWidget* form = invoiceOne();
    ASSERT_TRUE(form);
    QWidget* number = FieldOf(form, QStringLiteral("txt(4)"));
    const qsizetype asked = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Ok};
    TypeInto(number, QStringLiteral("1,5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Settle();
    EXPECT_EQ(prompter_.since(asked), QStringList{QStringLiteral("E' richiesto un valore numerico.")});
    EXPECT_EQ(shownIn(form, "txt(1)"), QStringLiteral("990001"));
    // A whole number typed there opens its document.
    TypeInto(number, QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Settle();
    EXPECT_EQ(shownIn(form, "txt(1)"), QStringLiteral("990002"));
    closeAll();
}

// Invoice Z1 in US dollars at 0,9217 with a list in euro and one row of
// USD 1.040,00 at 22 %. Its terms typed, its "Listino" gone through by Tab,
// Conferma: the list left as it was changes nothing, the invoice stays in
// dollars at its rate. Another list, in euro, asks before the document takes
// its currency: No keeps the dollars, Sì turns it into euro at rate 1.
TEST_P(DocumentKeysOnScreen, TheListGoneThroughKeepsTheDocumentsCurrency) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(ShowActive(window_));
    const struct Case {
        const char* name;
        const char* list;  // typed into "Listino"; null: gone through as it is
        std::vector<PromptAnswer> answers;
        const char* saved;   // currency and rate
        const char* totals;  // the total in its currency and in euro
    } cases[] = {
        {"the list left as it was", nullptr, {}, "USD|0,9217", "1.268,80|1.169,45"},
        {"another list in euro, No", "EURO", {PromptAnswer::No}, "USD|0,9217", "1.268,80|1.169,45"},
        {"another list in euro, Sì", "EURO", {PromptAnswer::Yes}, "EUR|1,0000", "1.268,80|1.268,80"},
    };
    exec("DELETE FROM TabValut WHERE Codice_Valuta = 'USD'");
    exec("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato) VALUES ('USD', 'Dollaro USA', "
         "?, ?, '#,##0.00')",
         {Value(*Decimal8::parse("0.9217")), Value(*Decimal8::parse("1.0850"))});
    exec("DELETE FROM TabLis WHERE Codice = 'EURO'");
    exec("INSERT INTO TabLis (Codice, Descrizione, CodVal, flgContratto) VALUES ('EURO', 'Listino in euro', 'EUR', ?)",
         {Value(false)});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        seedInvoices();
        exec("UPDATE MovMagTestata SET CodVal = 'USD', Cambio = ?, CodLis = 'BASE', Imponibile = ?, Imposta = ?, "
             "Totale = ?, c_Imponibile = ?, c_Imposta = ?, c_Totale = ? WHERE Numero = 990001",
             {Value(*Decimal8::parse("0.9217")), Value(*Money::parse("1040")), Value(*Money::parse("228.8")),
              Value(*Money::parse("1268.8")), Value(*Money::parse("958.57")), Value(*Money::parse("210.88")),
              Value(*Money::parse("1169.45"))});
        exec("DELETE FROM MovimentiMagazzino WHERE Numero = 990001");
        exec("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, Deposito, Causale, Articolo, "
             "Descrizione, UM, Quantita, Costounitario, PrzNetto, CodIVA, Aliquota, TotImp, TotIVA, TotRiga, c_TotImp, "
             "c_TotIva, c_TotRiga) VALUES (?, 990001, 1, 'FATT', 0, '000', 'VEN', 'CONS', 'Consulenza fiscale', 'NR', ?, "
             "?, ?, '22', ?, ?, ?, ?, ?, ?, ?)",
             {Value(app().context().Esercizio), Value(Decimal8::fromInt(1)), Value(*Decimal8::parse("1040")),
              Value(*Decimal8::parse("1040")),
              Value(Decimal8::fromInt(22)), Value(*Money::parse("1040")), Value(*Money::parse("228.8")),
              Value(*Money::parse("1268.8")), Value(*Money::parse("958.57")), Value(*Money::parse("210.88")),
              Value(*Money::parse("1169.45"))});
        QWidget* form = invoiceOne();
        ASSERT_TRUE(form);
        TypeInto(FieldOf(form, QStringLiteral("txt(15)")), QStringLiteral("RD"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
        const qsizetype asked = prompter_.shown.size();
        prompter_.answers.assign(k.answers.begin(), k.answers.end());
        QWidget* list = FieldOf(form, QStringLiteral("txt(14)"));
        if (k.list) TypeInto(list, QString::fromLatin1(k.list));
        else ClickAt(list);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
        const QStringList shown = prompter_.since(asked);
        if (k.answers.empty()) EXPECT_EQ(shown, QStringList());
        else EXPECT_TRUE(shown.size() == 1 && shown.front().contains(QStringLiteral("EURO"))) << shown.join('\n').toStdString();
        prompter_.answers.clear();
        PressButton(qobject_cast<QPushButton*>(FieldOf(form, QStringLiteral("cmd(0)"))), Press::Click);
        const db::Recordset h = app().cnn->query(
            QStringLiteral("SELECT CodVal, Cambio, CodPag, Totale, c_Totale FROM MovMagTestata WHERE Numero = 990001"));
        EXPECT_EQ(h.text("CodPag").toStdString(), "RD");
        EXPECT_EQ((h.text("CodVal") + QLatin1Char('|') + h.decimal("Cambio").toItalian(4)).toStdString(), k.saved)
            << prompter_.since(asked).join('\n').toStdString();
        // 1.040,00 + 22 % = 1.268,80 in the document's currency; in dollars
        // 958,57 + 210,88 = 1.169,45 euro (1.040,00 and 228,80 × 0,9217).
        EXPECT_EQ((h.money("Totale").toItalian(2) + QLatin1Char('|') + h.money("c_Totale").toItalian(2)).toStdString(),
                  k.totals);
        closeAll();
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, DocumentKeysOnScreen, ::testing::Values(db::Engine::SQLite));
INSTANTIATE_TEST_SUITE_P(Postgres, DocumentKeysOnScreen, ::testing::Values(db::Engine::PostgreSQL));

}  // namespace
}  // namespace velmarp::test
