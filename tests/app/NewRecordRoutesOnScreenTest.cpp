// On a real X display (the test command runs these cases under Xvfb, on both
// engines; elsewhere they are skipped): a new record holding typed data, then
// every route that brings another record into its window, as a user takes it
// with the mouse and the keys: a stored key typed and left by Tab, the same
// key left by clicking "&Conferma", the move buttons, a choice in the key's
// list, the services register's and the document editor's party labels that
// open the client card by its code, the client card's "Azioni..." that open
// its destinations and its services. Each route asks first, naming the stored
// key (the services register asks about its service): "No" keeps what was
// typed on screen, as a new record; "Sì" shows the stored record. Nothing is
// written either way. The windows: the record cards, the document editor, the
// coded tables, the merchandise groups, the destinations and the services
// register. A stored document loaded by "Sì" prints at the first "&Stampa";
// the services register asks before "&Esci" drops a service half typed.

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "FeeNoteEntry.h"
#include "OnScreenTyping.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "TypedWorkRoutes.h"
#include "app/cApplication.h"
#include "dialogs/ModalRunner.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "forms/ControlValue.h"
#include "forms/FieldTableForm.h"
#include "forms/RecordForm.h"
#include "grid/FlexGrid.h"
#include "lists/frmList2.h"
#include "support/EventWait.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "windows/frmPrint.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

const QString kTypedService = QStringLiteral("Consulenza a vista");
const QString kRegisterParty = QStringLiteral("000001");

class NewRecordRoutesOnScreen : public TypedWorkRoutes {
public:
    QWidget* openByKey(const QString& key) { return open(key); }
    // The window the key opens, its proposed code left by Tab and a name typed into the new record.
    QWidget* cardWithATypedName(const char* menuKey) {
        QWidget* form = open(QString::fromLatin1(menuKey));
        if (!form) return nullptr;
        QWidget* key = FieldOf(form, QStringLiteral("txt(0)"));
        ClickAt(key);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
        TypeInto(FieldOf(form, QStringLiteral("txt(1)")), kTypedName);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
        return form;
    }
    // The services register, client 000001 typed into it (so that its move buttons move) and a new service half typed.
    QWidget* serviceHalfTyped() {
        QWidget* form = open(QStringLiteral("zaru\\servizi\\0"));
        if (!form) return nullptr;
        TypeInto(FieldOf(form, QStringLiteral("txt(0)")), kRegisterParty);
        Tab();
        TypeInto(FieldOf(form, QStringLiteral("txt(3)")), kTypedService);
        Tab();
        return form;
    }
};

// A window with a new record holding typed data.
struct NewRecordWindow {
    const char* name;
    std::function<QWidget*(NewRecordRoutesOnScreen&)> open;
    // Whether the window shows a new record, and the data typed for it.
    std::function<bool(QWidget*)> showsNew;
    std::function<bool(QWidget*)> showsTyped;
    const char* keyField = "txt(0)";
    bool questionNamesKey = true;  // the services register asks about its service, naming no code
};

// A route that brings the stored record of `key` into the window: what is
// done before it (nothing written is looked for there), then the route itself.
struct Route {
    const char* name;
    std::function<void(NewRecordRoutesOnScreen&, QWidget* form, const QString& key)> take;
    std::function<void(NewRecordRoutesOnScreen&, const QString& key)> prepare = {};
};

bool RecordShowsNew(QWidget* form) {
    auto* record = qobject_cast<forms::RecordForm*>(form);
    return record && record->isNewRecord();
}
bool DocumentShowsNew(QWidget* form) {
    auto* doc = qobject_cast<frmDoc*>(form);
    return doc && doc->isNewDocument();
}
bool ItemShowsNew(QWidget* form) {
    auto* fields = qobject_cast<forms::FieldTableForm*>(form);
    return fields && !fields->shownRecordStored();
}
// The destinations and the services register show their records for the party they were given.
std::function<bool(QWidget*)> PartyShown(const QString& party) {
    return [party](QWidget* form) {
        auto* fields = qobject_cast<forms::FieldTableForm*>(form);
        return fields && fields->shownKey(QStringLiteral("txt(0)")) == party;
    };
}
std::function<bool(QWidget*)> Shows(const char* field, const QString& typed) {
    return [field, typed](QWidget* form) { return FieldText(form, field) == typed; };
}

