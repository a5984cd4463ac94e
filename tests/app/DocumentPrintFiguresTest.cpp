// A fee note typed in the editor "documenti\NOTA" opens on the demonstration
// company, saved with Conferma, opened again and printed through the print
// button to a PDF file: what the print states of its figures.

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "grid/FlexGrid.h"
#include "support/PdfText.h"
#include "support/ScriptedPopups.h"

namespace velmarp::test {
namespace {

using Cells = std::vector<std::pair<const char*, const char*>>;

class DocumentPrintFigures : public ProgramSession {
protected:
    documents::frmDoc* open(const char* type) {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\") + QString::fromLatin1(type)));
        return child<documents::frmDoc>();
    }
    static bool accept(documents::frmDoc& doc, const char* key, const QString& value) {
        QWidget* field = doc.control(QString::fromLatin1(key));
        forms::SetControlText(field, value);
        return doc.Validate(forms::ValidateField, field);
    }
    static void type(documents::frmDoc& doc, int row, const Cells& cells) {
        FlexGrid* g = doc.grid();
        for (const auto& [key, text] : cells)
            g->setTextMatrix(row, g->ColByName(QString::fromLatin1(key)), QString::fromUtf8(text));
    }
    // Conferma, the document opened again by its number and printed with the
    // type's first layout; the text of the PDF, on one line.
    QString confirmAndPrint(documents::frmDoc& doc) {
        const QString numDoc = doc.text(QStringLiteral("txt(4)"));
        const qsizetype before = prompter_.shown.size();
        doc.button(0)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(doc.isNewDocument()) << prompter_.since(before).join('|').toStdString();
        forms::SetControlText(doc.control(QStringLiteral("txt(4)")), numDoc);
        doc.ShowData();
        EXPECT_FALSE(doc.isNewDocument());
        const QString pdf = out_.filePath(QStringLiteral("documento.pdf"));
        {
            ScriptedPopups popups;
            popups.choose(QStringLiteral("001"));
            const auto runner = AnswerPdf(pdf);
            doc.button(4)->click();
        }
        return PdfText(pdf).simplified();
    }
    QTemporaryDir out_;
};

// A note in US dollars at 0,9217: 999,99 of fee at 22 %, 20 % withheld. The
// header keeps the withholding in euro (184,34 on 921,69); the print states
// it in dollars as every other figure, and the net to pay on it.
TEST_P(DocumentPrintFigures, AForeignCurrencyNotePrintsItsWithholdingAndNetInItsCurrency) {
    login();
    // 1 USD = 0,9217 EUR.
    app().cnn->execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, "
                                      "Simbolo) VALUES ('USD', 'Dollaro USA', ?, ?, '#,##0.00', '$')"),
                       {Value(*Decimal8::parse("0.9217")), Value(*Decimal8::parse("1.08495172"))});
    documents::frmDoc* doc = open("nota");
    ASSERT_NE(doc, nullptr);
    forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
    ASSERT_TRUE(accept(*doc, "txt(10)", QStringLiteral("USD")));
    ASSERT_TRUE(accept(*doc, "txt(28)", QStringLiteral("0,9217")));
    type(*doc, 1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "1"},
                   {"prezzo", "999,99"}, {"codiva", "22"}, {"%iva", "22"}, {"codrit", "R20"}, {"aliqrit", "20"},
                   {"TipoZaru", "0"}});
    const QString text = confirmAndPrint(*doc);
    const db::Recordset h = app().cnn->query(
        QStringLiteral("SELECT c_TotRit FROM MovMagTestata WHERE Esercizio = ? AND TipoDoc = 'NOTA' "
                       "ORDER BY Numero DESC"),
        {Value(app().context().Esercizio)});
    EXPECT_EQ(h.money(QStringLiteral("c_TotRit")), *Money::parse("184.34"));
    for (const char* expected : {"Totale documento 1.219,99", "Ritenuta d'acconto su 999,99 -200,00",
                                 "Netto a pagare 1.019,99"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

VELMARP_ON_BOTH_ENGINES(DocumentPrintFigures);

}  // namespace
}  // namespace velmarp::test
