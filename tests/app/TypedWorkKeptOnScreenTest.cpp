// On a real X display (the test command runs these cases under Xvfb, on both
// engines; elsewhere they are skipped), with the mouse and the keys: work a
// user typed and has not saved goes only when the user says so, whichever
// way another record or an empty window comes over it. The services
// register over a service half typed (a stored service opened by a double
// click, the billed services left out or in, another end date, "&Pulisci",
// "&Nuovo"); the coded tables, the merchandise groups and the destinations
// over changes to a stored record (another code typed, a move button, the
// destinations asked for another client); "&Esci", "&Pulisci" and the close
// button of the window's frame over a new record half typed or a stored one
// changed, in the record cards, those windows and the document editor, and
// nothing asked where nothing was typed. "No" keeps what was typed on screen,
// "Sì" lets it go; nothing is written either way.
// A question answered through the X server while the button that raised it
// is still held down: the next button pressed acts. A record card emptied by
// its save raises nothing when the user moves to another window.

#include <QApplication>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "OnScreenTyping.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "TypedWorkRoutes.h"
#include "app/cApplication.h"
#include "dialogs/ModalRunner.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "forms/RecordForm.h"
#include "grid/DataGrid.h"
#include "register/frmServizi.h"
#include "support/EventWait.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "widgets/MessageBoxPrompter.h"
#include "windows/frmPrint.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

const QString kServiceQuestion = QStringLiteral("Il servizio corrente risulta modificato. Proseguire senza salvare le modifiche?");
const QString kRecordQuestion = QStringLiteral("Il record corrente risulta modificato. Proseguire senza salvare le modifiche?");
const QString kDocumentQuestion = QStringLiteral("Il documento risulta modificato. Uscire senza salvare le modifiche?");

// The pointer moved over the middle of the widget and its left button clicked
// by the X server, as a user's hand does: the press and the release reach the
// program as the window system sends them, whatever opens in between.
void ClickByServer(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool runs";
    ASSERT_TRUE(WaitUntil([&] { return xdotool.state() == QProcess::NotRunning; }));
    Settle();
}

// The program's own question boxes, each answered by a click on its button
// through the X server once it is in front; the texts they showed.
class BoxesClickedByServer {
public:
    explicit BoxesClickedByServer(QMessageBox::StandardButton answer) : previous_(&CurrentPrompter()) {
        SetPrompter(&boxes_);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answering_ || QApplication::activeWindow() != box || !box->button(answer)) return;
            answering_ = box;
            shown << box->text();
            ClickByServer(box->button(answer));
        });
        timer_.start();
    }
    ~BoxesClickedByServer() { SetPrompter(previous_); }

    QStringList shown;

private:
    MessageBoxPrompter boxes_;
    Prompter* previous_;
    QTimer timer_;
    QPointer<QMessageBox> answering_;
};

class TypedWorkKeptOnScreen : public TypedWorkRoutes {
protected:
    void SetUp() override {
        TypedWorkRoutes::SetUp();
        if (IsSkipped()) return;
        login();
        ASSERT_TRUE(ShowActive(window_));
    }

    // The services register of client 000001 with a stored service listed (one
    // registered through the editor when the period lists none), and a new
    // service's description typed.
    services::frmServizi* registerWithAServiceHalfTyped() {
        auto* reg = qobject_cast<services::frmServizi*>(open(QStringLiteral("zaru\\servizi\\0\\000001")));
        if (!reg) return nullptr;
        if (reg->servicesGrid().dataRowCount() == 0) {
            TypeInto(FieldOf(reg, QStringLiteral("txt(3)")), QStringLiteral("Consulenza registrata"));
            TypeInto(FieldOf(reg, QStringLiteral("txt(4)")), QStringLiteral("NR"));
            TypeInto(FieldOf(reg, QStringLiteral("txt(5)")), QStringLiteral("1"));
            TypeInto(FieldOf(reg, QStringLiteral("txt(6)")), QStringLiteral("100"));
            TypeInto(FieldOf(reg, QStringLiteral("txt(13)")), QStringLiteral("22"));
            Tab();
            Click(reg, QStringLiteral("&Conferma"));
        }
        if (reg->servicesGrid().dataRowCount() == 0) return nullptr;
        TypeInto(FieldOf(reg, QStringLiteral("txt(3)")), kTypedDescription);
        Tab();
        return reg;
    }
    // The destinations of client 000001 listed (one saved through the window when it has none), the first
    // one shown by a click on it and its name changed.
    QWidget* storedDestinationChanged() {
        QWidget* form = destinationsOfTheFirstClient();
        if (!form) return nullptr;
        auto* list = form->findChild<QTreeWidget*>();
        if (list && list->topLevelItemCount() == 0) {
            TypeInto(FieldOf(form, QStringLiteral("txt(1)")), QStringLiteral("SEDE OPERATIVA"));
            Tab();
            Click(form, QStringLiteral("&Conferma"));
        }
        if (!list || list->topLevelItemCount() == 0) return nullptr;
        ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
        Settle();
        TypeInto(FieldOf(form, QStringLiteral("txt(1)")), kTypedDescription);
        Tab();
        return form;
    }
    QString firstUnit() {
        return company().query(QStringLiteral("SELECT MIN(Cod) FROM Tabelle WHERE Cat = 'UM'")).value(0).toText();
    }
    QString otherUnit() {
        return company()
            .query(QStringLiteral("SELECT MIN(Cod) FROM Tabelle WHERE Cat = 'UM' AND Cod > ?"), {Value(firstUnit())})
            .value(0)
            .toText();
    }
};

