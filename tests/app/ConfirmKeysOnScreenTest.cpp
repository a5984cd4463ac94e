// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped): in each window whose button confirms
// what a key or checked field holds, a new value typed and the button's Alt
// key pressed with the cursor still in the field store what Tab and then a
// click on the button store. Another stored code typed over a shown record
// loads that record and never takes the shown one's data; a number is
// stored as typed numbers read ("1.250" is one thousand two hundred and fifty).

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <tuple>

#include "FeeNoteEntry.h"
#include "OnScreenTyping.h"
#include "AccountNote.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "app/cApplication.h"
#include "db/Dialect.h"
#include "db/TypedValue.h"
#include "editor/frmDoc.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldTableForm.h"
#include "forms/RecordForm.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "imports/frmServiziAuto.h"
#include "pdfsend/frmDocPdfSend.h"
#include "register/frmServizi.h"
#include "support/EventWait.h"
#include "support/UserInput.h"
#include "text/TypedEntry.h"
#include "windows/frmServiziPag.h"

namespace velmarp::test {
namespace {

// Types into a grid's cell as a user does: a click on it, F2, its text
// selected, the keys, and Tab to leave it.
void TypeIntoCell(DataGrid* grid, int row, const QString& column, const QString& text) {
    ClickCell(grid, grid->model()->index(row, grid->columnPosition(column)));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
    Settle();
}

// "&Conferma" by its Alt key with the cursor in the field, or Tab and a click on it.
enum class Finish { AltKey, TabThenClick };

void Press(QPushButton* button, Finish how) {
    QWidget* at = QApplication::focusWidget();
    if (how == Finish::AltKey) {
        PressAltKeyOf(button);
    } else {
        QTest::keyClick(at, Qt::Key_Tab);
        ClickAt(button);
    }
    Settle();
}

// A window with a key or checked field and "&Conferma": the record it opens
// on, the value typed, what it stores read back in full (the audit stamp
// aside), and whether that must stay as it was.
struct KeyedWindow {
    const char* name;
    const char* menuKey;
    const char* field;
    const char* typed;
    const char* table;
    const char* rows;  // condition on the table
    bool unchanged;
};

const KeyedWindow kKeyedWindows[] = {
    {"service card", "zaru\\anagservizi\\CONS", "txt(0)", "CPA", "Articoli", "CodArt IN ('CONS', 'CPA')", true},
    {"service card's prices", "zaru\\anagservizi\\CONS", "txt(0)", "CPA", "Listini", "CodArt IN ('CONS', 'CPA')",
     true},
    {"administrators", "archivi\\anag_a\\000001", "txt(0)", "000002", "Anagrafiche", "TipoAnag = 'A'", true},
    {"contacts", "archivi\\anag_x\\000001", "txt(0)", "000002", "Anagrafiche", "TipoAnag = 'X'", true},
    {"client card", "archivi\\clienti\\000002", "txt(0)", "000001", "TbClient", "cmclcodcli IN ('000001', '000002')",
     true},
    {"destinations", "archivi\\dest\\c\\000001", "txt(0)", "000002", "Destinazioni", "TipoAnag = 'C'", true},
};

class ConfirmKeysOnScreen : public OnScreenSession {
protected:
    // The services register of the professional demonstration's client 000002
    // on its account, the row of its note current; null when there is none.
    services::frmServizi* noteInAccount() {
        auto* f = qobject_cast<services::frmServizi*>(open(QStringLiteral("zaru\\servizi\\1\\000002")));
        return f && MakeNoteCurrent(*f) ? f : nullptr;
    }
    // The collect dialog once it has the focus, without an invoice or a movement made.
    collections::frmServiziPag* collectDialog() {
        auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
        if (!dialog || !WaitUntil([dialog] { return QApplication::activeWindow() == dialog; })) return nullptr;
        dialog->findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(false);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkcont"))->setChecked(false);
        return dialog;
    }
    // What the instalments hold as paid.
    Money paid() { return db::MoneyOf(app().cnn->query(QStringLiteral("SELECT SUM(Pagato) FROM ScadRighe")).value(0)); }
    // Every row of the table meeting the condition, every column but the audit stamp.
    QStringList stored(const QString& table, const QString& condition) { return StoredRows(*app().cnn, table, condition); }
};

// What one way of confirming left: the messages shown and the rows stored.
struct Outcome {
    QStringList shown;
    QStringList rows;
};

TEST_P(ConfirmKeysOnScreen, TheAltKeyOfConfirmStoresWhatTabAndAClickStore) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    app().cnn->execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, Loc) VALUES "
                                      "('A', '000002', 0, 'Amministrazioni Rosse', 'Torino')"));
    ASSERT_TRUE(ShowActive(window_));
    for (const KeyedWindow& w : kKeyedWindows) {
        SCOPED_TRACE(w.name);
        const QStringList before = stored(QString::fromLatin1(w.table), QString::fromLatin1(w.rows));
        ASSERT_FALSE(before.isEmpty());
        const auto confirm = [&](Finish how) {
            QWidget* form = open(QString::fromLatin1(w.menuKey));
            EXPECT_TRUE(form);
            if (!form) return Outcome{};
            if (auto* list = form->findChild<QTreeWidget*>(QStringLiteral("lsv")); list && list->topLevelItemCount() > 0)
                ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
            QWidget* field = FieldOf(form, QString::fromLatin1(w.field));
            QPushButton* ok = ButtonOf(form, QStringLiteral("&Conferma"));
            EXPECT_TRUE(field && ok);
            if (!field || !ok) return Outcome{};
            const qsizetype shownBefore = prompter_.shown.size();
            TypeInto(field, QString::fromLatin1(w.typed));
            Press(ok, how);
            Outcome o{prompter_.since(shownBefore), stored(QString::fromLatin1(w.table), QString::fromLatin1(w.rows))};
            closeAll();
            return o;
        };
        const Outcome byAltKey = confirm(Finish::AltKey);
        const Outcome byClick = confirm(Finish::TabThenClick);
        if (w.unchanged) {
            EXPECT_EQ(byAltKey.rows, before);
        }
        EXPECT_EQ(byAltKey.rows, byClick.rows);
        EXPECT_EQ(byAltKey.shown.join(QLatin1Char('|')).toStdString(), byClick.shown.join(QLatin1Char('|')).toStdString());
    }
}