TEST_P(NewRecordRoutesOnScreen, EveryRouteToAStoredRecordAsksBeforeTheTypedDataGo) {
    login();
    ASSERT_TRUE(ShowActive(window_));
    const QString storedNote = QString::number(firstStoredNote());
    ASSERT_NE(storedNote, QStringLiteral("0"));

    const auto typedName = Shows("txt(1)", kTypedName);
    const NewRecordWindow clientCard{"client card", [](NewRecordRoutesOnScreen& t) { return t.cardWithATypedName("archivi\\clienti"); },
                                     RecordShowsNew, typedName};
    const NewRecordWindow contacts{"contacts", [](NewRecordRoutesOnScreen& t) { return t.cardWithATypedName("archivi\\anag_x"); },
                                   RecordShowsNew, typedName};
    const NewRecordWindow feeNote{"fee note", [](NewRecordRoutesOnScreen& t) { return t.noteWithARow(); }, DocumentShowsNew,
                                  [](QWidget* form) {
                                      FlexGrid* rows = qobject_cast<frmDoc*>(form)->grid();
                                      return rows->TextMatrix(1, rows->ColByName(QStringLiteral("descrizione"))) == kTypedRow;
                                  },
                                  "txt(4)"};
    const NewRecordWindow units{"coded tables, units of measure",
                                [](NewRecordRoutesOnScreen& t) {
                                    return t.withATypedDescription("tabelle\\generali", QStringLiteral("Unità di misura"),
                                                                   QStringLiteral("KGX"));
                                },
                                ItemShowsNew, Shows("txt(1)", kTypedDescription)};
    const NewRecordWindow groups{"merchandise groups",
                                 [](NewRecordRoutesOnScreen& t) {
                                     return t.withATypedDescription("magazzino\\grmer", QString(), QStringLiteral("NUOV"));
                                 },
                                 ItemShowsNew, Shows("txt(1)", kTypedDescription)};
    const NewRecordWindow destinations{"destinations", [](NewRecordRoutesOnScreen& t) { return t.destinationHalfTyped(); },
                                       PartyShown(QStringLiteral("000001")), Shows("txt(1)", kTypedDescription)};
    const NewRecordWindow services{"services register", [](NewRecordRoutesOnScreen& t) { return t.serviceHalfTyped(); },
                                   PartyShown(kRegisterParty), Shows("txt(3)", kTypedService), "txt(0)", false};

    const auto keyOf = [](QWidget* form) {
        return FieldOf(form, QString::fromLatin1(qobject_cast<frmDoc*>(form) ? "txt(4)" : "txt(0)"));
    };
    const Route typedAndTab{"a stored key typed and left by Tab", [keyOf](NewRecordRoutesOnScreen&, QWidget* form, const QString& key) {
                                TypeInto(keyOf(form), key);
                                Tab();
                            }};
    const Route typedAndConfirm{"a stored key typed, then Conferma clicked",
                                [keyOf](NewRecordRoutesOnScreen&, QWidget* form, const QString& key) {
                                    TypeInto(keyOf(form), key);
                                    Click(form, QStringLiteral("&Conferma"));
                                }};
    const auto moveButton = [](const char* name, const char* caption) {
        return Route{name, [caption](NewRecordRoutesOnScreen&, QWidget* form, const QString&) {
                         Click(form, QString::fromLatin1(caption));
                     }};
    };
    const Route firstButton = moveButton("the move button to the first record", "|<");
    const Route previousButton = moveButton("the move button to the previous record", "<");
    const Route nextButton = moveButton("the move button to the next record", ">");
    const Route lastButton = moveButton("the move button to the last record", ">|");
    // The list key in the key field, the stored key typed into the list's search box, then its OK clicked.
    const Route listChoice{"a choice in the key's list", [keyOf](NewRecordRoutesOnScreen&, QWidget* form, const QString& key) {
                               int lists = 0;
                               ScopedModalRunner runner([&](QDialog& dialog) {
                                   auto* list = dynamic_cast<frmList2*>(&dialog);
                                   if (!list) return 0;
                                   ++lists;
                                   list->show();
                                   list->activateWindow();
                                   WaitUntil([list] { return QApplication::activeWindow() == list; });
                                   TypeInto(list->searchBox(), key);
                                   ClickAt(list->okButton());
                                   return dialog.result();
                               });
                               ClickAt(keyOf(form));
                               QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
                               Settle();
                               EXPECT_EQ(lists, 1) << "the key's list opened";
                           }};
    // The register of the client's services, opened by its key beside the card.
    QPointer<QWidget> reg;
    const Route partyLabel{"the services register's party label",
                           [&reg](NewRecordRoutesOnScreen&, QWidget*, const QString&) {
                               ASSERT_TRUE(reg);
                               QLabel* label = nullptr;
                               for (QLabel* l : reg->findChildren<QLabel*>())
                                   if (l->text() == QLatin1String("Cliente") && l->isVisible()) label = l;
                               ASSERT_NE(label, nullptr);
                               ClickAt(label);
                               Settle();
                           },
                           [&reg](NewRecordRoutesOnScreen& t, const QString& key) {
                               reg = t.openByKey(QStringLiteral("zaru\\servizi\\0\\") + key);
                           }};
    // A new fee note for the client, its counterpart's label clicked.
    QPointer<frmDoc> note;
    const Route editorLabel{"the document editor's \"Cliente\" label",
                            [&note](NewRecordRoutesOnScreen&, QWidget*, const QString&) {
                                ASSERT_TRUE(note);
                                ClickAt(note->control(QStringLiteral("pnl(4)")));
                                Settle();
                            },
                            [&note](NewRecordRoutesOnScreen& t, const QString& key) {
                                note = qobject_cast<frmDoc*>(t.openByKey(QStringLiteral("documenti\\nota")));
                                ASSERT_TRUE(note);
                                TypeInto(note->control(QStringLiteral("txt(8)")), key);
                                Tab();
                            }};
    // The client card of the stored key, its "Azioni..." and the entry of `action` chosen.
    QPointer<QWidget> card;
    const auto clientAction = [&card](const char* name, const char* action) {
        return Route{name,
                     [&card, action](NewRecordRoutesOnScreen&, QWidget*, const QString&) {
                         ASSERT_TRUE(card);
                         ScriptedPopups popups;
                         popups.choose(QString::fromLatin1(action));
                         Click(card, QStringLiteral("&Azioni..."));
                     },
                     [&card](NewRecordRoutesOnScreen& t, const QString& key) {
                         card = t.openByKey(QStringLiteral("archivi\\clienti\\") + key);
                     }};
    };
    const Route destinationsAction = clientAction("the client card's \"Azioni...\", \"Recapiti diversi...\"", "dest");
    const Route servicesAction = clientAction("the client card's \"Azioni...\", \"Gestione servizi...\"", "servizi");

    struct Case {
        const NewRecordWindow& window;
        const Route& route;
        QString storedKey;  // the record the route brings; empty: the one it reaches, whichever
    };
    const QString firstClient = company().query(QStringLiteral("SELECT MIN(cmclcodcli) FROM TbClient")).value(0).toText();
    const QString firstContact =
        company().query(QStringLiteral("SELECT MIN(CodAnag) FROM Anagrafiche WHERE TipoAnag = 'X'")).value(0).toText();
    const QString firstUnit =
        company().query(QStringLiteral("SELECT MIN(Cod) FROM Tabelle WHERE Cat = 'UM'")).value(0).toText();
    ASSERT_FALSE(firstUnit.isEmpty());
    const QString other = QStringLiteral("000002");
    const Case cases[] = {
        {clientCard, typedAndTab, firstClient},
        {clientCard, typedAndConfirm, firstClient},
        {clientCard, firstButton, firstClient},
        {clientCard, previousButton, {}},
        {clientCard, nextButton, {}},
        {clientCard, lastButton, {}},
        {clientCard, listChoice, firstClient},
        {clientCard, partyLabel, firstClient},
        {clientCard, editorLabel, firstClient},
        {contacts, typedAndTab, firstContact},
        {contacts, typedAndConfirm, firstContact},
        {contacts, firstButton, firstContact},
        {contacts, lastButton, {}},
        {feeNote, typedAndTab, storedNote},
        {feeNote, typedAndConfirm, storedNote},
        {feeNote, firstButton, storedNote},
        {feeNote, previousButton, {}},
        {feeNote, nextButton, {}},
        {feeNote, lastButton, {}},
        {units, typedAndTab, firstUnit},
        {units, typedAndConfirm, firstUnit},
        {units, firstButton, {}},
        {units, nextButton, {}},
        {units, lastButton, {}},
        {units, listChoice, firstUnit},
        {groups, typedAndTab, QStringLiteral("CON")},
        {groups, typedAndConfirm, QStringLiteral("CON")},
        {groups, listChoice, {}},
        {destinations, typedAndTab, other},
        {destinations, typedAndConfirm, other},
        {destinations, destinationsAction, other},
        {services, typedAndTab, other},
        {services, nextButton, {}},
        {services, lastButton, {}},
        {services, servicesAction, other},
    };
    for (const Case& c : cases) {
        for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            SCOPED_TRACE(std::string(c.window.name) + ", " + c.route.name + (answer == PromptAnswer::Yes ? ": Sì" : ": No"));
            QPointer<QWidget> form = c.window.open(*this);
            ASSERT_TRUE(form);
            ASSERT_TRUE(c.window.showsNew(form) && c.window.showsTyped(form)) << "the new record holds the typed data";
            if (c.route.prepare) c.route.prepare(*this, c.storedKey);
            const QMap<QString, QByteArray> before = Contents(company());
            const qsizetype shownBefore = prompter_.shown.size();
            prompter_.answers = {answer};
            c.route.take(*this, form, c.storedKey);
            prompter_.answers.clear();
            ASSERT_TRUE(form) << "the window stays open";
            const QStringList shown = prompter_.since(shownBefore);
            const QString key = FieldText(form, c.window.keyField);
            EXPECT_EQ(shown.size(), 1) << "asked once: " << shown.join(QStringLiteral(" | ")).toStdString();
            if (c.window.questionNamesKey && (answer == PromptAnswer::Yes || !c.storedKey.isEmpty()))
                EXPECT_TRUE(!shown.isEmpty() && shown.first().contains(c.storedKey.isEmpty() ? key : c.storedKey))
                    << "the question names the stored key: " << shown.join(QStringLiteral(" | ")).toStdString();
            // The key's list keeps the user's layout of its columns, as every list does.
            QStringList written = Changed(before, Contents(company()));
            written.removeAll(QStringLiteral("usrsettings"));
            EXPECT_EQ(written, QStringList()) << "nothing is written";
            if (answer == PromptAnswer::No) {
                EXPECT_TRUE(c.window.showsNew(form)) << "the new record stays";
                EXPECT_TRUE(c.window.showsTyped(form)) << "what was typed stays on screen";
            } else {
                EXPECT_FALSE(c.window.showsNew(form)) << "the stored record is shown";
                EXPECT_FALSE(c.window.showsTyped(form));
                if (!c.storedKey.isEmpty()) {
                    EXPECT_EQ(key, c.storedKey);
                }
            }
            closeAll();
        }
    }
}