// The services register with a service half typed, then each way the
// register would read its list again or load another service into the
// editor: asked first; "No" keeps the service typed (and the box, the date
// as they were), "Sì" lets it go.
TEST_P(TypedWorkKeptOnScreen, TheServicesRegisterAsksBeforeAServiceHalfTypedGoes) {
    struct Route {
        const char* name;
        std::function<void(services::frmServizi*)> take;
        // What the route changed that "No" gives back, as it was before the route.
        std::function<QString(services::frmServizi*)> kept = [](services::frmServizi*) { return QString(); };
    };
    const Route routes[] = {
        {"a stored service double-clicked in the list",
         [](services::frmServizi* reg) {
             DataGrid& grid = reg->servicesGrid();
             const QModelIndex cell = grid.model()->index(0, std::max(0, grid.columnPosition(QStringLiteral("Data"))));
             ClickCell(&grid, cell);
             QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
             Settle();
         }},
        {"the billed services box clicked",
         [](services::frmServizi* reg) {
             ClickAt(reg->findChild<QCheckBox*>(QStringLiteral("chkExclude")));
             Settle();
         },
         [](services::frmServizi* reg) {
             return QString::number(reg->findChild<QCheckBox*>(QStringLiteral("chkExclude"))->isChecked());
         }},
        {"another end date typed and left by Tab",
         [](services::frmServizi* reg) {
             TypeInto(FieldOf(reg, QStringLiteral("txt(12)")), QStringLiteral("30/06/2026"));
             Tab();
         },
         [](services::frmServizi* reg) { return FieldText(reg, "txt(12)"); }},
        {"\"&Pulisci\" clicked", [](services::frmServizi* reg) { Click(reg, QStringLiteral("&Pulisci")); }},
        {"\"&Nuovo\" clicked", [](services::frmServizi* reg) { Click(reg, QStringLiteral("&Nuovo")); }},
    };
    for (const Route& route : routes) {
        for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            SCOPED_TRACE(std::string(route.name) + (answer == PromptAnswer::Yes ? ": Sì" : ": No"));
            QPointer<services::frmServizi> reg = registerWithAServiceHalfTyped();
            ASSERT_TRUE(reg);
            ASSERT_EQ(FieldText(reg, "txt(3)"), kTypedDescription);
            const QString before = route.kept(reg);
            const QMap<QString, QByteArray> stored = Contents(company());
            const qsizetype shown = prompter_.shown.size();
            prompter_.answers = {answer};
            route.take(reg);
            prompter_.answers.clear();
            ASSERT_TRUE(reg);
            EXPECT_EQ(prompter_.since(shown), QStringList{kServiceQuestion});
            QStringList written = Changed(stored, Contents(company()));
            written.removeAll(QStringLiteral("usrsettings"));
            EXPECT_EQ(written, QStringList()) << "nothing is written";
            if (answer == PromptAnswer::No) {
                EXPECT_EQ(FieldText(reg, "txt(3)"), kTypedDescription) << "the service typed stays";
                EXPECT_EQ(route.kept(reg), before);
            } else {
                EXPECT_NE(FieldText(reg, "txt(3)"), kTypedDescription);
            }
            closeAll();
        }
    }
}

