// The code fields of the registry windows on both engines, the windows opened
// through their menu keys: what a typed code becomes, the list F8 opens and
// its rows, the decoded panel, the hint; the record buttons and the proposed
// code; the price cells checked as they are left; the opening hook.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QPushButton>
#include <gtest/gtest.h>

#include "companies/SessionServices.h"
#include "core/FixedDecimal.h"
#include "db/Recordset.h"
#include "dispatch/Dispatcher.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FormControls.h"
#include "forms/FormHooks.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "registries/CatalogueTestSupport.h"
#include "registries/RegistryKeys.h"
#include "support/LinkRecorder.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmAnagCli.h"
#include "windows/frmAnagSer.h"
#include "windows/frmAnag_A.h"
#include "windows/frmGrMer.h"
#include "windows/frmTabelle.h"

namespace velmarp::registries {
namespace {

// A chart of accounts with a heading account, the two control accounts and a leaf.
const char* const kAccounts[][5] = {{"0100000", "01", "00", "000", "Immobilizzazioni"},
                                    {"0300000", "03", "00", "000", "Crediti verso clienti"},
                                    {"0501001", "05", "01", "001", "Cassa sede"},
                                    {"1400000", "14", "00", "000", "Debiti verso fornitori"}};

class RegistryLookups : public ::testing::TestWithParam<db::Engine> {
protected:
    RegistryLookups() : dispatcher_([this](const QString& key) { return db.catalogueHost().KeyRights(key); }) {
        test::RegisterRegistryKeys(dispatcher_, area_);
        area_.resize(1366, 768);
        area_.show();
        db::Connection& c = db.connection();
        for (const auto& a : kAccounts)
            c.execute("INSERT INTO TbPiacon (cmpccodice, cmpcmastro, cmpcconto, cmpcsottoconto, cmpcdescrizione) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {Value(a[0]), Value(a[1]), Value(a[2]), Value(a[3]), Value(a[4])});
        c.execute("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoFlagAgente) VALUES ('000007', 'Agente Sette', ?)",
                  {Value(true)});
        host::Host().Session().AccountBrowseSql = InitAccountBrowseSql(c.dialect(), "0300000", "1400000");
        forms::SetFieldListOpener([this](QWidget*, const forms::FieldList& list, int, int) {
            lists_.push_back(list);
            return false;
        });
    }
    ~RegistryLookups() override {
        forms::SetFieldListOpener({});
        area_.closeAllSubWindows();
        QApplication::processEvents();
    }

    template <typename Form>
    Form* open(const QString& key) {
        return test::OpenByKey<Form>(dispatcher_, area_, key);
    }
    template <typename Form>
    static bool enter(Form* w, const QString& key, const QString& text) {
        forms::SetControlText(w->control(key), text);
        return w->Validate(forms::ValidateField, w->control(key));
    }
    template <typename Form>
    static QString shown(Form* w, const QString& key) {
        return forms::DisplayText(forms::ControlValue(w->control(key)));
    }
    // The list the field opens, as the list key opens it.
    template <typename Form>
    forms::FieldList listOf(Form* w, const QString& key) {
        lists_.clear();
        w->Browse(w->control(key));
        return lists_.empty() ? forms::FieldList{} : lists_.back();
    }
    // One column of a list's rows, each row's cells in `columns` joined by "|".
    QStringList listRows(const forms::FieldList& list, const QStringList& columns) {
        QStringList out;
        db::Recordset rs = db.connection().query(list.source);
        for (rs.moveFirst(); !rs.isEmpty() && !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (const QString& c : columns) cells << rs.text(c);
            out << cells.join('|');
        }
        return out;
    }
    QString lastPrompt() const { return prompter_.asked().empty() ? QString() : prompter_.asked().back().text; }
    // The price, quantity and dates of a list's CONS row.
    QStringList storedCells(const char* list) {
        QStringList out;
        db::Recordset rs = db.connection().query("SELECT Prezzo, Qta, dt1, dt2 FROM Listini WHERE CodLis = ? AND "
                                                 "CodArt = 'CONS'",
                                                 {Value(list)});
        for (rs.moveFirst(); !rs.isEmpty() && !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(QString::fromStdString(rs.value(0).toDecimal().toString()),
                            QString::fromStdString(rs.value(1).toDecimal().toString()),
                            rs.value(2).toDateTime().date().toString(Qt::ISODate),
                            rs.value(3).toDateTime().date().toString(Qt::ISODate));
        return out;
    }

    test::CatalogueDatabase db{GetParam()};
    test::ScriptedPrompter prompter_;
    Dispatcher dispatcher_;
    QMdiArea area_;
    std::vector<forms::FieldList> lists_;
};

// Each code field of the client card: the code typed, written in its mask,
// decoded into its panel, and the list the list key opens.
TEST_P(RegistryLookups, ClientCardCodeFields) {
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    const struct {
        const char* key;
        const char* typed;
        const char* shown;
        const char* panel;
        const char* decoded;
        const char* listTitle;
    } fields[] = {
        {"txt(46)", "3", "000003", "pnl(20)", "Verdi Costruzioni S.p.A.", "Clienti"},
        {"txt(21)", "7", "000007", "pnl(6)", "Agente Sette", "Agenti"},
        {"txt(45)", "1", "000001", "pnl(19)", "Amministrazioni Blu S.a.s.", "Amministratori"},
        {"txt(18)", "0501001", "0501001", "pnl(3)", "Cassa sede", "Piano dei Conti"},
        {"txt(22)", "nord", "NORD", "pnl(7)", "Italia settentrionale", "Zone"},
        {"txt(31)", "ag", "AG", "pnl(10)", "Agosto dal 01/08 al 31/08", "Periodi esclusione scadenze"},
        {"txt(32)", "ag", "AG", "pnl(11)", "Agosto dal 01/08 al 31/08", "Periodi esclusione scadenze"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.key);
        EXPECT_TRUE(enter(w, f.key, f.typed));
        EXPECT_EQ(shown(w, f.key), f.shown);
        EXPECT_EQ(shown(w, f.panel), f.decoded);
        EXPECT_EQ(listOf(w, f.key).title, f.listTitle);
    }
    // A code no client has is refused as not found.
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(enter(w, "txt(46)", "99"));
    EXPECT_EQ(lastPrompt(), "Il dato inserito non esiste in archivio.");
    EXPECT_EQ(shown(w, "txt(46)"), "000099");
    // The administrator, the zone and the exclusion periods stay out of sight.
    for (const char* key : {"txt(45)", "txt(22)", "txt(31)", "txt(32)"}) EXPECT_FALSE(w->control(key)->isVisible()) << key;
    // The codes typed over the stored client and not saved: closing asks first.
    test::CloseDroppingTypedWork(prompter_, w);
}

// The client lists of the code and the bill-to code: every client, its state
// in words. The account list: leaf and control accounts, no heading account,
// codes as mastro.conto.sottoconto, the seven-character code returned.
TEST_P(RegistryLookups, ClientCardListRows) {
    auto* w = open<frmAnagCli>("archivi\\clienti");
    ASSERT_TRUE(w);
    for (const char* key : {"txt(0)", "txt(46)"}) {
        const forms::FieldList list = listOf(w, key);
        EXPECT_EQ(list.title, "Clienti") << key;
        EXPECT_EQ(list.browseField, "Codice") << key;
        const QStringList rows = listRows(list, {"Codice", "Stato"});
        EXPECT_TRUE(rows.contains("000003|Bloccato")) << rows.join(", ").toStdString();
        EXPECT_TRUE(rows.contains("000004|non solvente")) << rows.join(", ").toStdString();
        EXPECT_TRUE(rows.contains("000001|")) << rows.join(", ").toStdString();
    }
    const forms::FieldList accounts = listOf(w, "txt(18)");
    EXPECT_EQ(accounts.fields, "Unione");
    EXPECT_EQ(accounts.browseField, "Descrizione");
    const QStringList rows = listRows(accounts, {"Codice", "Unione"});
    EXPECT_TRUE(rows.contains("03.00.000|0300000")) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.contains("05.01.001|0501001")) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.contains("14.00.000|1400000")) << rows.join(", ").toStdString();
    EXPECT_FALSE(rows.contains("01.00.000|0100000")) << rows.join(", ").toStdString();

