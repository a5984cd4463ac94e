// The billing-run window reached as the program reaches it: the key
// "vendite\docauto" on the professional demonstration company, its services
// procedure, the range filters, the ticks, the checks and the run.

#include <QCoreApplication>
#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "billrun/frmDocmng.h"
#include "db/TypedValue.h"

namespace velmarp::test {
namespace {

class BillingRunWindow : public ProgramSession {
protected:
    void open() {
        host_.logins = {{QStringLiteral("Administrator"), QStringLiteral("DEMO_P")}};
        ASSERT_TRUE(session_->OpenArchives());
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
        form_ = window();
        ASSERT_NE(form_, nullptr);
        demoDocuments = app().cnn->query("SELECT COUNT(*) AS n FROM MovMagTestata").integer("n");
    }
    services::frmDocmng* window() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* f = qobject_cast<services::frmDocmng*>(sub->widget())) return f;
        return nullptr;
    }
    int windows() {
        int n = 0;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList()) n += qobject_cast<services::frmDocmng*>(sub->widget()) != nullptr;
        return n;
    }
    // The code of the demonstration's services procedure.
    int servicesProcedure() {
        db::Recordset r = app().cnn->query("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND flg1 = ? ORDER BY Cod", {Value(true)});
        return r.isEmpty() ? 0 : r.text("Cod").toInt();
    }
    void enter(int field, const QString& text) {
        form_->field(field)->setText(text);
        emit form_->field(field)->editingFinished();
    }
    QStringList shownSince(qsizetype before) const { return prompter_.since(before); }

    services::frmDocmng* form_ = nullptr;
    long long demoDocuments = 0;  // the demonstration company's own documents
};

TEST_P(BillingRunWindow, TheDemoServicesOfOneClientAreBilledFromTheWindow) {
    open();
    const int procedure = servicesProcedure();
    ASSERT_GT(procedure, 0);
    EXPECT_EQ(form_->grid()->columnCount(), 0);  // nothing chosen yet
    form_->selectProcedure(procedure);
    EXPECT_TRUE(form_->billsServices());
    EXPECT_FALSE(form_->field(2)->isEnabled());
    const int open = int(app().cnn->query("SELECT COUNT(*) AS n FROM Servizi WHERE COALESCE(Stato, 0) < 10 AND Sospeso = ?",
                                          {Value(false)}).integer("n"));
    ASSERT_GT(open, 3);
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: %1  -  Servizi selezionati: 0").arg(open));

    // The client range hides the others; select-all ticks the visible rows only
    // and the ticks stay when the range is cleared.
    enter(4, QStringLiteral("000001"));
    enter(5, QStringLiteral("000001"));
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: 3  -  Servizi selezionati: 0"));
    form_->button(5)->click();
    EXPECT_EQ(form_->button(5)->text(), QStringLiteral("&Deseleziona tutti"));
    enter(4, QString());
    enter(5, QString());
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: %1  -  Servizi selezionati: 3").arg(open));

    form_->field(6)->setText(QStringLiteral("15/03/2026"));
    // The demonstration company's own documents stay as they are.
    const long long lastId = app().cnn->query("SELECT MAX(ID) AS n FROM MovMagTestata").integer("n");
    form_->button(0)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form_->isEnabled());
    db::Recordset made = app().cnn->query(QStringLiteral("SELECT TipoDoc, DataDoc FROM MovMagTestata WHERE ID > %1 "
                                                         "ORDER BY Esercizio, Numero").arg(lastId));
    ASSERT_EQ(made.recordCount(), 1);
    EXPECT_EQ(made.text("TipoDoc"), QStringLiteral("PROF"));
    EXPECT_EQ(made.dateTime("DataDoc").date(), QDate(2026, 3, 15));
    EXPECT_EQ(app().cnn->query("SELECT COUNT(*) AS n FROM Servizi WHERE Codice = '000001' AND Stato = 10").integer("n"), 3);
    // Reloaded after the run: the billed services no longer qualify.
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: %1  -  Servizi selezionati: 0").arg(open - 3));

    // A second key only brings the one window forward.
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
    EXPECT_EQ(windows(), 1);
}