// The PDF mailing: the documents of one type listed and all ticked, then
// another type typed over "Tipo documento" and "&Conferma" pressed: the new
// type's documents are listed first, so the old type's are never offered
// for sending under it; by the Alt key as by Tab and a click.
TEST_P(ConfirmKeysOnScreen, ThePdfMailingListsTheTypeTypedBeforeItsConfirm) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const auto confirm = [&](Finish how) {
        auto* w = qobject_cast<frmDocPdfSend*>(open(QStringLiteral("zaru\\docpdf")));
        EXPECT_TRUE(w);
        if (!w) return Outcome{};
        TypeInto(w->field(6), QStringLiteral("FATT"));
        QTest::keyClick(w->field(6), Qt::Key_Tab);
        Settle();
        EXPECT_GT(w->grid()->displayRowCount(), 0) << "no invoices listed";
        ClickAt(ButtonOf(w, QStringLiteral("&Seleziona tutti")));
        const qsizetype shownBefore = prompter_.shown.size();
        TypeInto(w->field(6), QStringLiteral("PROF"));
        Press(ButtonOf(w, QStringLiteral("&Conferma")), how);
        Outcome o{prompter_.since(shownBefore), {w->field(6)->text()}};
        for (int r = 0; r < w->grid()->dataRowCount(); ++r) o.rows << forms::DisplayText(w->grid()->arrayValue(r, 0));
        closeAll();
        return o;
    };
    const Outcome byAltKey = confirm(Finish::AltKey);
    const Outcome byClick = confirm(Finish::TabThenClick);
    for (const QString& shown : byAltKey.shown) EXPECT_FALSE(shown.startsWith(QStringLiteral("Procedere con l'invio")));
    EXPECT_EQ(byAltKey.shown, byClick.shown);
    EXPECT_EQ(byAltKey.rows, byClick.rows);
}