    // The list key on the code and the list button beside it open the client list.
    lists_.clear();
    QWidget* code = w->control("txt(0)");
    code->setFocus();
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(code, &f8);
    w->findChild<QPushButton*>("cmdBrowse")->click();
    ASSERT_EQ(lists_.size(), 2u);
    EXPECT_EQ(lists_[0].title, "Clienti");
    EXPECT_EQ(lists_[1].title, "Clienti");
}

TEST_P(RegistryLookups, ClientCardHintsAndAmountFormat) {
    db.catalogueHost().Context().FormatoValuta = "#,##0.000";
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    const std::pair<const char*, const char*> hints[] = {
        {"txt(3)", "digitare il CAP..."},
        {"txt(4)", "la località..."},
        {"txt(5)", "..e la provincia"},
        {"txt(7)", "specificare la partita IVA"},
        {"txt(8)", "digitare il codice fiscale"},
        {"txt(9)", "Inserire il numero di telefono fisso"},
        {"txt(10)", "specificare un secondo telefono fisso"},
        {"txt(11)", "digitare il fax"},
        {"txt(12)", "qui è possibile inserire il cellulare"},
        {"txt(16)", "premere F8 per selezionare un codice IVA abituale o un esenzione"},
        {"txt(17)", "premere F8 per selezionare una forma di pagamento abituale; per creare un nuovo pagamento "
                    "utilizzare le Tabelle generali"},
        {"txt(25)", "premere F8 per selezionare una tipologia; per creare una nuova tipologia utilizzare le Tabelle "
                    "Generali"},
        {"txt(44)", "premere F8 per selezionare una categoria; per creare una nuova categoria utilizzare le Tabelle "
                    "generali"},
    };
    for (const auto& [key, hint] : hints) EXPECT_EQ(w->control(key)->toolTip(), QString::fromUtf8(hint)) << key;
    EXPECT_TRUE(enter(w, "txt(26)", "1234,5"));
    EXPECT_EQ(shown(w, "txt(26)"), "1.234,500");
    // The amount typed and not saved: closing asks first.
    test::CloseDroppingTypedWork(prompter_, w);
}

// The fields kept out of sight are not checked by DataOK and keep what is stored.
TEST_P(RegistryLookups, KeptFieldsKeepTheirStoredValues) {
    db.connection().execute("UPDATE TbClient SET CodZona = 'GONE', CodAdmin = 'X1', cmclcopeesl1 = 'ZZ' "
                            "WHERE cmclcodcli = '000002'");
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    EXPECT_EQ(shown(w, "txt(22)"), "GONE");
    ASSERT_TRUE(w->DataOK()) << lastPrompt().toStdString();
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(db.rows("SELECT CodZona, CodAdmin, cmclcopeesl1 FROM TbClient WHERE cmclcodcli = '000002'"),
              QStringList{"GONE|X1|ZZ"});
}

// "&Conferma", "&Pulisci", "E&limina" with their Alt keys; "E&limina" and
// "&Stampa" only for a stored client; the code proposed after the greatest.
TEST_P(RegistryLookups, RecordButtonsAndProposal) {
    auto* w = open<frmAnagCli>("archivi\\clienti");
    ASSERT_TRUE(w);
    const std::pair<const char*, QKeySequence> buttons[] = {{"cmdConferma", QKeySequence(Qt::ALT | Qt::Key_C)},
                                                            {"cmdNuovo", QKeySequence(Qt::ALT | Qt::Key_P)},
                                                            {"cmdElimina", QKeySequence(Qt::ALT | Qt::Key_L)}};
    for (const auto& [name, keys] : buttons)
        EXPECT_EQ(QKeySequence::mnemonic(w->findChild<QPushButton*>(name)->text()), keys) << name;
    QPushButton* del = w->findChild<QPushButton*>("cmdElimina");
    QPushButton* print = w->button("cmd(4)");
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(print->isEnabled());
    ASSERT_TRUE(enter(w, "txt(0)", "2"));
    EXPECT_EQ(shown(w, "txt(1)"), "Bianchi S.r.l.");
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(print->isEnabled());
    w->findChild<QPushButton*>("cmdNuovo")->click();
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(print->isEnabled());
    ASSERT_TRUE(enter(w, "txt(0)", "77"));  // a new code: nothing stored to delete
    EXPECT_FALSE(del->isEnabled());

    const struct {
        const char* greatest;
        const char* proposed;
    } proposals[] = {{"000041A", "000042"}, {"A0001", "000001"}, {nullptr, "000001"}};
    for (const auto& p : proposals) {
        db.connection().execute("DELETE FROM TbClient");
        if (p.greatest)
            db.connection().execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES (?, 'Ultimo')",
                                    {Value(p.greatest)});
        w->Clear();
        EXPECT_EQ(shown(w, "txt(0)"), p.proposed) << (p.greatest ? p.greatest : "empty");
    }
}

// What is typed in a price cell, the message when it is refused, the cell's text when accepted.
struct TypedCell {
    const char* column;
    const char* typed;
    const char* message;  // empty: accepted
    const char* shownAfter;
};
const TypedCell kPriceCells[] = {
    {"prezzo", "dodici", "E' richiesto un valore numerico.", ""},
    {"prezzo", "1.234,5", "", "1.234,50"},
    {"qta", "due", "E' richiesto un valore numerico.", ""},
    {"qta", "3", "", "3"},
    {"dt1", "3102", "La data definita non è corretta.", ""},
    {"dt1", "0102", "", "01/02/2026"},
    {"dt2", "311226", "", "31/12/2026"},
};

// Types each cell of row 0 and leaves it for the `other` column: a refused
// cell keeps the cursor with its message; an accepted one shows its value.
void TypeCells(DataGrid& g, const char* other, test::ScriptedPrompter& prompter) {
    const int away = g.columnPosition(other);
    for (const TypedCell& c : kPriceCells) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        const int column = g.columnPosition(c.column);
        g.setCurrentCell(0, column);
        g.commitCellEditor();
        g.model()->setData(g.model()->index(0, column), QString::fromUtf8(c.typed));
        const bool refused = *c.message != 0;
        if (refused) prompter.answer(PromptAnswer::Ok);
        g.setCurrentCell(0, away);
        EXPECT_EQ(g.currentColumnIndex(), refused ? column : away);
        if (refused) EXPECT_EQ(prompter.asked().back().text, QString::fromUtf8(c.message));
        else EXPECT_EQ(g.cellText(0, column), c.shownAfter);
    }
    g.commitCellEditor();
    EXPECT_EQ(prompter.pending(), 0);
}

