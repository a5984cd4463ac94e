// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped): a window that shows a stored record by
// its key writes and deletes that record only. In every window of the list,
// another stored key is typed over the loaded one, then each button that acts
// on a record is pressed (by a click, and by its Alt key where it has one;
// "E&limina" answered No and Sì; a menu or dialog it opens left without a
// choice), then "&Conferma" is clicked: the loaded record's rows stay as they
// were, and the typed record's rows too, unless a question that named it was
// answered Sì and it was deleted. With the group lock of the merchandise
// groups ticked, "&Pulisci" keeps the group shown, so it is pressed too.
// A window joins the table by being on the list; its buttons are found on it.
// The coded tables' side list moved by its keys before a save: the item is
// written in the category whose page and title are shown.

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QComboBox>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "OnScreenTyping.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "app/cApplication.h"
#include "forms/ControlValue.h"
#include "forms/FieldTableForm.h"
#include "forms/RecordForm.h"
#include "support/EventWait.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "prints/frmStat.h"
#include "users/frmUsrMgr.h"
#include "companies/frmNewAzi.h"
#include "tables/CodedCategories.h"
#include "tables/CodedItems.h"
#include "windows/frmTabelle.h"

namespace velmarp::test {
namespace {

enum class By { Click, AltKey };

// A window that shows a stored record by its key, on the demonstration company.
struct ShownRecordWindow {
    const char* name;
    // The menu key that opens the window, or, for a dialog its caller shows
    // on a record chosen from a list, how that caller shows it.
    const char* menuKey;
    std::function<QWidget*(cApplication&, QWidget* mainWindow)> showByCaller;
    // Brings the loaded record on screen as a user does, the window emptied first.
    std::function<void(QWidget*)> showLoaded;
    const char* keyField;
    const char* loadedKey;
    const char* typedKey;  // another stored record's key
    const char* table;
    const char* loadedRows;  // condition on the table
    const char* typedRows;
    bool inBase = false;  // the rows are in the users' database, not the company's
    // "&Pulisci" keeps the record shown (a group kept while its lines are entered): it acts on the record.
    bool clearKeepsRecord = false;
};

// The buttons that leave or empty the window act without finishing the field, as decided.
bool Leaves(const QPushButton* b) {
    return b->text() == QLatin1String("&Esci") || b->text() == QLatin1String("&Pulisci") ||
           b->text() == QLatin1String("&Nuovo") || b->text() == QLatin1String("&Annulla") ||
           b->text() == QLatin1String("Annulla");
}

// The buttons of the window that act on a record, in the order they are found.
QList<QPushButton*> ActingButtons(QWidget* form, bool clearKeepsRecord) {
    QList<QPushButton*> found;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() &&
            (!Leaves(b) || (clearKeepsRecord && b->text() == QLatin1String("&Pulisci"))))
            found << b;
    return found;
}

// The key's field: by its control name, or by the caption beside it in a form's layout.
QWidget* KeyField(QWidget* form, const char* key) {
    if (QWidget* named = FieldOf(form, QString::fromLatin1(key))) return named;
    for (QFormLayout* layout : form->findChildren<QFormLayout*>())
        for (int row = 0; row < layout->rowCount(); ++row) {
            QLayoutItem* caption = layout->itemAt(row, QFormLayout::LabelRole);
            auto* label = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr;
            if (label && label->text() == QString::fromUtf8(key)) return layout->itemAt(row, QFormLayout::FieldRole)->widget();
        }
    return nullptr;
}

// Types the key into its field and leaves it with Tab, as a user loads a record.
void LoadByKey(QWidget* form, const char* field, const char* key) {
    TypeInto(KeyField(form, field), QString::fromLatin1(key));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Settle();
}

// Whether the window shows a stored record under the key, as loaded (not a new one, nor none).
bool ShowsStored(QWidget* form, const char* keyField, const char* key) {
    if (auto* record = qobject_cast<forms::RecordForm*>(form)) return !record->isNewRecord();
    // The users editor is given its account or profile by its caller.
    if (auto* editor = qobject_cast<frmUsrMgr*>(form)) return editor->ItemName.compare(QString::fromLatin1(key)) == 0;
    // The company settings hold the company they were opened on.
    if (auto* company = qobject_cast<frmNewAzi*>(form)) return company->form().initialCode == QLatin1String(key);
    auto* fields = qobject_cast<forms::FieldTableForm*>(form);
    return fields && fields->shownRecordStored() &&
           fields->shownKey(QString::fromLatin1(keyField)).compare(QString::fromLatin1(key), Qt::CaseInsensitive) == 0;
}

void Empty(QWidget* form) {
    if (QPushButton* clear = ButtonOf(form, QStringLiteral("&Pulisci"))) ClickAt(clear);
    Settle();
}

// The users editor on one account (type 0) or profile (type 1), as the control panel shows it.
std::function<QWidget*(cApplication&, QWidget*)> UsersEditorOn(int type, const char* name) {
    return [type, name](cApplication& app, QWidget* mainWindow) -> QWidget* {
        auto* editor = new frmUsrMgr(app, mainWindow);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->ItemType = type;
        editor->ItemName = QString::fromLatin1(name);
        editor->Init();
        editor->show();
        editor->activateWindow();
        return WaitUntil([editor] { return QApplication::activeWindow() == editor; }) ? editor : nullptr;
    };
}

// The settings of an installed company, as the archives' configuration shows them ("Proprietà").
QWidget* CompanySettingsOf(cApplication& app, QWidget* mainWindow) {
    auto* settings = new frmNewAzi(app, 1, QStringLiteral("DEMO"), mainWindow);
    settings->setAttribute(Qt::WA_DeleteOnClose);
    settings->show();
    settings->activateWindow();
    return WaitUntil([settings] { return QApplication::activeWindow() == settings; }) ? settings : nullptr;
}

// The users editor shows its account or profile again, as it does when its caller opens it.
void ShowAgain(QWidget* form) {
    if (auto* editor = qobject_cast<frmUsrMgr*>(form)) editor->ShowData();
    Settle();
}

// The coded-tables window on the page of that caption, the item of that code loaded.
std::function<void(QWidget*)> OnCodedPage(const char* caption, const char* code) {
    return [caption, code](QWidget* w) {
        for (QListWidget* list : w->findChildren<QListWidget*>()) {
            const QList<QListWidgetItem*> page = list->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
            if (!page.isEmpty()) ClickAt(list->viewport(), list->visualItemRect(page.front()).center());
        }
        Settle();
        LoadByKey(w, "txt(0)", code);
    };
}

// "Blocca codice di gruppo" ticked, as a user ticks it, then the group of that code loaded.
std::function<void(QWidget*)> GroupLocked(const char* code) {
    return [code](QWidget* w) {
        QCheckBox* lock = nullptr;
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Blocca codice di gruppo")) lock = box;
        if (!lock) return ADD_FAILURE() << "the group lock";
        // On its box: the box and its caption take the click, not the rest of the row it spans.
        if (!lock->isChecked()) ClickAt(lock, QPoint(lock->height() / 2, lock->height() / 2));
        Settle();
        if (!lock->isChecked()) return ADD_FAILURE() << "the group lock is ticked";
        LoadByKey(w, "txt(0)", code);
    };
}

class ShownRecordOnScreen : public OnScreenSession {
protected:
    QStringList stored(const QString& table, const QString& condition, bool inBase = false) {
        return StoredRows(inBase ? *app().cnnb : *app().cnn, table, condition);
    }
    // Closes every window but the form.
    void closeOthers(QWidget* form) {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (sub->widget() != form) sub->close();
        Settle();
        if (QMdiSubWindow* own = qobject_cast<QMdiSubWindow*>(form->parentWidget())) window_.mdiArea()->setActiveSubWindow(own);
        Settle();
    }
};

// One press of the table: the button (its place among the acting ones), how, the answer to questions.
struct Press {
    int button;
    By how;
    PromptAnswer answer;
};

const ShownRecordWindow kShownRecordWindows[] = {
    {"client card", "archivi\\clienti\\000002", {},
     [](QWidget* w) { LoadByKey(w, "txt(0)", "000002"); }, "txt(0)", "000002", "000001", "TbClient",
     "cmclcodcli = '000002'", "cmclcodcli = '000001'"},
    {"service card", "zaru\\anagservizi\\CONS", {}, [](QWidget* w) { LoadByKey(w, "txt(0)", "CONS"); }, "txt(0)", "CONS",
     "CPA", "Articoli", "CodArt = 'CONS'", "CodArt = 'CPA'"},
    {"administrators", "archivi\\anag_a\\000001", {}, [](QWidget* w) { LoadByKey(w, "txt(0)", "000001"); }, "txt(0)",
     "000001", "000002", "Anagrafiche", "TipoAnag = 'A' AND CodAnag = '000001'", "TipoAnag = 'A' AND CodAnag = '000002'"},
    {"contacts", "archivi\\anag_x\\000001", {}, [](QWidget* w) { LoadByKey(w, "txt(0)", "000001"); }, "txt(0)", "000001",
     "000002", "Anagrafiche", "TipoAnag = 'X' AND CodAnag = '000001'", "TipoAnag = 'X' AND CodAnag = '000002'"},
    {"operators", "archivi\\anag_o\\000001", {}, [](QWidget* w) { LoadByKey(w, "txt(0)", "000001"); }, "txt(0)", "000001",
     "000002", "Anagrafiche", "TipoAnag = 'O' AND CodAnag = '000001'", "TipoAnag = 'O' AND CodAnag = '000002'"},
    {"coded tables, VAT codes", "tabelle\\generali", {}, OnCodedPage("I.V.A.", "22"), "txt(0)", "22", "10", "TabIVA",
     "Codice_IVA = '22'", "Codice_IVA = '10'"},
    {"coded tables, causals", "tabelle\\generali", {}, OnCodedPage("Causali", "VEN"), "txt(0)", "VEN", "NCV",
     "TabCauMagaz", "Codice = 'VEN'", "Codice = 'NCV'"},
    {"coded tables, currencies", "tabelle\\generali", {}, OnCodedPage("Valute", "USD"), "txt(0)", "USD", "GBP",
     "TabValut", "Codice_Valuta = 'USD'", "Codice_Valuta = 'GBP'"},
    {"coded tables, banks", "tabelle\\generali", {}, OnCodedPage("Banche", "STUDIO01"), "txt(0)", "STUDIO01", "ALTRA01",
     "TabBanch", "Codice_Banca = 'STUDIO01'", "Codice_Banca = 'ALTRA01'"},
    {"coded tables, zones", "tabelle\\generali", {}, OnCodedPage("Zone", "NORD"), "txt(0)", "NORD", "SUD", "TabZone",
     "Codice_Zona = 'NORD'", "Codice_Zona = 'SUD'"},
    {"coded tables, payment terms", "tabelle\\generali", {}, OnCodedPage("Pagamenti", "RD"), "txt(0)", "RD", "BB",
     "Tabelle", "Cat = 'CP' AND Cod = 'RD'", "Cat = 'CP' AND Cod = 'BB'"},
    {"coded tables, countries", "tabelle\\generali", {}, OnCodedPage("Nazioni", "FR"), "txt(0)", "FR", "DE", "Tabelle",
     "Cat = 'NA' AND Cod = 'FR'", "Cat = 'NA' AND Cod = 'DE'"},
    // The pages of the items kept in the common table, two items each inserted by the test.
    {"coded tables, withholding causals", "tabelle\\generali", {}, OnCodedPage("Causali ritenute", "ZZ1"), "txt(0)",
     "ZZ1", "ZZ2", "Tabelle", "Cat = 'RI' AND Cod = 'ZZ1'", "Cat = 'RI' AND Cod = 'ZZ2'"},
    {"coded tables, units of measure", "tabelle\\generali", {}, OnCodedPage("Unità di misura", "ZZ1"), "txt(0)", "ZZ1",
     "ZZ2", "Tabelle", "Cat = 'UM' AND Cod = 'ZZ1'", "Cat = 'UM' AND Cod = 'ZZ2'"},
    {"coded tables, client categories", "tabelle\\generali", {}, OnCodedPage("Categorie clienti", "ZZ1"), "txt(0)",
     "ZZ1", "ZZ2", "Tabelle", "Cat = 'XC' AND Cod = 'ZZ1'", "Cat = 'XC' AND Cod = 'ZZ2'"},
    {"coded tables, client typologies", "tabelle\\generali", {}, OnCodedPage("Tipologie clienti", "ZZ1"), "txt(0)",
     "ZZ1", "ZZ2", "Tabelle", "Cat = 'TC' AND Cod = 'ZZ1'", "Cat = 'TC' AND Cod = 'ZZ2'"},
    {"coded tables, business sectors", "tabelle\\generali", {}, OnCodedPage("Settori di attività", "ZZ1"), "txt(0)",
     "ZZ1", "ZZ2", "Tabelle", "Cat = 'SA' AND Cod = 'ZZ1'", "Cat = 'SA' AND Cod = 'ZZ2'"},
    {"coded tables, additional descriptions", "tabelle\\generali", {}, OnCodedPage("Descrizione aggiuntive", "ZZ1"),
     "txt(0)", "ZZ1", "ZZ2", "Tabelle", "Cat = 'DA' AND Cod = 'ZZ1'", "Cat = 'DA' AND Cod = 'ZZ2'"},
    {"coded tables, billing types", "tabelle\\generali", {}, OnCodedPage("Tipi fatturazione", "ZZ1"), "txt(0)", "ZZ1",
     "ZZ2", "Tabelle", "Cat = 'TFAT' AND Cod = 'ZZ1'", "Cat = 'TFAT' AND Cod = 'ZZ2'"},
    {"merchandise groups", "magazzino\\grmer", {}, [](QWidget* w) { LoadByKey(w, "txt(0)", "FIS"); }, "txt(0)", "FIS", "CON",
     "GruppiMerceologici", "Gruppo = 'FIS'", "Gruppo = 'CON'"},
    {"merchandise groups, the group locked", "magazzino\\grmer", {}, GroupLocked("FIS"), "txt(0)", "FIS", "CON",
     "GruppiMerceologici", "Gruppo = 'FIS'", "Gruppo = 'CON'", false, true},
    {"destinations", "archivi\\dest\\c", {},
     [](QWidget* w) {
         LoadByKey(w, "txt(0)", "000001");
         auto* list = w->findChild<QTreeWidget*>(QStringLiteral("lsv"));
         if (!list || list->topLevelItemCount() == 0) return ADD_FAILURE() << "the party's destinations are listed";
         ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
         Settle();
     },
     "txt(0)", "000001", "000002", "Destinazioni", "TipoAnag = 'C' AND CodAnag = '000001'",
     "TipoAnag = 'C' AND CodAnag = '000002'"},
    {"services register", "zaru\\servizi\\0\\000002", {}, [](QWidget* w) { LoadByKey(w, "txt(0)", "000002"); }, "txt(0)",
     "000002", "000001", "Servizi", "Tipo = 'C' AND Codice = '000002'", "Tipo = 'C' AND Codice = '000001'"},
    // The open company's code may be changed there: what is shown stays until it is typed back.
    {"company settings", nullptr, CompanySettingsOf, [](QWidget* w) { LoadByKey(w, "Codice azienda", "DEMO"); },
     "Codice azienda", "DEMO", "DEMO_P", "TabDitte", "Codice_Ditta = 'DEMO'", "Codice_Ditta = 'DEMO_P'", true},
    {"users editor, an account", nullptr, UsersEditorOn(0, "bianchi"), ShowAgain, "txt(0)", "bianchi", "rossi",
     "Accounts", "Codice = 'bianchi'", "Codice = 'rossi'", true},
    {"users editor, a profile", nullptr, UsersEditorOn(1, "Segreteria"), ShowAgain, "txt(7)", "Segreteria",
     "Contabilita", "Profiles", "Profilo = 'Segreteria'", "Profilo = 'Contabilita'", true},
};

TEST_P(ShownRecordOnScreen, EveryButtonActsOnTheLoadedRecordOnly) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    app().cnn->execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, Loc) VALUES "
                                      "('A', '000002', 0, 'Amministrazioni Rosse', 'Torino'), "
                                      "('O', '000001', 0, 'Operatore Uno', 'Roma'), ('O', '000002', 0, 'Operatore Due', 'Milano')"));
    // A second item of the dedicated tables the demonstration fills with one, two currencies besides the euro.
    app().cnn->execute(QStringLiteral("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, Codice_ABI, Codice_CAB) "
                                      "VALUES ('ALTRA01', 'Altra banca', '01005', '03200')"));
    app().cnn->execute(QStringLiteral("INSERT INTO TabZone (Codice_Zona, Descrizione_Zona) VALUES ('SUD', 'Italia meridionale')"));
    // Two items of each page kept in the common table that the demonstration leaves without two.
    for (const char* category : {"RI", "UM", "XC", "TC", "SA", "DA", "TFAT"})
        for (const char* code : {"ZZ1", "ZZ2"})
            app().cnn->execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1) VALUES (?, ?, ?)")
                                   .arg(app().cnn->dialect().identifier(QStringLiteral("Desc"))),
                               {Value(QString::fromLatin1(category)), Value(QString::fromLatin1(code)),
                                Value(QStringLiteral("Voce ") + QLatin1String(code))});
    for (const char* currency : {"USD", "GBP"})
        app().cnn->execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Decimali, Cambio, CambioEur, "
                                          "Formato, Simbolo) VALUES (?, ?, 2, ?, ?, '#,##0.00', ?)"),
                           {Value(QString::fromLatin1(currency)), Value(QStringLiteral("Valuta ") + QLatin1String(currency)),
                            Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(1)),
                            Value(QString::fromLatin1(currency[0] == 'U' ? "$" : "L"))});
    // A service of each client in the register's period.
    for (const char* client : {"000001", "000002"})
        app().cnn->execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, CodArt, Data, Des, UM, Qta, Prz, CodIVA, "
                                          "Aliquota, Sospeso, Stato, TipoZaru, RicorrenzaNumero, IDParent, IDChild) "
                                          "VALUES ('C', ?, 'CONS', ?, 'Consulenza', 'NR', ?, ?, '22', ?, ?, 0, 0, 0, 0, 0)"),
                           {Value(QString::fromLatin1(client)), Value(LocalDateTime(QDate(2026, 3, 2))),
                            Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(80)), Value(Decimal8::fromInt(22)),
                            Value(false)});
    // Two accounts and two profiles of the office, each with its own data.
    for (const char* profile : {"Segreteria", "Contabilita"}) {
        app().cnnb->execute(QStringLiteral("INSERT INTO Profiles (Profilo, Descrizione) VALUES (?, ?)"),
                            {Value(QString::fromLatin1(profile)), Value(QStringLiteral("Ufficio ") + QLatin1String(profile))});
        app().cnnb->execute(QStringLiteral("INSERT INTO Accounts (Codice, Nominativo, Profilo, Email, Note, Pwd, Stato) "
                                           "VALUES (?, ?, ?, ?, 'nota', '', 0)"),
                            {Value(QString::fromLatin1(profile[0] == 'S' ? "bianchi" : "rossi")),
                             Value(QString::fromLatin1(profile[0] == 'S' ? "Anna Bianchi" : "Luca Rossi")),
                             Value(QString::fromLatin1(profile)),
                             Value(QString::fromLatin1(profile[0] == 'S' ? "a@example.it" : "l@example.it"))});
    }
    ASSERT_TRUE(ShowActive(window_));
    for (const ShownRecordWindow& w : kShownRecordWindows) {
        SCOPED_TRACE(w.name);
        const QString table = QString::fromLatin1(w.table);
        const auto rowsOf = [&](const char* condition) { return stored(table, QString::fromLatin1(condition), w.inBase); };
        ASSERT_FALSE(rowsOf(w.loadedRows).isEmpty());
        ASSERT_FALSE(rowsOf(w.typedRows).isEmpty());
        QPointer<QWidget> form = w.menuKey ? open(QString::fromLatin1(w.menuKey)) : w.showByCaller(app(), &window_);
        ASSERT_TRUE(form);
        Empty(form);
        w.showLoaded(form);
        ASSERT_TRUE(ShowsStored(form, w.keyField, w.loadedKey)) << "the record is loaded as a user loads it";
        // The loaded record saved once as shown, nothing typed over it: the rows each press is compared with
        // are those the window writes for that record (the service card shows, and so stores, the VAT-inclusive
        // price the demonstration data leave at 0; "|<" brings that card back and "&Conferma" saves it).
        if (QPushButton* confirm = ButtonOf(form, QStringLiteral("&Conferma")); confirm && confirm->isEnabled()) {
            ClickAt(confirm);
            Settle();
        }
        // The presses, those that may delete last: the typed record is gone after them.
        std::vector<Press> presses;
        const QList<QPushButton*> buttons = ActingButtons(form, w.clearKeepsRecord);
        ASSERT_FALSE(buttons.isEmpty());
        for (int i = 0; i < int(buttons.size()); ++i)
            for (By how : {By::Click, By::AltKey}) {
                if (how == By::AltKey && AltKeyOf(buttons[i]) == Qt::Key_unknown) continue;
                presses.push_back({i, how, PromptAnswer::No});
                if (buttons[i]->text() == QLatin1String("E&limina")) presses.push_back({i, how, PromptAnswer::Yes});
            }
        std::stable_partition(presses.begin(), presses.end(), [](const Press& p) { return p.answer == PromptAnswer::No; });
        for (const Press& p : presses) {
            ASSERT_TRUE(form) << "the window stays open";
            Empty(form);
            w.showLoaded(form);
            ASSERT_EQ(forms::DisplayText(forms::ControlValue(KeyField(form, w.keyField))).trimmed(),
                      QString::fromLatin1(w.loadedKey));
            QPointer<QPushButton> button = buttons[p.button];
            ASSERT_TRUE(button);
            SCOPED_TRACE(button->text().toStdString() + " (" + button->objectName().toStdString() + ")" +
                         (p.how == By::Click ? " clicked" : " by its Alt key") +
                         (p.answer == PromptAnswer::Yes ? ", answered Sì" : ""));
            const QStringList loadedBefore = rowsOf(w.loadedRows), typedBefore = rowsOf(w.typedRows);
            if (typedBefore.isEmpty()) break;  // deleted by an earlier press that named it: the presses that may delete are left
            const qsizetype shownBefore = prompter_.shown.size();
            TypeInto(KeyField(form, w.keyField), QString::fromLatin1(w.typedKey));
            prompter_.answers = {p.answer, p.answer};
            {
                ModalCloser closer(true, form);  // a list, a print dialog: left as Esc leaves them
                ScriptedPopups popups;     // the actions or print menu a button opens: left without a choice
                popups.dismiss();
                if (p.how == By::AltKey) PressAltKeyOf(button);
                else ClickAt(button);
                Settle();
            }
            ASSERT_TRUE(form) << "the window stays open";
            closeOthers(form);
            QPushButton* confirm = ButtonOf(form, QStringLiteral("&Conferma"));
            if (confirm && confirm != button && confirm->isEnabled()) {
                ClickAt(confirm);
                Settle();
            }
            prompter_.answers.clear();
            const QStringList shown = prompter_.since(shownBefore);
            EXPECT_EQ(rowsOf(w.loadedRows).join(QLatin1Char('\n')).toStdString(),
                      loadedBefore.join(QLatin1Char('\n')).toStdString())
                << shown.join(QLatin1Char('|')).toStdString();
            const QStringList typedAfter = rowsOf(w.typedRows);
            if (typedAfter != typedBefore) {
                const bool named = std::any_of(shown.begin(), shown.end(), [&](const QString& text) {
                    return text.contains(QString::fromLatin1(w.typedKey));
                });
                EXPECT_TRUE(p.answer == PromptAnswer::Yes && named && typedAfter.isEmpty())
                    << "the typed record changed: " << typedAfter.join(QLatin1Char('\n')).toStdString() << "\nwas "
                    << typedBefore.join(QLatin1Char('\n')).toStdString() << "\nshown "
                    << shown.join(QLatin1Char('|')).toStdString();
            }
        }
        if (!w.menuKey && form) form->close();
        closeAll();
    }
}