// A stored note loaded by "Sì" over a new note's typed row, by its number
// typed and left by Tab: the first "&Stampa" clicked, its report chosen, opens
// the print's output dialog, as every later one does.
TEST_P(NewRecordRoutesOnScreen, AStoredDocumentLoadedOverTypedWorkPrintsAtTheFirstPress) {
    login();
    ASSERT_TRUE(ShowActive(window_));
    const QString storedNote = QString::number(firstStoredNote());
    ASSERT_NE(storedNote, QStringLiteral("0"));
    QPointer<frmDoc> doc = qobject_cast<frmDoc*>(noteWithARow());
    ASSERT_TRUE(doc);
    prompter_.answers = {PromptAnswer::Yes};
    TypeInto(doc->control(QStringLiteral("txt(4)")), storedNote);
    Tab();
    prompter_.answers.clear();
    ASSERT_FALSE(doc->isNewDocument()) << "the stored note is loaded";
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        int outputs = 0;
        ScopedModalRunner runner([&](QDialog& dialog) {
            if (dynamic_cast<reports::frmPrint*>(&dialog)) ++outputs;
            return int(QDialog::Rejected);
        });
        ScriptedPopups popups;
        popups.choose(QStringLiteral("001"));
        const qsizetype before = prompter_.shown.size();
        Click(doc, QStringLiteral("&Stampa"));
        ASSERT_TRUE(doc);
        EXPECT_EQ(outputs, 1) << "the output dialog of the print: " << prompter_.since(before).join(QLatin1Char('|')).toStdString();
    }
    closeAll();
}