// A stored record whose description was changed, then another record
// brought into its window: asked first; "No" keeps the changes on the
// record they were typed on, "Sì" shows the other record. Nothing is written.
TEST_P(TypedWorkKeptOnScreen, ChangesToAStoredRecordAreAskedForBeforeAnotherRecordComes) {
    const QString unit = firstUnit(), other = otherUnit();
    ASSERT_FALSE(other.isEmpty());
    const QString group =
        company().query(QStringLiteral("SELECT MIN(Gruppo) FROM GruppiMerceologici WHERE Linea = ''")).value(0).toText();
    const QString otherGroup = company()
                                   .query(QStringLiteral("SELECT MIN(Gruppo) FROM GruppiMerceologici WHERE Linea = '' AND "
                                                         "Gruppo > ?"),
                                          {Value(group)})
                                   .value(0)
                                   .toText();
    ASSERT_FALSE(otherGroup.isEmpty());
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> take;
        QString shownKey, otherKey;  // the record changed and the one the route brings
    };
    const auto typedCode = [](const QString& code) {
        return [code](QWidget* form) {
            TypeInto(FieldOf(form, QStringLiteral("txt(0)")), code);
            Tab();
        };
    };
    const auto units = [this] { return withATypedDescription("tabelle\\generali", QStringLiteral("Unità di misura"), firstUnit()); };
    const Case cases[] = {
        {"coded tables, another code typed", units, typedCode(other), unit, other},
        {"coded tables, the next record by \">\"", units, [](QWidget* form) { Click(form, QStringLiteral(">")); }, unit, other},
        {"merchandise groups, another code typed",
         [this, group] { return withATypedDescription("magazzino\\grmer", QString(), group); }, typedCode(otherGroup), group,
         otherGroup},
        {"destinations, another client typed", [this] { return storedDestinationChanged(); },
         typedCode(QStringLiteral("000002")), QStringLiteral("000001"), QStringLiteral("000002")},
        {"destinations, asked for by another client's card",
         [this] { return storedDestinationChanged(); },
         [this](QWidget*) {
             QWidget* card = open(QStringLiteral("archivi\\clienti\\000002"));
             ASSERT_TRUE(card);
             ScriptedPopups popups;
             popups.choose(QStringLiteral("dest"));
             Click(card, QStringLiteral("&Azioni..."));
         },
         QStringLiteral("000001"), QStringLiteral("000002")},
    };
    for (const Case& c : cases) {
        for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            SCOPED_TRACE(std::string(c.name) + (answer == PromptAnswer::Yes ? ": Sì" : ": No"));
            QPointer<QWidget> form = c.open();
            ASSERT_TRUE(form);
            ASSERT_EQ(FieldText(form, "txt(1)"), kTypedDescription);
            const QMap<QString, QByteArray> stored = Contents(company());
            const qsizetype shown = prompter_.shown.size();
            prompter_.answers = {answer};
            c.take(form);
            prompter_.answers.clear();
            ASSERT_TRUE(form);
            EXPECT_EQ(prompter_.since(shown), QStringList{kRecordQuestion});
            QStringList written = Changed(stored, Contents(company()));
            written.removeAll(QStringLiteral("usrsettings"));
            EXPECT_EQ(written, QStringList()) << "nothing is written";
            EXPECT_EQ(FieldText(form, "txt(0)"), answer == PromptAnswer::No ? c.shownKey : c.otherKey);
            EXPECT_EQ(FieldText(form, "txt(1)") == kTypedDescription, answer == PromptAnswer::No) << "the changes stay on \"No\" only";
            closeAll();
        }
    }
}