// A service entered under a party code typed and never checked ("Nuovo"
// leaves the code unfinished): refused with a message, and nothing stored.
TEST_P(ShownRecordOnScreen, AServiceIsStoredOnlyUnderAStoredParty) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    QWidget* form = open(QStringLiteral("zaru\\servizi\\0\\000002"));
    ASSERT_TRUE(form);
    const long long services = app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM Servizi")).value(0).toInt();
    TypeInto(FieldOf(form, QStringLiteral("txt(0)")), QStringLiteral("ZZZ"));
    ClickAt(ButtonOf(form, QStringLiteral("&Nuovo")));
    Settle();
    const qsizetype shownBefore = prompter_.shown.size();
    TypeInto(FieldOf(form, QStringLiteral("txt(3)")), QStringLiteral("Consulenza a vista"));
    TypeInto(FieldOf(form, QStringLiteral("txt(6)")), QStringLiteral("80"));
    TypeInto(FieldOf(form, QStringLiteral("txt(13)")), QStringLiteral("22"));
    ClickAt(ButtonOf(form, QStringLiteral("&Conferma")));
    Settle();
    EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM Servizi")).value(0).toInt(), services);
    EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Codice = 'ZZZ'")).value(0).toInt(), 0);
    const QStringList shown = prompter_.since(shownBefore);
    EXPECT_FALSE(shown.isEmpty()) << "the refusal is shown";
    closeAll();
}

