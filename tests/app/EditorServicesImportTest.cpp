// The client's open services imported into a fee note opened by
// "documenti\NOTA" on the demonstration company, through the services
// register as a picker; the save then bills them to the document.

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "forms/FormControls.h"
#include "grid/FlexGrid.h"
#include "register/frmServizi.h"

namespace velmarp::test {
namespace {

// Follows services from their archive into a fee note and back. The test inserts one open and one
// suspended service for a client, opens a note on that client, and lets the register, run as a
// picker, hand its ticked services to the grid. Rows are recognised by their service link, and
// after Conferma the archive must point to the stored note and row. The timer that answers the
// picker has to be armed before the import starts.
class EditorServicesImport : public ProgramSession {
protected:
    // Returns the first document editor among the open windows, or null when there is none.
    documents::frmDoc* editor() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) return doc;
        return nullptr;
    }
};

TEST_P(EditorServicesImport, ServicesTickedInTheRegisterBecomeRowsAndTheSaveBillsThem) {
    login();
    db::Connection& c = *app().cnn;
    const auto add = [&](const char* des, bool suspended) {
        c.execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, "
                                 "Aliquota, Stato, Sospeso, TipoZaru) VALUES ('C', '000002', ?, 'CONS', ?, 'NR', ?, "
                                 "?, '22', ?, 0, ?, 0)"),
                  {Value(QDate(2026, 4, 20)), Value(QString::fromLatin1(des)), Value(*Decimal8::parse("2")),
                   Value(*Decimal8::parse("80")), Value(*Decimal8::parse("22")), Value(suspended)});
        // The new ID is read back as the client's highest, so this must directly follow the
        // insert.
        return c.query(QStringLiteral("SELECT MAX(ID) FROM Servizi WHERE Codice = '000002'")).value(0).toInt();
    };
    const long long id = add("Consulenza di aprile da importare", false);
    const long long suspended = add("Consulenza sospesa", true);

    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    documents::frmDoc* doc = editor();
    ASSERT_NE(doc, nullptr);
    // The client is set before the import because the picker takes its party from the document.
    forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));

    // The register opens as a picker on the document's client with its open,
    // unsuspended services ticked; "&Importa" hands them to the editor.
    QString pickerParty;
    // The timer fires once events are processed, which happens inside ExecAzione while the picker
    // is open. Armed after that call, it would come too late to press the button.
    QTimer::singleShot(0, [&] {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* picker = qobject_cast<services::frmServizi*>(sub->widget()); picker && picker->mode() == 1) {
                pickerParty = picker->text(QStringLiteral("txt(0)"));
                picker->button(QStringLiteral("cmd(5)"))->click();
            }
    });
    doc->ExecAzione(QStringLiteral("doc\\impservizi"));
    // If no picker appeared, pickerParty is still empty and the test stops here.
    ASSERT_EQ(pickerParty, QStringLiteral("000002"));

    // The client's other open services come along: the rows are found by link.
    FlexGrid* g = doc->grid();
    const auto cell = [&](int r, const char* key) { return g->TextMatrix(r, g->ColByName(QString::fromLatin1(key))); };
    int row = -1, lastImported = -1;
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        // A link of 0 marks a row that comes from no service, such as the contribution.
        if (doc->serviceLink(r) == 0) continue;
        EXPECT_NE(doc->serviceLink(r), suspended) << "a suspended service is not ticked";
        if (doc->serviceLink(r) == id) row = r;
        lastImported = r;
    }
    ASSERT_GE(row, 1);
    EXPECT_EQ(cell(row, "descrizione"), QStringLiteral("Consulenza di aprile da importare"));
    // Quantity 2 at 80,00 gives 160,00, before the 22 per cent VAT.
    EXPECT_EQ(cell(row, "imponibile"), QStringLiteral("160,00"));
    EXPECT_EQ(cell(lastImported + 1, "articolo"), QStringLiteral("CPA")) << "the contribution after the services";

    // The document number is read before the save, because it is the key used afterwards to find
    // the stored header.
    const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    const qsizetype shownBefore = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    doc->button(0)->click();
    QCoreApplication::processEvents();
    const QStringList shown = prompter_.since(shownBefore);
    // The visible number and the year lead to Numero, the registration that the billed service
    // refers to.
    const db::Recordset h = c.query(
        QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND NumDoc = ? AND "
                       "Esercizio = ?"),
        {Value(numDoc), Value(app().context().Esercizio)});
    ASSERT_FALSE(h.isEmpty()) << shown.join(QStringLiteral(" | ")).toStdString();
    const db::Recordset s =
        c.query(QStringLiteral("SELECT Stato, RifNumero, RifNumRiga FROM Servizi WHERE ID = ?"), {Value(id)});
    // The service was inserted with Stato 0, and billing must raise it to 10 or more.
    EXPECT_GE(s.integer(QStringLiteral("Stato")), 10);
    EXPECT_EQ(s.integer(QStringLiteral("RifNumero")), h.integer(QStringLiteral("Numero")));
    // The stored row number equals the grid row where the service was found, so the save must keep
    // the row positions.
    EXPECT_EQ(s.integer(QStringLiteral("RifNumRiga")), row);
    // The suspended service was never imported, so the save must leave its Stato at 0.
    EXPECT_EQ(c.query(QStringLiteral("SELECT Stato FROM Servizi WHERE ID = ?"), {Value(suspended)})
                  .integer(QStringLiteral("Stato")),
              0);
}

VELMARP_ON_BOTH_ENGINES(EditorServicesImport);

}  // namespace
}  // namespace velmarp::test
