// The record windows opened through their menu keys on the dispatcher, on
// both engines: new administrators, contacts and operators one after another,
// each saved and saved again; and, on a real X display (the test command runs
// the "OnScreen" cases under Xvfb, elsewhere they are skipped), a code typed
// over a shown record followed by a click on a button that acts on the
// record, then on "&Conferma": no record's stored row takes another's data.
#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "dispatch/Dispatcher.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/DataForm.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "registries/RegistriesTestSupport.h"
#include "registries/RegistryKeys.h"
#include "support/EscapingPrompter.h"
#include "support/EventWait.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "windows/frmAnag_A.h"

namespace velmarp::registries {
namespace {

// A user set on saving: a delete is declined, any other question
// ("... Proseguire comunque?") answered Yes, every message acknowledged.
class SavingUser : public test::EscapingPrompter {
public:
    PromptAnswer ask(const PromptRequest& request) override {
        const PromptAnswer answer = EscapingPrompter::ask(request);
        const bool question = request.buttons == PromptButtons::YesNo || request.buttons == PromptButtons::YesNoCancel;
        return question && !request.text.startsWith(QStringLiteral("Eliminare")) ? PromptAnswer::Yes : answer;
    }
};

class RecordWindowKeys : public ::testing::TestWithParam<db::Engine> {
protected:
    RecordWindowKeys() : dispatcher_([this](const QString& key) { return db.host().KeyRights(key); }) {
        test::RegisterRegistryKeys(dispatcher_, area_);
        area_.setGeometry(0, 0, 1366, 768);
        area_.show();
        forms::SetFieldListOpener([](QWidget*, const forms::FieldList&, int, int) { return false; });
    }
    ~RecordWindowKeys() override {
        forms::SetFieldListOpener({});
        closeAll();
    }

    QWidget* open(const QString& key) {
        EXPECT_TRUE(dispatcher_.RunCommand(key)) << key.toStdString();
        test::Settle();
        QMdiSubWindow* active = area_.activeSubWindow();
        if (!active && !area_.subWindowList().isEmpty()) active = area_.subWindowList().back();
        return active ? active->widget() : nullptr;
    }
    void closeAll() {
        area_.closeAllSubWindows();
        test::Settle();
    }
    static QWidget* fieldOf(QWidget* window, const QString& key) {
        QWidget* found = nullptr;
        forms::FindControl(window, key, found);
        return found;
    }
    static QString textOf(QWidget* window, const QString& key) {
        return forms::DisplayText(forms::ControlValue(fieldOf(window, key)));
    }
    static QPushButton* buttonOf(QWidget* window, const QString& text) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
    // Every row of the table meeting the condition, every column but the audit stamp.
    QStringList stored(const QString& table, const QString& condition) {
        db::Recordset r = db.connection().query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, condition));
        QStringList rows;
        for (r.moveFirst(); !r.isEmpty() && !r.eof(); r.moveNext()) {
            QStringList row;
            for (int i = 0; i < r.fieldCount(); ++i) {
                const QString name = r.field(i).name;
                // The audit stamp, and the net price a service's save works out from its price and VAT.
                if (QStringList{"User", "Time", "Mode", "PrezzoNetto"}.contains(name, Qt::CaseInsensitive)) continue;
                row << name + QLatin1Char('=') + forms::DisplayText(r.value(i));
            }
            rows << row.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }

