// The client's open services imported into a fee note opened by
// "documenti\NOTA" on the demonstration company, through the program's own
// services chooser; the save then bills them to the document.

#include <QCoreApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "dialogs/ModalRunner.h"
#include "editor/frmDoc.h"
#include "editor/frmScegliServizi.h"
#include "forms/ControlValue.h"
#include "forms/FormControls.h"
#include "grid/FlexGrid.h"

namespace velmarp::test {
namespace {

class EditorServicesImport : public ProgramSession {
protected:
    documents::frmDoc* editor() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) return doc;
        return nullptr;
    }
};

TEST_P(EditorServicesImport, ChosenServicesBecomeRowsAndTheSaveBillsThem) {
    login();
    db::Connection& c = *app().cnn;
    c.execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, "
                             "Stato, Sospeso, TipoZaru) VALUES ('C', '000002', ?, 'CONS', 'Consulenza di aprile da "
                             "importare', 'NR', ?, ?, '22', ?, 0, ?, 0)"),
              {Value(QDate(2026, 4, 20)), Value(*Decimal8::parse("2")), Value(*Decimal8::parse("80")),
               Value(*Decimal8::parse("22")), Value(false)});
    const long long id =
        c.query(QStringLiteral("SELECT MAX(ID) FROM Servizi WHERE Codice = '000002'")).value(0).toInt();

    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    documents::frmDoc* doc = editor();
    ASSERT_NE(doc, nullptr);
    forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));

    bool chooserShown = false;
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto* chooser = dynamic_cast<documents::frmScegliServizi*>(&dialog);
        if (!chooser) return int(QDialog::Rejected);
        chooserShown = true;
        for (int i = 0; i < chooser->list()->count(); ++i)
            if (chooser->list()->item(i)->text().contains(QStringLiteral("da importare")))
                chooser->list()->item(i)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    });
    doc->ExecAzione(QStringLiteral("doc\\impservizi"));
    ASSERT_TRUE(chooserShown);
    FlexGrid* g = doc->grid();
    const auto cell = [&](int r, const char* key) { return g->TextMatrix(r, g->ColByName(QString::fromLatin1(key))); };
    EXPECT_EQ(cell(1, "descrizione"), QStringLiteral("Consulenza di aprile da importare"));
    EXPECT_EQ(cell(1, "imponibile"), QStringLiteral("160,00"));
    EXPECT_EQ(doc->serviceLink(1), id);
    EXPECT_EQ(cell(2, "articolo"), QStringLiteral("CPA"));
    EXPECT_EQ(cell(2, "imponibile"), QStringLiteral("6,40")) << "4 % of the fee";

    const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    const qsizetype shownBefore = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    doc->button(0)->click();
    QCoreApplication::processEvents();
    const QStringList shown = prompter_.since(shownBefore);
    const db::Recordset h = c.query(
        QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND NumDoc = ? AND "
                       "Esercizio = ?"),
        {Value(numDoc), Value(app().context().Esercizio)});
    ASSERT_FALSE(h.isEmpty()) << shown.join(QStringLiteral(" | ")).toStdString();
    const db::Recordset s =
        c.query(QStringLiteral("SELECT Stato, RifNumero, RifNumRiga FROM Servizi WHERE ID = ?"), {Value(id)});
    EXPECT_GE(s.integer(QStringLiteral("Stato")), 10);
    EXPECT_EQ(s.integer(QStringLiteral("RifNumero")), h.integer(QStringLiteral("Numero")));
    EXPECT_EQ(s.integer(QStringLiteral("RifNumRiga")), 1);
}

VELMARP_ON_BOTH_ENGINES(EditorServicesImport);

}  // namespace
}  // namespace velmarp::test