// The services register with a service half typed: "&Esci" asks first; "No"
// keeps the window with what was typed, "Sì" leaves it.
TEST_P(NewRecordRoutesOnScreen, LeavingTheServicesRegisterAsksBeforeAServiceHalfTypedGoes) {
    login();
    ASSERT_TRUE(ShowActive(window_));
    const QString question = QStringLiteral("Il servizio corrente risulta modificato. Proseguire senza salvare le modifiche?");
    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Sì" : "No");
        QPointer<QWidget> form = serviceHalfTyped();
        ASSERT_TRUE(form);
        ASSERT_EQ(FieldText(form, "txt(3)"), kTypedService);
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {answer};
        Click(form, QStringLiteral("&Esci"));
        prompter_.answers.clear();
        EXPECT_EQ(prompter_.since(before), QStringList{question});
        if (answer == PromptAnswer::No) {
            ASSERT_TRUE(form && form->isVisible()) << "the window stays";
            EXPECT_EQ(FieldText(form, "txt(3)"), kTypedService) << "what was typed stays";
        } else {
            EXPECT_TRUE(WaitUntil([form] { return !form || !form->isVisible(); })) << "the window is left";
        }
        closeAll();
    }
}

VELMARP_ON_BOTH_ENGINES(NewRecordRoutesOnScreen);

}  // namespace
}  // namespace velmarp::test