// "&Esci", "&Pulisci" and the close button of the window's frame over work
// typed and not saved: a new record half typed and a stored record changed in
// the client card and the coded tables, a new record half typed in the
// merchandise groups and the destinations, a stored fee note changed in the
// document editor. Asked first; "No" keeps the window and what was typed,
// "Sì" closes or empties it. Nothing typed (a record only shown, a card
// emptied by its save, a window just opened): nothing is asked.
TEST_P(TypedWorkKeptOnScreen, LeavingOrEmptyingAWindowAsksOnlyOverTypedWork) {
    const QString note = QString::number(firstStoredNote());
    ASSERT_NE(note, QStringLiteral("0"));
    struct Window {
        const char* name;
        std::function<QWidget*()> open;
        std::function<bool(QWidget*)> typed;  // whether the work typed is on screen
        QString question;                     // empty: nothing typed, nothing asked
    };
    const auto described = [this](const char* menuKey, const QString& sideItem, const std::function<QString()>& code) {
        return [=, this] { return withATypedDescription(menuKey, sideItem, code()); };
    };
    const auto fixed = [](const char* code) { return [code] { return QString::fromLatin1(code); }; };
    const auto typedName = [](QWidget* form) { return FieldText(form, "txt(1)") == kTypedDescription; };
    const auto nothingTyped = [](QWidget*) { return false; };
    const QString units = QStringLiteral("Unità di misura");
    const Window windows[] = {
        {"client card, a new client half typed", described("archivi\\clienti", QString(), fixed("999999")), typedName,
         kRecordQuestion},
        {"client card, a stored client changed", described("archivi\\clienti", QString(), fixed("000001")), typedName,
         kRecordQuestion},
        {"coded tables, a new unit half typed", described("tabelle\\generali", units, fixed("ZZ9")), typedName,
         kRecordQuestion},
        {"coded tables, a stored unit changed", described("tabelle\\generali", units, [this] { return firstUnit(); }),
         typedName, kRecordQuestion},
        {"merchandise groups, a new group half typed", described("magazzino\\grmer", QString(), fixed("ZZ9")), typedName,
         kRecordQuestion},
        {"destinations, a new destination half typed", [this] { return destinationHalfTyped(); }, typedName,
         kRecordQuestion},
        {"fee note, a stored note changed",
         [this, note]() -> QWidget* {
             auto* doc = qobject_cast<frmDoc*>(open(QStringLiteral("documenti\\nota")));
             if (!doc) return nullptr;
             TypeInto(doc->control(QStringLiteral("txt(4)")), note);
             Tab();
             TypeInto(doc->control(QStringLiteral("txt(26)")), kTypedDescription);
             Tab();
             return doc;
         },
         [](QWidget* form) { return FieldText(form, "txt(26)") == kTypedDescription; },
         kDocumentQuestion},
        {"client card, a stored client only shown", [this] { return open(QStringLiteral("archivi\\clienti\\000001")); },
         nothingTyped, QString()},
        {"client card, emptied by its save",
         [this] {
             QWidget* card = open(QStringLiteral("archivi\\clienti\\000001"));
             if (!card) return card;
             TypeInto(FieldOf(card, QStringLiteral("txt(2)")), QStringLiteral("VIA NUOVA 1"));
             Tab();
             Click(card, QStringLiteral("&Conferma"));
             return card;
         },
         nothingTyped, QString()},
        {"coded tables, just opened", [this] { return open(QStringLiteral("tabelle\\generali")); }, nothingTyped,
         QString()},
    };
    struct Leaving {
        const char* name;
        std::function<void(QWidget*)> take;
        bool closes;  // the window goes when nothing stops it
    };
    const Leaving routes[] = {
        {"\"&Esci\" clicked", [](QWidget* form) { Click(form, QStringLiteral("&Esci")); }, true},
        {"\"&Pulisci\" clicked", [](QWidget* form) { Click(form, QStringLiteral("&Pulisci")); }, false},
        {"the frame's close button clicked",
         [](QWidget* form) {
             EXPECT_TRUE(ClickCloseButton(qobject_cast<QMdiSubWindow*>(form->parentWidget())));
             Settle();
         },
         true},
    };
    for (const Window& w : windows) {
        for (const Leaving& route : routes) {
            const bool asks = !w.question.isEmpty();
            for (PromptAnswer answer : asks ? std::vector{PromptAnswer::No, PromptAnswer::Yes} : std::vector{PromptAnswer::Yes}) {
                SCOPED_TRACE(std::string(w.name) + ", " + route.name + (answer == PromptAnswer::Yes ? ": Sì" : ": No"));
                QPointer<QWidget> form = w.open();
                ASSERT_TRUE(form);
                ASSERT_EQ(w.typed(form), asks);
                const qsizetype shown = prompter_.shown.size();
                prompter_.answers = {answer};
                route.take(form);
                prompter_.answers.clear();
                EXPECT_EQ(prompter_.since(shown), asks ? QStringList{w.question} : QStringList());
                if (asks && answer == PromptAnswer::No) {
                    ASSERT_TRUE(form && form->isVisible()) << "the window stays";
                    EXPECT_TRUE(w.typed(form)) << "what was typed stays";
                } else if (route.closes) {
                    EXPECT_TRUE(WaitUntil([form] { return !form || !form->isVisible(); })) << "the window is left";
                } else {
                    ASSERT_TRUE(form && form->isVisible()) << "the window stays";
                    EXPECT_FALSE(w.typed(form)) << "the window is emptied";
                }
                closeAll();
            }
        }
    }
}