// The accepted values of kPriceCells as stored: price, quantity, start, end.
const QStringList kStoredCells{"1234.5|3|2026-02-01|2026-12-31"};

// Every cell of the client's own list is checked as it is left; what is
// accepted is stored as typed.
TEST_P(RegistryLookups, OwnListCellsAreCheckedWhenLeft) {
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    DataGrid& g = *w->prices();
    AddGridRow(g, 0);
    g.setCurrentCell(0, g.columnPosition("codart"));
    g.model()->setData(g.model()->index(0, g.columnPosition("codart")), QStringLiteral("cons"));
    EXPECT_EQ(GridValue(g, 0, QStringLiteral("codart")).toText(), "CONS");
    TypeCells(g, "descrizione", prompter_);
    ASSERT_TRUE(w->Confirm()) << lastPrompt().toStdString();
    EXPECT_EQ(storedCells("C.000002"), kStoredCells);
}

// The service card's client prices: "Periodicità" offers its six entries and
// stores their numbers; each price cell is checked as it is left.
TEST_P(RegistryLookups, ServiceClientPricesCells) {
    auto* w = open<frmAnagSer>("zaru\\anagservizi\\cons");
    ASSERT_TRUE(w);
    DataGrid& g = *w->prices();
    ASSERT_EQ(g.dataRowCount(), 1);
    w->pages().showItem(2);
    const int recurrence = g.columnPosition("ricorrenza");
    g.setCurrentCell(0, recurrence);
    g.edit(g.currentIndex());
    auto* combo = g.viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    EXPECT_EQ(entries, (QStringList{"(nessuna)", "mensile", "bimestrale", "trimestrale", "semestrale", "annuale"}));
    combo->setCurrentIndex(combo->findText("semestrale"));
    g.commitCellEditor();
    EXPECT_EQ(g.cellText(0, recurrence), "semestrale");
    TypeCells(g, "ricorrenza", prompter_);
    ASSERT_TRUE(w->Confirm()) << lastPrompt().toStdString();
    EXPECT_EQ(storedCells("C.000001"), kStoredCells);
    EXPECT_EQ(db.rows("SELECT Ricorrenza FROM Listini WHERE CodLis = 'C.000001' AND CodArt = 'CONS'"),
              QStringList{"6"});
}