// The exchange rate of a stored fee note typed with a thousands point and
// confirmed by the Alt key, then by Tab and a click: both store that number.
TEST_P(ConfirmKeysOnScreen, TheEditorsHeaderIsFinishedBeforeItsConfirm) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    {
        auto* doc = qobject_cast<documents::frmDoc*>(open(QStringLiteral("documenti\\nota")));
        ASSERT_TRUE(doc);
        // The number accepted as a user leaves it, then the fields filled.
        ClickAt(doc->control(QStringLiteral("txt(8)")));
        FillFeeNote(*doc);
        ClickAt(doc->button(0));
        Settle();
        ASSERT_TRUE(doc->isNewDocument()) << prompter_.shown.join(QStringLiteral(" | ")).toStdString();
        closeAll();
    }
    const long long id = app().cnn->query(QStringLiteral("SELECT MAX(ID) FROM MovMagTestata")).value(0).toInt();
    const auto header = [&](const char* column) {
        return app().cnn->query(QStringLiteral("SELECT %1 FROM MovMagTestata WHERE ID = ?").arg(QLatin1String(column)),
                                {Value(id)})
            .value(0);
    };
    const QString key = QStringLiteral("documenti\\nota\\%1\\\\%2")
                            .arg(app().context().AnnoEsercizio)
                            .arg(header("NumDoc").toInt());
    for (const auto& [how, typed, rate] : {std::tuple{Finish::AltKey, "1.250", "1250"},
                                           std::tuple{Finish::TabThenClick, "1.500", "1500"},
                                           std::tuple{Finish::AltKey, "12.5", "12.5"}}) {
        SCOPED_TRACE(typed);
        auto* doc = qobject_cast<documents::frmDoc*>(open(key));
        ASSERT_TRUE(doc && !doc->isNewDocument());
        for (int page = 0; page < doc->tabs()->count() && !doc->control(QStringLiteral("txt(28)"))->isVisible(); ++page)
            doc->tabs()->setCurrentIndex(page);
        TypeInto(doc->control(QStringLiteral("txt(28)")), QString::fromLatin1(typed));
        Press(doc->button(0), how);
        EXPECT_EQ(db::DecimalOf(header("Cambio")), *Decimal8::parse(rate));
        closeAll();
    }
}

// "Importo incassato" of the collect dialog typed with a thousands point and
// confirmed by its Alt key, or by Tab and a click: the amount collected is
// the number typed. The demonstration note's 213,76 left after 12,50 is less
// than the thousand typed: the question names the excess over it.
TEST_P(ConfirmKeysOnScreen, TheCollectDialogsAmountIsFinishedBeforeItsConfirm) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    for (const auto& [how, typed, amount, excess] :
         {std::tuple{Finish::TabThenClick, "12.50", "12.5", ""},
          std::tuple{Finish::AltKey, "1.000", "201.26", "L'importo incassato supera di 798,74 il residuo"}}) {
        SCOPED_TRACE(typed);
        const Money before = paid();
        const qsizetype shownBefore = prompter_.shown.size();
        services::frmServizi* f = noteInAccount();
        ASSERT_TRUE(f);
        bool confirmed = false;
        prompter_.answers = {PromptAnswer::Yes};
        QTimer::singleShot(0, [&, how = how, typed = typed] {
            collections::frmServiziPag* dialog = collectDialog();
            ASSERT_TRUE(dialog);
            TypeInto(dialog->control(QStringLiteral("txt(1)")), QString::fromLatin1(typed));
            Press(ButtonOf(dialog, QStringLiteral("&Conferma")), how);
            confirmed = WaitUntil([dialog] { return !dialog->isVisible(); });
        });
        f->RunGridPopupKey(1, QStringLiteral("incasso"));
        prompter_.answers.clear();
        EXPECT_TRUE(confirmed);
        const QStringList shown = prompter_.since(shownBefore);
        EXPECT_EQ(paid() - before, *Money::parse(amount)) << shown.join(QStringLiteral(" | ")).toStdString();
        if (*excess) {
            EXPECT_EQ(shown.filter(QString::fromUtf8(excess)).size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
        }
        closeAll();
    }
}

