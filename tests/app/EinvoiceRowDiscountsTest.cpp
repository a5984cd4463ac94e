// The discounts of a row typed in the editor opened by "documenti\fatt" on
// the demonstration company, and the e-invoice of the stored invoice: every
// discount is a ScontoMaggiorazione of the line, in the order the editor
// applies it, and the line's PrezzoTotale is the row's taxable, which the
// discounts give back as the exchange system checks it.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ExchangeRules.h"
#include "FatturaSchemaValidator.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "forms/ControlValue.h"
#include "grid/FlexGrid.h"

namespace velmarp::test {
namespace {

class EinvoiceRowDiscounts : public ProgramSession {
protected:
    documents::frmDoc* openInvoice() {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\fatt")));
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) return doc;
        return nullptr;
    }
    // The e-invoice files of the work folder.
    static QStringList files() {
        return QDir(host::Host().EinvoiceWorkFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    }
};

TEST_P(EinvoiceRowDiscounts, EveryDiscountTypedInTheEditorIsInTheLineAndTheLineAddsUp) {
    login();
    documents::frmDoc* doc = openInvoice();
    ASSERT_NE(doc, nullptr);
    FlexGrid* g = doc->grid();
    const struct {
        bool vatInclusive;
        const char* discounts;  // the line's ScontoMaggiorazione, in order
        const char* total;
    } cases[] = {
        // 24,40 less 10 %, 5 %, 2,5 % and 1,22 is 19,12045; times 7 less 3 %, 129,8278555.
        {false, "<Tipo>SC</Tipo><Percentuale>10.00</Percentuale>|<Tipo>SC</Tipo><Percentuale>5.00</Percentuale>|"
                "<Tipo>SC</Tipo><Percentuale>2.50</Percentuale>|<Tipo>SC</Tipo><Importo>1.22</Importo>|"
                "<Tipo>SC</Tipo><Percentuale>3.00</Percentuale>",
         "129.83"},
        // 129,83 with VAT is 106,42 without; on the net price and amount off (20,00 and 1,00), 106,416275.
        {true, "<Tipo>SC</Tipo><Percentuale>10.00</Percentuale>|<Tipo>SC</Tipo><Percentuale>5.00</Percentuale>|"
               "<Tipo>SC</Tipo><Percentuale>2.50</Percentuale>|<Tipo>SC</Tipo><Importo>1.00</Importo>|"
               "<Tipo>SC</Tipo><Percentuale>3.00</Percentuale>",
         "106.42"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.vatInclusive ? "prices with VAT" : "prices without VAT");
        forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
        forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
        qobject_cast<QCheckBox*>(doc->control(QStringLiteral("chkIVAInc")))->setChecked(k.vatInclusive);
        for (const auto& [key, text] :
             {std::pair{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "7"},
              {"prezzo", "24,40"}, {"sc1", "10"}, {"sc3", "5"}, {"scextra", "2,5"}, {"scval", "1,22"},
              {"scInc1", "3"}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}}) {
            const int col = g->ColByName(QString::fromLatin1(key));
            ASSERT_GE(col, 0) << key;
            g->setTextMatrix(1, col, QString::fromLatin1(text));
        }

        const QStringList before = files();
        doc->button(documents::doc_detail::Conferma)->click();
        QCoreApplication::processEvents();
        const db::Recordset h = app().cnn->query(
            QStringLiteral("SELECT Numero FROM MovMagTestata WHERE TipoDoc = 'FATT' ORDER BY Numero DESC"));
        ASSERT_FALSE(h.isEmpty());
        QString warnings;
        ASSERT_TRUE(host::Host().Doc2XML(app().context().Esercizio, h.integer(QStringLiteral("Numero")), &warnings))
            << prompter_.shown.join(QLatin1Char('|')).toStdString();
        QByteArray file;
        for (const QString& name : files())
            if (!before.contains(name)) {
                QFile f(QDir(host::Host().EinvoiceWorkFolder()).filePath(name));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                file = f.readAll();
            }
        const std::string text = file.toStdString();
        EXPECT_TRUE(ShippedFatturaSchema().validate(file).isEmpty()) << text;
        EXPECT_TRUE(ArithmeticComplaints(file).isEmpty()) << text;
        // The line's discounts, without the layout's white space.
        QByteArray plain = file;
        plain.replace("\t", "").replace("\r\n", "");
        QStringList discounts;
        for (qsizetype at = plain.indexOf("<ScontoMaggiorazione>"); at >= 0;
             at = plain.indexOf("<ScontoMaggiorazione>", at + 1)) {
            const qsizetype from = at + qsizetype(qstrlen("<ScontoMaggiorazione>"));
            discounts << QString::fromLatin1(plain.mid(from, plain.indexOf("</ScontoMaggiorazione>", from) - from));
        }
        EXPECT_EQ(discounts.join(QLatin1Char('|')), QString::fromLatin1(k.discounts)) << text;
        EXPECT_TRUE(file.contains("<PrezzoTotale>" + QByteArray(k.total) + "</PrezzoTotale>")) << text;
    }
}

VELMARP_ON_BOTH_ENGINES(EinvoiceRowDiscounts);

}  // namespace
}  // namespace velmarp::test