// "Gruppi merceologici" with "Blocca codice di gruppo" ticked: group FIS
// loaded, another code typed over it, "&Pulisci" clicked, then "&Conferma":
// the group kept is the stored group of the code typed, with its own data, or
// none when no group has that code; no group is written with FIS's data.
TEST_P(ShownRecordOnScreen, TheGroupLockKeepsOnlyAStoredGroupWithItsOwnData) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    const QString table = QStringLiteral("GruppiMerceologici");
    const auto groupRows = [&](const char* code) { return stored(table, QStringLiteral("Gruppo = '%1'").arg(QLatin1String(code))); };
    const auto description = [&](const char* code) {
        return app()
            .cnn->query(QStringLiteral("SELECT DesGruppo FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ''"),
                        {Value(QString::fromLatin1(code))})
            .value(0)
            .toText();
    };
    const auto shownText = [](QWidget* form, const char* key) {
        return forms::DisplayText(forms::ControlValue(FieldOf(form, QString::fromLatin1(key)))).trimmed();
    };
    const struct {
        const char* typed;
        bool stored;
    } cases[] = {{"CON", true}, {"NUO", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList loadedBefore = groupRows("FIS"), typedBefore = groupRows(c.typed);
        ASSERT_EQ(typedBefore.isEmpty(), !c.stored);
        QPointer<QWidget> form = open(QStringLiteral("magazzino\\grmer"));
        ASSERT_TRUE(form);
        GroupLocked("FIS")(form);
        ASSERT_EQ(shownText(form, "txt(1)"), description("FIS"));
        TypeInto(FieldOf(form, QStringLiteral("txt(0)")), QString::fromLatin1(c.typed));
        ClickAt(ButtonOf(form, QStringLiteral("&Pulisci")));
        Settle();
        ASSERT_TRUE(form);
        if (c.stored) {
            EXPECT_EQ(shownText(form, "txt(0)"), QString::fromLatin1(c.typed));
            EXPECT_EQ(shownText(form, "txt(1)"), description(c.typed)) << "the group kept is shown as stored";
        }
        EXPECT_NE(shownText(form, "txt(1)"), description("FIS"));
        ClickAt(ButtonOf(form, QStringLiteral("&Conferma")));
        Settle();
        EXPECT_EQ(groupRows("FIS"), loadedBefore);
        EXPECT_EQ(groupRows(c.typed), typedBefore);
        closeAll();
    }
}