// The client card and the other parties: a code typed with the keys and Tab,
// stored or new, takes the cursor to the name beside it.
TEST_P(ConfirmKeysOnScreen, TheCursorGoesToTheNameOnceTheCodeIsAccepted) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    for (const auto& [menuKey, code] : {std::pair{"archivi\\clienti", "000001"}, std::pair{"archivi\\clienti", "000099"},
                                        std::pair{"archivi\\anag_a", "000001"}, std::pair{"archivi\\anag_a", "000099"}}) {
        SCOPED_TRACE(std::string(menuKey) + " " + code);
        QWidget* form = open(QString::fromLatin1(menuKey));
        ASSERT_TRUE(form);
        TypeInto(FieldOf(form, QStringLiteral("txt(0)")), QString::fromLatin1(code));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* name = FieldOf(form, QStringLiteral("txt(1)"));
        EXPECT_TRUE(WaitUntil([name] { return QApplication::focusWidget() == name; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        closeAll();
    }
}

// Numbers as an Italian office types them: the value each stands for, or
// nullptr for a text that is no number.
struct TypedNumber {
    const char* typed;
    const char* value;
};
const TypedNumber kTypedNumbers[] = {
    {"1.250", "1250"}, {"1.500.000", "1500000"}, {"1.250,5", "1250.5"}, {"12.5", "12.5"},
    {"12.50", "12.5"}, {"1.25.0", nullptr},       {"1,2,3", nullptr},
};

// A field or cell of one kind a number is typed into with the keys: `type`
// opens its window afresh, types the text and confirms by the Alt key;
// `read` gives what is stored.
struct NumberPlace {
    const char* name;
    std::function<void(const QString&)> type;
    std::function<Decimal8()> read;
};

// The table typed with the keys into a record window's field, a field-table
// window's field, a price-list cell and an import grid's cell: each number is
// stored as it reads, a text that is no number is refused at its field with
// the number message and nothing is stored.
TEST_P(ConfirmKeysOnScreen, NumbersTypedWithTheKeysAreStoredAsTheyRead) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    db::Connection& c = *app().cnn;
    const auto number = [&](const QString& sql) {
        const db::Recordset r = c.query(sql);
        return r.isEmpty() ? Decimal8() : db::DecimalOf(r.value(0));
    };
    // A client with a list of its own holding CONS; a client whose periodic service is proposed.
    c.execute(QStringLiteral("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'"), {Value(true)});
    c.execute(QStringLiteral("DELETE FROM Listini WHERE CodLis = 'C.000002' AND CodArt = 'CONS'"));
    c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza) VALUES ('C.000002', 'CONS', ?, ?, 0)"),
              {Value(Decimal8::fromInt(80)), Value(Decimal8::fromInt(1))});
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) "
                             "VALUES ('IMP1', 0, 'ROSSI SRL', '01234567890', '')"));
    c.execute(QStringLiteral("DELETE FROM Listini WHERE Ricorrenza > 0"));
    c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1) "
                             "VALUES ('C.IMP1', 'CONS', ?, ?, 1, ?)"),
              {Value(Decimal8::fromInt(60)), Value(Decimal8::fromInt(1)), Value(QDate(2026, 1, 1))});
    const auto inPageView = [](forms::RecordForm* card, QWidget* field) {
        for (int item = 0; item < card->pages().sideList()->count() && !field->isVisible(); ++item)
            card->pages().showItem(item);
    };
    const NumberPlace places[] = {
        {"a record window's field (Fido)",
         [&](const QString& typed) {
             auto* card = qobject_cast<forms::RecordForm*>(open(QStringLiteral("archivi\\clienti\\000002")));
             ASSERT_TRUE(card);
             QWidget* field = card->control(QStringLiteral("txt(26)"));
             inPageView(card, field);
             TypeInto(field, typed);
             Press(ButtonOf(card, QStringLiteral("&Conferma")), Finish::AltKey);
         },
         [&] { return number(QStringLiteral("SELECT cmclfido FROM TbClient WHERE cmclcodcli = '000002'")); }},
        {"a field-table window's field (Capitale sociale)",
         [&](const QString& typed) {
             QWidget* form = open(QStringLiteral("archivi\\azienda"));
             ASSERT_TRUE(form);
             auto* table = form->findChild<forms::FieldTableForm*>();
             if (auto* own = qobject_cast<forms::FieldTableForm*>(form)) table = own;
             ASSERT_TRUE(table);
             QWidget* field = table->control(QStringLiteral("txt(43)"));
             for (int item = 0; item < table->sideList()->count() && !field->isVisible(); ++item) table->showSideItem(item);
             TypeInto(field, typed);
             Press(ButtonOf(table, QStringLiteral("&Conferma")), Finish::AltKey);
         },
         [&] { return number(QStringLiteral("SELECT CapSociale FROM Ditta WHERE DtCodice_Ditta = 'DEMO'")); }},
        {"a price-list cell",
         [&](const QString& typed) {
             auto* card = qobject_cast<forms::RecordForm*>(open(QStringLiteral("archivi\\clienti\\000002")));
             ASSERT_TRUE(card);
             auto* grid = qobject_cast<DataGrid*>(card->control(QStringLiteral("grdlis")));
             ASSERT_TRUE(grid);
             inPageView(card, grid);
             int row = -1;
             for (int r = 0; r < grid->displayRowCount() && row < 0; ++r)
                 if (grid->cellText(r, grid->columnPosition(QStringLiteral("codart"))) == QLatin1String("CONS")) row = r;
             ASSERT_GE(row, 0);
             TypeIntoCell(grid, row, QStringLiteral("prezzo"), typed);
             Press(ButtonOf(card, QStringLiteral("&Conferma")), Finish::AltKey);
         },
         [&] { return number(QStringLiteral("SELECT Prezzo FROM Listini WHERE CodLis = 'C.000002' AND CodArt = 'CONS'")); }},
        {"an import grid's cell",
         [&](const QString& typed) {
             c.execute(QStringLiteral("DELETE FROM Servizi WHERE Codice = 'IMP1'"));
             auto* form = qobject_cast<services::frmServiziAuto*>(open(QStringLiteral("zaru\\serviziauto")));
             ASSERT_TRUE(form);
             ClickAt(ButtonOf(form, QStringLiteral("Visualizza i servizi da generare")));
             Settle();
             ASSERT_EQ(form->grid->dataRowCount(), 1);
             TypeIntoCell(form->grid, 0, QStringLiteral("prezzo"), typed);
             prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
             Press(ButtonOf(form, QStringLiteral("&Conferma")), Finish::AltKey);
             prompter_.answers.clear();
         },
         [&] { return number(QStringLiteral("SELECT Prz FROM Servizi WHERE Codice = 'IMP1'")); }},
    };
    for (const NumberPlace& place : places) {
        for (const TypedNumber& n : kTypedNumbers) {
            SCOPED_TRACE(std::string(place.name) + " <- \"" + n.typed + "\"");
            const Decimal8 before = place.read();
            const qsizetype shownBefore = prompter_.shown.size();
            place.type(QString::fromLatin1(n.typed));
            const QStringList shown = prompter_.since(shownBefore);
            if (n.value) {
                EXPECT_EQ(place.read(), *Decimal8::parse(n.value)) << shown.join(QStringLiteral(" | ")).toStdString();
            } else {
                ASSERT_FALSE(shown.isEmpty());
                EXPECT_EQ(shown.front(), QStringLiteral("E' richiesto un valore numerico."));
                if (place.name != std::string("an import grid's cell")) {
                    EXPECT_EQ(place.read(), before);
                }
            }
            closeAll();
        }
    }
}