// Copying another client's list empties a start or end date stored as day zero.
TEST_P(RegistryLookups, CopiedListLeavesNoZeroDates) {
    db.connection().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, Ricorrenza, dt1, dt2) VALUES "
                            "('C.000003', 'CONS', ?, 1, ?, ?)",
                            {Value(Decimal8::fromInt(70)), Value(QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
                             Value(QDateTime(QDate(2026, 6, 30), QTime(0, 0)))});
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    w->CopyPriceListFrom("000003");
    ASSERT_EQ(w->prices()->dataRowCount(), 1);
    EXPECT_TRUE(GridValue(*w->prices(), 0, QStringLiteral("dt1")).isBlank());
    EXPECT_EQ(GridValue(*w->prices(), 0, QStringLiteral("dt2")).toDateTime().date(), QDate(2026, 6, 30));
}

// The account fields of services, groups and coded tables list the session's
// accounts; the line of a service lists the lines of its group only.
TEST_P(RegistryLookups, AccountListsAndTheLinesOfAGroup) {
    const QString accounts = host::Host().Session().AccountBrowseSql;
    auto* service = open<frmAnagSer>("zaru\\anagservizi\\cons");
    ASSERT_TRUE(service);
    EXPECT_EQ(listOf(service, "txt(37)").source, accounts);
    EXPECT_EQ(listOf(service, "txt(37)").title, "Piano dei Conti");
    ASSERT_TRUE(enter(service, "txt(3)", "fis"));
    const forms::FieldList lines = listOf(service, "txt(54)");
    EXPECT_EQ(lines.title, "Categorie");
    EXPECT_EQ(lines.fields, "Sottogruppo");
    const QStringList rows = listRows(lines, {"Sottogruppo"});
    const QStringList stored = db.rows("SELECT Linea FROM GruppiMerceologici WHERE Gruppo = 'FIS' AND Linea <> '' "
                                       "ORDER BY Linea");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(rows, stored);

    auto* groups = open<frmGrMer>("magazzino\\grmer");
    ASSERT_TRUE(groups);
    for (const char* key : {"txt(19)", "txt(37)"}) EXPECT_EQ(listOf(groups, key).source, accounts) << key;
    auto* tables = open<frmTabelle>("tabelle\\generali");
    ASSERT_TRUE(tables);
    tables->selectCategory(5);
    EXPECT_EQ(listOf(tables, "txt(52)").source, accounts);
}

// An extension component that links a window to the other parties' window while it opens.
class LinkingExtension : public forms::FormHookHandler {
public:
    test::LinkRecorder linked;
    QStringList hooks;
    forms::HookAnswer raise(const QString& hook, QWidget* window) override {
        hooks << hook;
        if (hook == "Anag_X") forms::AsDataForm(window)->LinkedForm = &linked;
        return {};
    }
};

// The linked window sees the window's first emptying, then the party shown.
TEST_P(RegistryLookups, OpeningHookComesBeforeTheFirstClear) {
    LinkingExtension extension;
    forms::SetFormHookHandler(&extension);
    auto* w = open<frmAnag_A>("archivi\\anag_x\\000001");
    forms::SetFormHookHandler(nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(extension.hooks.value(0), "Anag_X");
    ASSERT_FALSE(extension.linked.received.isEmpty());
    EXPECT_EQ(extension.linked.received.first(), "CLEAR");
    EXPECT_EQ(extension.linked.received.last(), "VIEW 000001");
    w->LinkedForm = nullptr;
}

VELMARP_ON_BOTH_ENGINES(RegistryLookups);

}  // namespace
}  // namespace velmarp::registries
