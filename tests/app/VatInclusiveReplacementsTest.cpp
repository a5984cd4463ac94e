// The C.P.A. and VAT code replacements ("zaru\updcpa", "zaru\updiva") on a
// pro-forma whose prices include VAT, through the dispatcher on the
// demonstration company: the row is stored as the document editor works it
// out, so that the editor reading it back (at its next save, or a documents
// run) finds the same amounts.

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramHost.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "db/Connection.h"
#include "editor/StoredDocument.h"
#include "engine/EditorEngine.h"
#include "forms/ControlValue.h"
#include "windows/frmLogView.h"
#include "windows/frmUtilCPA.h"
#include "windows/frmUtilIva.h"

namespace velmarp::test {
namespace {

constexpr long long kNote = 990101;

class VatInclusiveReplacements : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        year_ = app().context().Esercizio;
        // Fee 1,220.00 including VAT 22 % (taxable 1,000.00) and its C.P.A. at 4 %: 48.80 (taxable 40.00).
        company().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, DataReg, "
                          "Stato, TipoControparte, Contropartita, CodDest, CodVal, Cambio, flgIVAIncl) VALUES (?, ?, "
                          "'PROF', 'Z', ?, ?, ?, 0, 'C', '000001', '000001', 'EUR', ?, ?)",
                          {Value(year_), Value(kNote), Value(kNote), Value(QDate(2026, 5, 4)), Value(QDate(2026, 5, 4)),
                           Value(Decimal8::fromInt(1)), Value(true)});
        addRow(1, "CONS", 0, "1220", "1000", "220");
        addRow(2, "CPA", 2, "48.8", "40", "8.8");
        ASSERT_TRUE(host::Host().RecalcDocTotals(year_, kNote));
    }
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<registries::frmLogView*>(top)) top->close();
        ProgramSession::TearDown();
    }
    db::Connection& company() { return *app().cnn; }
    void addRow(int row, const char* service, int kind, const char* price, const char* taxable, const char* tax) {
        const Money gross = *Money::parse(price);
        company().execute(
            "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Stato, TipoDoc, Articolo, Descrizione, "
            "Quantita, Costounitario, PrzNetto, c_Prz, CodIVA, Aliquota, TotImp, TotIVA, TotRiga, Totale, c_TotImp, "
            "c_TotIva, c_TotRiga, TipoZaru) VALUES (?, ?, ?, 0, 'PROF', ?, ?, ?, ?, ?, ?, '22', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Value(year_), Value(kNote), Value(row), Value(service), Value(service), Value(Decimal8::fromInt(1)),
             Value(*Decimal8::parse(price)), Value(*Decimal8::parse(price)), Value(*Decimal8::parse(price)),
             Value(Decimal8::fromInt(22)), Value(*Money::parse(taxable)), Value(*Money::parse(tax)), Value(gross),
             Value(gross), Value(*Money::parse(taxable)), Value(*Money::parse(tax)), Value(gross), Value(kind)});
    }
    template <typename Form>
    Form* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        return child<Form>();
    }
    void confirm(QWidget* form) {
        prompter_.answers = {PromptAnswer::Yes};
        QPushButton* button = nullptr;
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Conferma")) button = b;
        ASSERT_TRUE(button);
        button->click();
        QCoreApplication::processEvents();
    }
    // Price, taxable, VAT and total of each row, then the header's taxable, VAT and total.
    QStringList stored() {
        QStringList out;
        company().forEachRow("SELECT Articolo, Costounitario, TotImp, TotIVA, TotRiga, Totale FROM MovimentiMagazzino "
                             "WHERE Esercizio = ? AND Numero = ? ORDER BY NumRiga",
                             {Value(year_), Value(kNote)}, [&](const db::RowView& r) {
                                 QStringList cells;
                                 for (int i = 0; i < r.fieldCount(); ++i) cells << r.value(i).toText();
                                 out << cells.join('|');
                                 return true;
                             });
        const db::Recordset h = company().query(
            "SELECT Imponibile, Imposta, Totale FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?",
            {Value(year_), Value(kNote)});
        out << QStringList{h.value(0).toText(), h.value(1).toText(), h.value(2).toText()}.join('|');
        return out;
    }
    // The rows as the editor reads them back and works them out again: taxable, VAT and total each.
    QStringList editorReading() {
        documents::EditorSettings settings;
        settings.vatInclusive = true;
        documents::EditorEngine engine(settings);
        company().forEachRow("SELECT * FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? ORDER BY NumRiga",
                             {Value(year_), Value(kNote)}, [&](const db::RowView& r) {
                                 engine.rows().push_back(documents::StoredEditorRow(r));
                                 return true;
                             });
        QStringList out;
        for (size_t i = 0; i < engine.rows().size(); ++i) {
            engine.RecalcRow(i, false);
            const documents::EditorRow& row = engine.rows()[i];
            out << QStringList{Value(row.imponibile).toText(), Value(row.imposta).toText(), Value(row.totale).toText()}
                       .join('|');
        }
        return out;
    }
    QStringList storedAmounts() {
        QStringList out;
        company().forEachRow("SELECT TotImp, TotIVA, TotRiga FROM MovimentiMagazzino WHERE Esercizio = ? AND "
                             "Numero = ? ORDER BY NumRiga",
                             {Value(year_), Value(kNote)}, [&](const db::RowView& r) {
                                 out << QStringList{r.value(0).toText(), r.value(1).toText(), r.value(2).toText()}
                                            .join('|');
                                 return true;
                             });
        return out;
    }

    int year_ = 0;
};

// C.P.A. from 4 % to 5 %: 50.00 of contribution, stored as its gross price
// 61.00 (it used to be stored at price 50, which the editor read as 40.98 of
// contribution).
TEST_P(VatInclusiveReplacements, TheCpaRowIsStoredAtItsGrossPrice) {
    auto* form = open<registries::frmUtilCPA>("zaru\\updcpa");
    ASSERT_TRUE(form);
    forms::SetControlText(form->control("txt(1)"), "CPA5");
    forms::SetControlText(form->control("txt(3)"), "5");
    confirm(form);
    EXPECT_EQ(stored(), (QStringList{"CONS|1220|1000|220|1220|1220", "CPA5|61|50|11|61|61", "1050|231|1281"}));
    EXPECT_EQ(editorReading(), storedAmounts());
}

// VAT 22 % replaced by 23 %: the gross price stays 1,220.00 and the taxable
// and VAT come out of it (the row and header used to ask 1,230.00).
TEST_P(VatInclusiveReplacements, TheVatRowKeepsItsGrossPrice) {
    company().execute("DELETE FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? AND NumRiga = 2",
                      {Value(year_), Value(kNote)});
    company().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('23', 'IVA 23%', ?)",
                      {Value(Decimal8::fromInt(23))});
    ASSERT_TRUE(host::Host().RecalcDocTotals(year_, kNote));
    auto* form = open<registries::frmUtilIva>("zaru\\updiva");
    ASSERT_TRUE(form);
    forms::SetControlText(form->control("txt(0)"), "22");
    forms::SetControlText(form->control("txt(1)"), "23");
    for (int i = 0; i < 3; ++i) form->box(i)->setChecked(false);
    confirm(form);
    EXPECT_EQ(stored(), (QStringList{"CONS|1220|991.8699|228.1301|1220|1220", "991.87|228.13|1220"}));
    EXPECT_EQ(editorReading(), storedAmounts());
}

VELMARP_ON_BOTH_ENGINES(VatInclusiveReplacements);

}  // namespace
}  // namespace velmarp::test