// "Tabelle generali" on the "Unità di misura" page, the side list entered by a
// click on its item or by Shift+Tab from the code, and an arrow key, then a new
// code and its description typed and "&Conferma" clicked: the page and the
// title turned with the list, and the item is stored in the category shown,
// never in the one the page showed before.
TEST_P(ShownRecordOnScreen, TheCodedTablesWriteTheCategoryShownWhicheverWayTheListMoved) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    enum class Into { Click, ShiftTab };
    int typed = 1;
    for (Into into : {Into::Click, Into::ShiftTab})
        for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up}) {
            const QString code = QStringLiteral("PZ%1").arg(++typed);  // a new code each time
            SCOPED_TRACE(std::string(into == Into::Click ? "clicked" : "Shift+Tab") + ", " +
                         (arrow == Qt::Key_Down ? "Down" : "Up"));
            auto* tables = qobject_cast<registries::frmTabelle*>(open(QStringLiteral("tabelle\\generali")));
            ASSERT_TRUE(tables);
            OnCodedPage("Unità di misura", "PZ")(tables);
            Empty(tables);
            const QString units = tables->category().code;
            ASSERT_EQ(units, QStringLiteral("UM"));
            QListWidget* list = tables->sideList();
            if (into == Into::Click) {
                ClickAt(list->viewport(), list->visualItemRect(list->currentItem()).center());
            } else {
                // From the code back through the window's buttons to the list, as far as it takes.
                ClickAt(FieldOf(tables, QStringLiteral("txt(0)")));
                for (int presses = 0; QApplication::focusWidget() != list && presses < 20; ++presses) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                    Settle();
                }
            }
            ASSERT_TRUE(WaitUntil([list] { return QApplication::focusWidget() == list; }));
            QTest::keyClick(QApplication::focusWidget(), arrow);
            Settle();
            const int row = list->currentRow();
            const QString shownCategory = tables->pages().page(tables->shownPage())->property("Tag").toString();
            EXPECT_EQ(tables->shownPage(), row + 1) << "the page turned with the list";
            EXPECT_EQ(shownCategory, tables->category().code) << "the category written is the one shown";
            EXPECT_NE(shownCategory, units);
            TypeInto(FieldOf(tables, QStringLiteral("txt(0)")), code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Settle();
            TypeInto(FieldOf(tables, QStringLiteral("txt(1)")), QStringLiteral("Pezzi da due"));
            ClickAt(ButtonOf(tables, QStringLiteral("&Conferma")));
            Settle();
            const registries::CodedCategory* shown = registries::FindCategory(shownCategory);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(registries::ReadCodedItem(*app().cnn, *shown, code).has_value())
                << "stored as an item of " << shownCategory.toStdString();
            EXPECT_FALSE(registries::ReadCodedItem(*app().cnn, *registries::FindCategory(units), code).has_value());
            closeAll();
        }
}