// The same numbers typed into the collect dialog's "Importo incassato" and
// confirmed by its Alt key: each is the amount the dialog hands on; one over
// the demonstration note's residual is declined at the question that names
// the excess, which returns to the amount with what was typed kept; a text
// that is no number is refused at the field and nothing is collected.
TEST_P(ConfirmKeysOnScreen, TheCollectDialogsAmountReadsEveryTypedNumber) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    for (const TypedNumber& n : kTypedNumbers) {
        SCOPED_TRACE(n.typed);
        const Money before = paid();
        const qsizetype shownBefore = prompter_.shown.size();
        services::frmServizi* f = noteInAccount();
        ASSERT_TRUE(f);
        bool closed = false;
        Money handedOn;
        prompter_.answers = {PromptAnswer::No};
        QTimer::singleShot(0, [&] {
            collections::frmServiziPag* dialog = collectDialog();
            ASSERT_TRUE(dialog);
            TypeInto(dialog->control(QStringLiteral("txt(1)")), QString::fromLatin1(n.typed));
            Press(ButtonOf(dialog, QStringLiteral("&Conferma")), Finish::AltKey);
            const auto excess = [&] { return !prompter_.since(shownBefore).filter(QStringLiteral(" supera di ")).isEmpty(); };
            WaitUntil([&] {
                return !dialog->isVisible() || excess() ||
                       prompter_.since(shownBefore).contains(QStringLiteral("E' richiesto un valore numerico."));
            });
            Settle();
            closed = !dialog->isVisible();
            handedOn = dialog->choices().amount;
            if (excess()) {
                // Declined: back at the amount as typed.
                EXPECT_FALSE(closed);
                EXPECT_EQ(QApplication::focusWidget(), dialog->control(QStringLiteral("txt(1)")));
                handedOn = ReadNumberEntry(dialog->text(QStringLiteral("txt(1)")))->to<4>(Rounding::HalfUp);
            }
            // A refused amount keeps the dialog open, the cursor in the field: left by "Esci".
            if (!closed) ClickAt(ButtonOf(dialog, QStringLiteral("&Esci")));
        });
        f->RunGridPopupKey(1, QStringLiteral("incasso"));
        prompter_.answers.clear();
        const QStringList shown = prompter_.since(shownBefore);
        if (n.value) {
            EXPECT_EQ(closed, shown.filter(QStringLiteral(" supera di ")).isEmpty());
            EXPECT_EQ(handedOn, *Money::parse(n.value)) << shown.join(QStringLiteral(" | ")).toStdString();
        } else {
            EXPECT_FALSE(closed);
            EXPECT_EQ(shown.value(0), QStringLiteral("E' richiesto un valore numerico."));
            EXPECT_EQ(paid(), before);
        }
        closeAll();
    }
}

VELMARP_ON_BOTH_ENGINES(ConfirmKeysOnScreen);

}  // namespace
}  // namespace velmarp::test