    test::RegistriesDatabase db{GetParam()};
    SavingUser prompter_;
    Dispatcher dispatcher_;
    QMdiArea area_;
};

// Three new parties of each type, each confirmed under its proposed code, then
// loaded, renamed and confirmed again: every one is its own row with a key of
// its own, and nothing is refused.
using NewOtherParties = RecordWindowKeys;

TEST_P(NewOtherParties, AnyNumberOfNewPartiesAreAddedAndSavedAgain) {
    for (const char* type : {"A", "X", "O"}) {
        SCOPED_TRACE(type);
        auto* w = qobject_cast<frmAnag_A*>(open(QStringLiteral("archivi\\anag_%1").arg(QLatin1String(type)).toLower()));
        ASSERT_TRUE(w);
        QStringList codes;
        for (int i = 1; i <= 3; ++i) {
            // The proposed code accepted as Tab accepts it, then the name typed.
            const QString code = w->text(QStringLiteral("txt(0)"));
            ASSERT_TRUE(w->Validate(forms::ValidateField, w->keyControl()));
            ASSERT_TRUE(w->isNewRecord());
            const QString name = QStringLiteral("Nuova anagrafica %1").arg(i);
            forms::SetControlText(w->control(QStringLiteral("txt(1)")), name);
            buttonOf(w, QStringLiteral("&Conferma"))->click();
            EXPECT_EQ(prompter_.shown.join(" | ").toStdString(), "") << "first save of " << code.toStdString();
            // Loaded again by its code, renamed and confirmed.
            forms::SetControlText(w->keyControl(), code);
            ASSERT_TRUE(w->Validate(forms::ValidateField, w->keyControl()));
            EXPECT_EQ(w->text(QStringLiteral("txt(1)")).toStdString(), name.toStdString());
            EXPECT_GT(w->shownIdRec(), 0);
            forms::SetControlText(w->control(QStringLiteral("txt(1)")), name + QStringLiteral(" bis"));
            buttonOf(w, QStringLiteral("&Conferma"))->click();
            EXPECT_EQ(prompter_.shown.join(" | ").toStdString(), "") << "second save of " << code.toStdString();
            prompter_.shown.clear();
            codes << code;
        }
        const QStringList rows = db.rows(
            QStringLiteral("SELECT CodAnag, RagSoc FROM Anagrafiche WHERE TipoAnag = ? AND RagSoc LIKE 'Nuova%' "
                           "ORDER BY CodAnag"),
            {Value(QString::fromLatin1(type))});
        EXPECT_EQ(rows.join("\n").toStdString(),
                  (QStringList{codes[0] + "|Nuova anagrafica 1 bis", codes[1] + "|Nuova anagrafica 2 bis",
                               codes[2] + "|Nuova anagrafica 3 bis"})
                      .join("\n")
                      .toStdString());
        EXPECT_EQ(db.count("SELECT IDRec FROM Anagrafiche WHERE IDRec <= 0"), 0);
        closeAll();
    }
}

// A party that an older version stored with IDRec 0 (the window's hidden key
// field was written into the new row), loaded by its code and then picked from
// the name list, changed and confirmed each time: every save lands on that row
// alone, and new parties are still added after it.
TEST_P(NewOtherParties, APartyStoredWithKeyZeroIsSavedAgainAsItself) {
    const QString code = QStringLiteral("000090");
    for (const char* type : {"A", "X", "O"}) {
        SCOPED_TRACE(type);
        const Value kind(QString::fromLatin1(type));
        db.connection().execute(QStringLiteral("INSERT INTO Anagrafiche (IDRec, TipoAnag, CodAnag, Nr, Stato, RagSoc) "
                                               "VALUES (0, ?, ?, 0, 0, 'Chiave zero')"),
                                {kind, Value(code)});
        const QStringList others = stored(QStringLiteral("Anagrafiche"), QStringLiteral("IDRec <> 0"));
        auto* w = qobject_cast<frmAnag_A*>(open(QStringLiteral("archivi\\anag_%1").arg(QLatin1String(type)).toLower()));
        ASSERT_TRUE(w);
        // The name list answers with the row of key 0.
        forms::SetFieldListOpener([](QWidget* control, const forms::FieldList& list, int, int) {
            QWidget* target = fieldOf(control->window(), list.targets);
            if (!target) return false;
            forms::SetControlText(target, QStringLiteral("0"));
            return true;
        });
        QString shown = QStringLiteral("Chiave zero");
        for (const bool byName : {false, true}) {
            if (byName) {
                ASSERT_TRUE(w->isNewRecord());
                w->Browse(w->control(QStringLiteral("txt(1)")));
            } else {
                forms::SetControlText(w->keyControl(), code);
                ASSERT_TRUE(w->Validate(forms::ValidateField, w->keyControl()));
            }
            ASSERT_FALSE(w->isNewRecord()) << (byName ? "by name" : "by code");
            EXPECT_EQ(w->text(QStringLiteral("txt(0)")).toStdString(), code.toStdString());
            EXPECT_EQ(w->text(QStringLiteral("txt(1)")).toStdString(), shown.toStdString());
            shown += QStringLiteral(" bis");
            forms::SetControlText(w->control(QStringLiteral("txt(1)")), shown);
            buttonOf(w, QStringLiteral("&Conferma"))->click();
            EXPECT_EQ(prompter_.shown.join(" | ").toStdString(), "") << (byName ? "by name" : "by code");
            prompter_.shown.clear();
            EXPECT_EQ(db.rows(QStringLiteral("SELECT TipoAnag, CodAnag, RagSoc FROM Anagrafiche WHERE IDRec = 0"))
                          .join(" / ")
                          .toStdString(),
                      (QString::fromLatin1(type) + QLatin1Char('|') + code + QLatin1Char('|') + shown).toStdString());
        }
        EXPECT_EQ(stored(QStringLiteral("Anagrafiche"), QStringLiteral("IDRec <> 0")).join("\n").toStdString(),
                  others.join("\n").toStdString());
        // A new party after it takes a key of its own and is saved again.
        forms::SetFieldListOpener([](QWidget*, const forms::FieldList&, int, int) { return false; });
        const QString next = w->text(QStringLiteral("txt(0)"));
        ASSERT_TRUE(w->Validate(forms::ValidateField, w->keyControl()));
        ASSERT_TRUE(w->isNewRecord());
        forms::SetControlText(w->control(QStringLiteral("txt(1)")), QStringLiteral("Nuova dopo"));
        buttonOf(w, QStringLiteral("&Conferma"))->click();
        forms::SetControlText(w->keyControl(), next);
        ASSERT_TRUE(w->Validate(forms::ValidateField, w->keyControl()));
        forms::SetControlText(w->control(QStringLiteral("txt(1)")), QStringLiteral("Nuova dopo bis"));
        buttonOf(w, QStringLiteral("&Conferma"))->click();
        EXPECT_EQ(prompter_.shown.join(" | ").toStdString(), "") << "new party " << next.toStdString();
        EXPECT_EQ(db.rows(QStringLiteral("SELECT RagSoc FROM Anagrafiche WHERE TipoAnag = ? AND CodAnag = ? AND IDRec > 0"),
                          {kind, Value(next)})
                      .join(" / ")
                      .toStdString(),
                  "Nuova dopo bis");
        EXPECT_EQ(db.count("SELECT IDRec FROM Anagrafiche WHERE IDRec = 0"), 1);
        closeAll();
        db.connection().execute(QStringLiteral("DELETE FROM Anagrafiche WHERE IDRec = 0"));
    }
}

VELMARP_ON_BOTH_ENGINES(NewOtherParties);

// "Elimina" never deletes under a code typed over the record shown: the service
// card deletes its service; the destinations window, whose save and delete
// act only on the party they were read from, finishes the typed party first
// (its destinations listed) and deletes nothing.
using ShownRecordDeletes = RecordWindowKeys;

TEST_P(ShownRecordDeletes, TheRecordShownIsDeletedNotTheCodeTyped) {
    {
        QWidget* card = open(QStringLiteral("zaru\\anagservizi\\SPESE"));
        ASSERT_TRUE(card);
        forms::SetControlText(fieldOf(card, QStringLiteral("txt(0)")), QStringLiteral("CPA"));
        prompter_.answers = {PromptAnswer::Yes};
        EXPECT_TRUE(dynamic_cast<forms::DataForm*>(card)->Delete());
        EXPECT_TRUE(prompter_.shown.value(0).contains(QStringLiteral("SPESE"))) << prompter_.shown.join(" | ").toStdString();
        EXPECT_EQ(db.rows("SELECT CodArt FROM Articoli WHERE CodArt IN ('SPESE', 'CPA')"), QStringList{"CPA"});
    }
    closeAll();
    QWidget* window = open(QStringLiteral("archivi\\dest\\c\\000001"));
    ASSERT_TRUE(window);
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lsv"));
    ASSERT_TRUE(list && list->topLevelItemCount() > 0);
    list->setCurrentItem(list->topLevelItem(0));
    emit list->itemClicked(list->topLevelItem(0), 0);
    const QString shown = textOf(window, QStringLiteral("pnlDest"));
    ASSERT_FALSE(shown.isEmpty());
    forms::SetControlText(fieldOf(window, QStringLiteral("txt(0)")), QStringLiteral("000002"));
    const auto destinations = [this, &shown](const char* party) {
        return db.count("SELECT CodDest FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = ? AND CodDest = ?",
                        {Value(QString::fromLatin1(party)), Value(shown.toInt())});
    };
    ASSERT_EQ(destinations("000002"), 1);
    prompter_.answers = {PromptAnswer::Yes};
    EXPECT_FALSE(dynamic_cast<forms::DataForm*>(window)->Delete());
    EXPECT_EQ(destinations("000001"), 1);
    EXPECT_EQ(destinations("000002"), 1);
    EXPECT_EQ(textOf(window, QStringLiteral("pnlDest")), QString()) << "no destination is shown after the party changed";
    EXPECT_EQ(list->topLevelItemCount(), db.count("SELECT CodDest FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = '000002'"));
}

VELMARP_ON_BOTH_ENGINES(ShownRecordDeletes);

// A record window opened on a stored record, the other record whose code is
// typed over it, and the rows of its table that must stay as they are.
struct RecordWindow {
    const char* name;
    const char* menuKey;
    const char* typed;
    const char* table;
    const char* rows;
};

const RecordWindow kRecordWindows[] = {
    {"service card", "zaru\\anagservizi\\CONS", "CPA", "Articoli", "1 = 1"},
    {"client card", "archivi\\clienti\\000002", "000001", "TbClient", "1 = 1"},
    {"administrators", "archivi\\anag_a\\000001", "000002", "Anagrafiche", "TipoAnag = 'A'"},
    {"operators", "archivi\\anag_o\\000001", "000002", "Anagrafiche", "TipoAnag = 'O'"},
    {"contacts", "archivi\\anag_x\\000001", "000002", "Anagrafiche", "TipoAnag = 'X'"},
    {"destinations", "archivi\\dest\\c\\000001", "000002", "Destinazioni", "1 = 1"},
};

// The buttons that act on the record shown; a window without one (or with it
// hidden or disabled) is passed over for it.
const char* const kRecordButtons[] = {"E&limina", "&Stampa", "&Azioni...", "|<", "<", ">", ">|"};

using RecordButtonsOnScreen = RecordWindowKeys;

TEST_P(RecordButtonsOnScreen, NoButtonClickedAfterATypedCodeLetsTheShownRecordBeSavedUnderIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    db.connection().execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, Loc) VALUES "
                            "('A', '000002', 0, 'Amministrazioni Rosse', 'Torino'), "
                            "('O', '000002', 0, 'Bruni Carlo', 'Pavia')");
    // Two clients without tax ids, whose duplicate checks would stop the save before it writes.
    db.connection().execute("UPDATE TbClient SET cmclpiva = '', cmclcfiscale = '' WHERE cmclcodcli IN ('000001', '000002')");
    area_.activateWindow();
    ASSERT_TRUE(test::WaitUntil([this] { return QApplication::activeWindow() == &area_; }));
    int clicked = 0;
    for (const RecordWindow& w : kRecordWindows) {
        const QString table = QString::fromLatin1(w.table), condition = QString::fromLatin1(w.rows);
        const QStringList before = stored(table, condition);
        ASSERT_FALSE(before.isEmpty()) << w.name;
        for (const char* buttonText : kRecordButtons) {
            SCOPED_TRACE(std::string(w.name) + " / " + buttonText);
            QWidget* form = open(QString::fromLatin1(w.menuKey));
            ASSERT_TRUE(form);
            // The destinations window shows the party's first destination once it is chosen in the list.
            if (auto* list = form->findChild<QTreeWidget*>(QStringLiteral("lsv")); list && list->topLevelItemCount() > 0)
                test::ClickCell(list, list->model()->index(0, 0));
            QPushButton* button = buttonOf(form, QString::fromLatin1(buttonText));
            QPushButton* ok = buttonOf(form, QStringLiteral("&Conferma"));
            ASSERT_TRUE(ok);
            if (!button || !button->isEnabled()) {
                closeAll();
                continue;
            }
            // What the user types: a click into the code, its text selected, the keys.
            QWidget* code = fieldOf(form, QStringLiteral("txt(0)"));
            test::ClickAt(code);
            test::WaitUntil([code] { return code->hasFocus(); });
            QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(code, QString::fromLatin1(w.typed));
            const qsizetype shownBefore = prompter_.shown.size();
            {
                test::ScriptedPopups popups;
                if (QByteArray(buttonText) == "&Azioni...") popups.dismiss();
                test::ClickAt(button);  // a question it asks (Eliminare ...?) answered No
                test::Settle();
                EXPECT_EQ(popups.pending(), 0);
            }
            if (QPointer<QPushButton> confirm(ok); confirm) {
                test::ClickAt(confirm);
                test::Settle();
            }
            ++clicked;
            const QString shown = prompter_.since(shownBefore).join(QStringLiteral(" | "));
            EXPECT_EQ(stored(table, condition).join("\n").toStdString(), before.join("\n").toStdString())
                << shown.toStdString();
            // Nor is the save refused with a false tale of another workstation, or an error.
            EXPECT_FALSE(shown.contains(QStringLiteral("altra postazione")) || shown.contains(QStringLiteral("Errore")))
                << shown.toStdString();
            closeAll();
        }
    }
    // Administrators, operators and contacts have no print of their own: their Stampa is disabled.
    EXPECT_EQ(clicked, 4 * 7 + 5 + 1 - 3) << "every button of every window clicked";
}

VELMARP_ON_BOTH_ENGINES(RecordButtonsOnScreen);

}  // namespace
}  // namespace velmarp::registries