// "Statistiche" on the professional demonstration, its one stored statistic
// not loaded: a client range typed and "&Salva" clicked, the name of a new
// statistic asked and cancelled, so that the list names the stored statistic
// while the window shows the range typed. "&Salva" clicked again asks first,
// naming the stored statistic: "No" leaves it as stored, "Sì" writes the range into it.
TEST_P(ShownRecordOnScreen, TheStatisticsSaveAsksBeforeWritingOverAStatisticNotLoaded) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    struct NamesCancelled {
        decltype(reports::frmStat::askName) previous = std::exchange(
            reports::frmStat::askName, [](QWidget*, const QString&, const QString&) { return std::optional<QString>(); });
        ~NamesCancelled() { reports::frmStat::askName = previous; }
    } cancelled;
    const auto memo = [&] {
        return app().cnn->query(QStringLiteral("SELECT memo1 FROM Tabelle WHERE Cat = 'SXMG' AND Cod = '1'")).value(0).toText();
    };
    const QString asStored = memo();
    ASSERT_FALSE(asStored.contains(QStringLiteral("000002")));
    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Sì" : "No");
        auto* stat = qobject_cast<reports::frmStat*>(open(QStringLiteral("vendite\\statistiche")));
        ASSERT_TRUE(stat);
        for (const char* field : {"txt(4)", "txt(5)"}) {
            TypeInto(FieldOf(stat, QString::fromLatin1(field)), QStringLiteral("000002"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Settle();
        }
        ClickAt(stat->saveButton());
        Settle();
        ASSERT_EQ(memo(), asStored) << "nothing saved without a name";
        ASSERT_EQ(stat->savedList()->currentText(), QStringLiteral("Fatturato per cliente dell'anno"));
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {answer};
        ClickAt(stat->saveButton());
        Settle();
        prompter_.answers.clear();
        const QStringList shown = prompter_.since(before);
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.first().contains(QStringLiteral("\"Fatturato per cliente dell'anno\""))) << shown.first().toStdString();
        if (answer == PromptAnswer::No) EXPECT_EQ(memo(), asStored);
        else EXPECT_TRUE(memo().contains(QStringLiteral("000002\t000002"))) << memo().toStdString();
        closeAll();
    }
}

