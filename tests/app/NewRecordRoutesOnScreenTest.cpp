// On a real X display (the test command runs these cases under Xvfb, on both
// engines; elsewhere they are skipped): a new record holding typed data, then
// every route that brings another record into its window, as a user takes it
// with the mouse and the keys: a stored key typed and left by Tab, the same
// key left by clicking "&Conferma", a move button, the services register's
// party label that opens the client card by its code. Each route asks first,
// naming the stored key: "No" keeps what was typed on screen, as a new
// record; "Sì" shows the stored record. Nothing is written either way.

#include <QApplication>
#include <QLabel>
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
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "forms/ControlValue.h"
#include "forms/RecordForm.h"
#include "grid/FlexGrid.h"
#include "support/EventWait.h"
#include "support/UserInput.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

const QString kTypedName = QStringLiteral("NUOVO STUDIO ASSOCIATO");
const QString kTypedRow = QStringLiteral("Consulenza del nuovo documento");

class NewRecordRoutesOnScreen : public OnScreenSession {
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
    // A new fee note with its party and a row, as its editor's key opens it.
    QWidget* noteWithARow() {
        auto* doc = qobject_cast<frmDoc*>(open(QStringLiteral("documenti\\nota")));
        if (!doc) return nullptr;
        ClickAt(doc->control(QStringLiteral("txt(8)")));
        Settle();
        FillFeeNote(*doc);
        FlexGrid* rows = doc->grid();
        rows->setTextMatrix(1, rows->ColByName(QStringLiteral("descrizione")), kTypedRow);
        return doc;
    }

protected:
    void SetUp() override {
        OnScreenSession::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    db::Connection& company() { return *app().cnn; }
    // The first stored fee note of the year in its series: saved through the editor when there is none.
    long long firstStoredNote() {
        const auto first = [&] {
            return company()
                .query(QStringLiteral("SELECT MIN(NumDoc) FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND Esercizio = ? AND "
                                      "COALESCE(SerieDoc, '') = ''"),
                       {Value(app().context().Esercizio)})
                .value(0)
                .tryInt()
                .value_or(0);
        };
        if (first() > 0) return first();
        auto* doc = qobject_cast<frmDoc*>(noteWithARow());
        if (doc) {
            doc->grid()->setTextMatrix(1, doc->grid()->ColByName(QStringLiteral("descrizione")), QStringLiteral("Consulenza"));
            ClickAt(doc->button(documents::doc_detail::Conferma));
        }
        Settle();
        closeAll();
        return first();
    }
};

// A window with a new record holding typed data.
struct NewRecordWindow {
    const char* name;
    std::function<QWidget*(NewRecordRoutesOnScreen&)> open;
    // Whether the window shows a new record, and the data typed for it.
    std::function<bool(QWidget*)> showsNew;
    std::function<bool(QWidget*)> showsTyped;
};

// A route that brings the stored record of `key` into the window: what is
// done before it (nothing written is looked for there), then the route itself.
struct Route {
    const char* name;
    std::function<void(NewRecordRoutesOnScreen&, QWidget* form, const QString& key)> take;
    std::function<void(NewRecordRoutesOnScreen&, const QString& key)> prepare = {};
};

QString FieldText(QWidget* form, const char* key) {
    return forms::DisplayText(forms::ControlValue(FieldOf(form, QString::fromLatin1(key)))).trimmed();
}

bool RecordShowsNew(QWidget* form) {
    auto* record = qobject_cast<forms::RecordForm*>(form);
    return record && record->isNewRecord();
}
bool DocumentShowsNew(QWidget* form) {
    auto* doc = qobject_cast<frmDoc*>(form);
    return doc && doc->isNewDocument();
}

TEST_P(NewRecordRoutesOnScreen, EveryRouteToAStoredRecordAsksBeforeTheTypedDataGo) {
    login();
    ASSERT_TRUE(ShowActive(window_));
    const QString note = QString::number(firstStoredNote());
    ASSERT_NE(note, QStringLiteral("0"));

    const auto typedName = [](QWidget* form) { return FieldText(form, "txt(1)") == kTypedName; };
    const NewRecordWindow clientCard{"client card", [](NewRecordRoutesOnScreen& t) { return t.cardWithATypedName("archivi\\clienti"); },
                                     RecordShowsNew, typedName};
    const NewRecordWindow contacts{"contacts", [](NewRecordRoutesOnScreen& t) { return t.cardWithATypedName("archivi\\anag_x"); },
                                   RecordShowsNew, typedName};
    const NewRecordWindow feeNote{"fee note", [](NewRecordRoutesOnScreen& t) { return t.noteWithARow(); }, DocumentShowsNew,
                                  [](QWidget* form) {
                                      FlexGrid* rows = qobject_cast<frmDoc*>(form)->grid();
                                      return rows->TextMatrix(1, rows->ColByName(QStringLiteral("descrizione"))) == kTypedRow;
                                  }};

    const auto keyOf = [](QWidget* form) {
        return FieldOf(form, QString::fromLatin1(qobject_cast<frmDoc*>(form) ? "txt(4)" : "txt(0)"));
    };
    const Route typedAndTab{"a stored key typed and left by Tab", [keyOf](NewRecordRoutesOnScreen&, QWidget* form, const QString& key) {
                                TypeInto(keyOf(form), key);
                                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                Settle();
                            }};
    const Route typedAndConfirm{"a stored key typed, then Conferma clicked",
                                [keyOf](NewRecordRoutesOnScreen&, QWidget* form, const QString& key) {
                                    TypeInto(keyOf(form), key);
                                    QPushButton* confirm = ButtonOf(form, QStringLiteral("&Conferma"));
                                    ASSERT_NE(confirm, nullptr);
                                    ClickAt(confirm);
                                    Settle();
                                }};
    const Route firstButton{"the move button to the first record", [](NewRecordRoutesOnScreen&, QWidget* form, const QString&) {
                                QPushButton* first = ButtonOf(form, QStringLiteral("|<"));
                                ASSERT_NE(first, nullptr);
                                ClickAt(first);
                                Settle();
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

    struct Case {
        const NewRecordWindow& window;
        const Route& route;
        QString storedKey;  // the record the route brings
    };
    const QString firstClient = company().query(QStringLiteral("SELECT MIN(cmclcodcli) FROM TbClient")).value(0).toText();
    const QString firstContact =
        company().query(QStringLiteral("SELECT MIN(CodAnag) FROM Anagrafiche WHERE TipoAnag = 'X'")).value(0).toText();
    const Case cases[] = {
        {clientCard, typedAndTab, firstClient},
        {clientCard, typedAndConfirm, firstClient},
        {clientCard, firstButton, firstClient},
        {clientCard, partyLabel, firstClient},
        {contacts, typedAndTab, firstContact},
        {contacts, typedAndConfirm, firstContact},
        {contacts, firstButton, firstContact},
        {feeNote, typedAndTab, note},
        {feeNote, typedAndConfirm, note},
        {feeNote, firstButton, note},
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
            EXPECT_EQ(shown.size(), 1) << "asked once: " << shown.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(!shown.isEmpty() && shown.first().contains(c.storedKey)) << "the question names the stored key";
            EXPECT_EQ(Changed(before, Contents(company())), QStringList()) << "nothing is written";
            if (answer == PromptAnswer::No) {
                EXPECT_TRUE(c.window.showsNew(form)) << "the new record stays";
                EXPECT_TRUE(c.window.showsTyped(form)) << "what was typed stays on screen";
            } else {
                EXPECT_FALSE(c.window.showsNew(form)) << "the stored record is shown";
                EXPECT_FALSE(c.window.showsTyped(form));
                EXPECT_EQ(forms::DisplayText(forms::ControlValue(keyOf(form))).trimmed(), c.storedKey);
            }
            closeAll();
        }
    }
}

VELMARP_ON_BOTH_ENGINES(NewRecordRoutesOnScreen);

}  // namespace
}  // namespace velmarp::test