// Esc in the coded tables over a new unit half typed: asked as "&Esci" asks;
// "No" keeps the window and what was typed, "Sì" leaves it.
TEST_P(TypedWorkKeptOnScreen, EscInTheTablesWindowAsksAsEsciDoes) {
    QPointer<QWidget> form = withATypedDescription("tabelle\\generali", QStringLiteral("Unità di misura"), QStringLiteral("ZZ9"));
    ASSERT_TRUE(form);
    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Sì" : "No");
        ASSERT_TRUE(form && FieldText(form, "txt(1)") == kTypedDescription);
        const qsizetype shown = prompter_.shown.size();
        prompter_.answers = {answer};
        ClickAt(FieldOf(form, QStringLiteral("txt(1)")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        Settle();
        prompter_.answers.clear();
        EXPECT_EQ(prompter_.since(shown), QStringList{kRecordQuestion});
    }
    EXPECT_TRUE(WaitUntil([form] { return !form || !form->isVisible(); })) << "the window is left";
    closeAll();
}

// A stored note's number typed over a new note's row, then "&Conferma"
// clicked by the X server and the editor's question answered "Sì" by a click
// on it: the press that loaded the note shows it, and the first "&Stampa"
// clicked after it prints, as every later one does.
TEST_P(TypedWorkKeptOnScreen, AQuestionAnsweredWhileConfermaIsHeldLeavesTheNextButtonActing) {
    const QString stored = QString::number(firstStoredNote());
    ASSERT_NE(stored, QStringLiteral("0"));
    QPointer<frmDoc> doc = noteWithARow();
    ASSERT_TRUE(doc);
    TypeInto(doc->control(QStringLiteral("txt(4)")), stored);
    {
        BoxesClickedByServer boxes(QMessageBox::Yes);
        ClickByServer(doc->button(documents::doc_detail::Conferma));
        ASSERT_TRUE(WaitUntil([doc] { return doc && !doc->isNewDocument(); })) << "the stored note is loaded";
        EXPECT_EQ(boxes.shown.size(), 1) << boxes.shown.join(QLatin1Char('|')).toStdString();
    }
    ASSERT_TRUE(doc);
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
        ClickByServer(doc->button(documents::doc_detail::Stampa));
        EXPECT_TRUE(WaitUntil([&] { return outputs == 1; }))
            << "the output dialog of the print: " << prompter_.since(before).join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(doc);
    }
    closeAll();
}

// A client card with a new client's name typed, a stored client's code typed
// and left by Tab, "Sì": the stored client is shown, and the first
// "&Conferma" clicked after it saves it, emptying the card, as every later one does.
TEST_P(TypedWorkKeptOnScreen, ARecordLoadedByTabOverTypedWorkIsSavedAtTheFirstPress) {
    QPointer<QWidget> card = withATypedDescription("archivi\\clienti", QString(), QStringLiteral("999999"));
    ASSERT_TRUE(card);
    prompter_.answers = {PromptAnswer::Yes};
    TypeInto(FieldOf(card, QStringLiteral("txt(0)")), QStringLiteral("000001"));
    Tab();
    prompter_.answers.clear();
    auto* record = qobject_cast<forms::RecordForm*>(card.data());
    ASSERT_TRUE(record && !record->isNewRecord()) << "the stored client is shown";
    const qsizetype before = prompter_.shown.size();
    Click(card, QStringLiteral("&Conferma"));
    EXPECT_TRUE(record->isNewRecord()) << "saved and emptied: " << prompter_.since(before).join(QLatin1Char('|')).toStdString();
    closeAll();
}

// A stored client saved from its card, then another window clicked into:
// nothing is asked of the emptied card, and what was saved is stored.
TEST_P(TypedWorkKeptOnScreen, ACardEmptiedByItsSaveStaysQuietWhenTheUserMovesOn) {
    QPointer<QWidget> tables = open(QStringLiteral("tabelle\\generali"));
    ASSERT_TRUE(tables);
    QPointer<QWidget> card = open(QStringLiteral("archivi\\clienti\\000001"));
    ASSERT_TRUE(card);
    TypeInto(FieldOf(card, QStringLiteral("txt(2)")), QStringLiteral("VIA NUOVA 1"));
    Tab();
    const qsizetype before = prompter_.shown.size();
    Click(card, QStringLiteral("&Conferma"));
    EXPECT_EQ(company().query(QStringLiteral("SELECT cmclindirizzo FROM TbClient WHERE cmclcodcli = '000001'")).value(0).toText(),
              QStringLiteral("VIA NUOVA 1"));
    ClickAt(FieldOf(tables, QStringLiteral("txt(0)")));
    Settle();
    ClickAt(FieldOf(tables, QStringLiteral("txt(1)")));
    Settle();
    EXPECT_EQ(prompter_.since(before), QStringList()) << "nothing is asked";
    closeAll();
}

VELMARP_ON_BOTH_ENGINES(TypedWorkKeptOnScreen);

}  // namespace
}  // namespace velmarp::test