// The instalment editor, opened by its key on an open instalment of the
// professional demonstration: a note typed, the bank's list opened by F8 and
// left without a choice, then "&Conferma" clicked or pressed by its Alt key:
// that instalment takes the note and every other instalment stays as stored;
// "&Esci" after a note typed writes nothing.
TEST_P(ShownRecordOnScreen, TheInstalmentEditorWritesTheInstalmentItShowsOnly) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    db::Recordset open = app().cnn->query(QStringLiteral("SELECT IDRec FROM ScadRighe WHERE Pagato = 0 ORDER BY IDRec"));
    QList<long long> ids;
    for (open.moveFirst(); !open.eof(); open.moveNext()) ids << open.integer(QStringLiteral("IDRec"));
    ASSERT_GE(ids.size(), 2);
    const auto note = [&](long long id) {
        return app().cnn->query(QStringLiteral("SELECT Note FROM ScadRighe WHERE IDRec = ?"), {Value(id)}).value(0).toText();
    };
    const auto others = [&](long long id) { return stored(QStringLiteral("ScadRighe"), QStringLiteral("IDRec <> %1").arg(id)); };
    struct Case {
        long long id;
        const char* button;
        By how;
        const char* typed;
        bool written;
    };
    for (const Case& c : {Case{ids[0], "&Conferma", By::Click, "Telefonato il 10", true},
                          Case{ids[1], "&Conferma", By::AltKey, "Sollecitato a voce", true},
                          Case{ids[0], "&Esci", By::Click, "Da non scrivere", false}}) {
        SCOPED_TRACE(std::string(c.button) + (c.how == By::Click ? " clicked" : " by its Alt key"));
        const QString asStored = note(c.id);
        const QStringList rest = others(c.id);
        inDialog([&] { dispatcher().RunCommand(QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(c.id)); },
                 [&](QDialog* editor) {
                     TypeInto(FieldOf(editor, QStringLiteral("txt(10)")), QString::fromUtf8(c.typed));
                     ClickAt(FieldOf(editor, QStringLiteral("txt(12)")));
                     const qsizetype before = prompter_.shown.size();
                     QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
                     Settle();
                     if (QWidget* list = QApplication::activeModalWidget(); list && list != editor) {
                         QTest::keyClick(list, Qt::Key_Escape);
                         Settle();
                     }
                     EXPECT_EQ(prompter_.since(before), QStringList());
                     QPushButton* button = ButtonOf(editor, QString::fromLatin1(c.button));
                     ASSERT_TRUE(button);
                     if (c.how == By::AltKey) PressAltKeyOf(button);
                     else ClickAt(button);
                     EXPECT_TRUE(WaitUntil([editor] { return !editor->isVisible(); })) << "the editor closes";
                 });
        EXPECT_EQ(note(c.id), c.written ? QString::fromUtf8(c.typed) : asStored);
        EXPECT_EQ(others(c.id), rest);
    }
}

VELMARP_ON_BOTH_ENGINES(ShownRecordOnScreen);

}  // namespace
}  // namespace velmarp::test