// The checks of "&Conferma" in their order, each refusing with its own text
// and leaving the database as it was.
TEST_P(BillingRunWindow, EachCheckRefusesTheRunWithItsMessage) {
    open();
    const int year = app().context().Esercizio;
    const QDate yearEnd = app().cnn->query("SELECT esczdatfin FROM TbEsercizi WHERE escznum = ?", {Value(year)})
                              .dateTime("esczdatfin").date();
    const QString dayAfter = yearEnd.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString fiscalYear = QString::number(app().context().AnnoEsercizio);
    struct Case {
        bool chooseProcedure;
        bool tick;
        QString date;
        QString message;
    };
    const Case cases[] = {
        {false, true, QStringLiteral("15/03/2026"), QStringLiteral("E' necessario specificare una procedura esistente")},
        {true, true, QString(), QString()},  // the required date: the field's own message
        {true, true, dayAfter,
         QStringLiteral("Attenzione: La data di creazione documenti %1 non rientra nell'esercizio corrente [%2]. "
                        "Cambiare l'esercizio di competenza prima di generare i nuovi documenti.")
             .arg(dayAfter, fiscalYear)},
        {true, false, QStringLiteral("15/03/2026"), QStringLiteral("E' necessario selezionare almeno un servizio da elaborare!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        form_->ResetWindow();
        if (c.chooseProcedure) form_->selectProcedure(servicesProcedure());
        if (c.tick && form_->grid()->columnCount() > 0) form_->selectAll();
        form_->field(6)->setText(c.date);
        const qsizetype before = prompter_.shown.size();
        form_->button(0)->click();
        const QStringList shown = shownSince(before);
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        if (!c.message.isEmpty()) EXPECT_EQ(shown.first(), c.message);
    }
    EXPECT_EQ(app().cnn->query("SELECT COUNT(*) AS n FROM MovMagTestata").integer("n"), demoDocuments);
}

// A date kept with "Mantieni questa data" comes back at the next opening, even
// when the run was refused for want of ticks; unkept, today's date returns.
TEST_P(BillingRunWindow, TheKeptDateComesBackAtTheNextOpening) {
    open();
    form_->selectProcedure(servicesProcedure());
    EXPECT_EQ(form_->field(6)->text(), QStringLiteral("04/05/2026"));
    form_->field(6)->setText(QStringLiteral("20/03/2026"));
    form_->check(1)->setChecked(true);
    form_->button(0)->click();  // nothing ticked: refused, the date kept all the same
    QMdiSubWindow* frame = window_.mdiArea()->subWindowList().first();
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(windows(), 0);
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
    form_ = window();
    ASSERT_NE(form_, nullptr);
    EXPECT_EQ(form_->field(6)->text(), QStringLiteral("20/03/2026"));
    EXPECT_TRUE(form_->check(1)->isChecked());

    form_->check(1)->setChecked(false);
    form_->button(99)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
    form_ = window();
    EXPECT_EQ(form_->field(6)->text(), QStringLiteral("04/05/2026"));
    EXPECT_FALSE(form_->check(1)->isChecked());
}

// "&Conferma" runs only from edit upward; viewing and printing only look.
TEST_P(BillingRunWindow, OnlyEditOrAboveRuns) {
    open();
    const std::pair<const char*, bool> levels[] = {{"VIEW", false}, {"PRINT", false}, {"EDIT", true}, {"DELETE", true}};
    for (const auto& [level, runs] : levels) {
        SCOPED_TRACE(level);
        form_->setRights({QString::fromLatin1(level)});
        form_->Init();
        form_->selectProcedure(servicesProcedure());
        form_->selectAll();
        form_->field(6)->setText(QStringLiteral("15/03/2026"));
        EXPECT_EQ(form_->button(0)->isEnabled(), runs);
        if (!runs) {
            form_->button(0)->setEnabled(true);  // even a button forced on does not run
            form_->button(0)->click();
            EXPECT_EQ(app().cnn->query("SELECT COUNT(*) AS n FROM MovMagTestata").integer("n"), demoDocuments);
        }
    }
}

// Only open, unsuspended services of a party in the party list are offered.
TEST_P(BillingRunWindow, SuspendedBilledAndOrphanServicesAreNotOffered) {
    open();
    std::vector<long long> ids;
    app().cnn->forEachRow("SELECT ID FROM Servizi WHERE COALESCE(Stato, 0) < 10 AND Sospeso = ? ORDER BY ID",
                          {Value(false)}, [&](const db::RowView& r) {
                              ids.push_back(r.value(0).toInt());
                              return true;
                          });
    ASSERT_GE(ids.size(), 4u);
    app().cnn->execute("UPDATE Servizi SET Sospeso = ? WHERE ID = ?", {Value(true), Value(ids[0])});
    app().cnn->execute("UPDATE Servizi SET Stato = 10 WHERE ID = ?", {Value(ids[1])});
    app().cnn->execute("UPDATE Servizi SET Codice = 'NESSUNO' WHERE ID = ?", {Value(ids[2])});
    form_->selectProcedure(servicesProcedure());
    std::vector<long long> offered;
    DataGrid& grid = *form_->grid();
    const int id = grid.columnPosition(QStringLiteral("id"));
    for (int r = 0; r < grid.displayRowCount(); ++r) offered.push_back(grid.arrayValue(grid.rowDataIndex(r), grid.columnAt(id).dbIndex).toInt());
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, std::vector<long long>(ids.begin() + 3, ids.end()));
}

VELMARP_ON_BOTH_ENGINES(BillingRunWindow);

}  // namespace
}  // namespace velmarp::test
