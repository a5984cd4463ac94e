// Documents whose prices include VAT, written in the editor opened by its
// "documenti\<type>" key on the demonstration company: the contribution row
// and the services imported take gross prices, so that their taxable is the
// net amount; and the e-invoice of such a document carries net unit prices
// whose lines add up as the exchange system checks.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "ExchangeRules.h"
#include "FatturaSchemaValidator.h"
#include "ProgramHost.h"
#include "ExportedEinvoice.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "grid/FlexGrid.h"
#include "register/frmServizi.h"

namespace velmarp::test {
namespace {

using Cells = std::vector<std::pair<const char*, const char*>>;

class VatInclusiveDocuments : public ProgramSession {
protected:
    documents::frmDoc* open(const char* type) {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\") + QString::fromLatin1(type)));
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) return doc;
        return nullptr;
    }
    // The client and payment of a new document, its prices VAT included.
    void startVatInclusive(documents::frmDoc* doc) {
        forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
        forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
        qobject_cast<QCheckBox*>(doc->control(QStringLiteral("chkIVAInc")))->setChecked(true);
    }
    void type(documents::frmDoc* doc, int row, const Cells& cells) {
        FlexGrid* g = doc->grid();
        for (const auto& [key, text] : cells)
            g->setTextMatrix(row, g->ColByName(QString::fromLatin1(key)), QString::fromUtf8(text));
    }
    QString cell(documents::frmDoc* doc, int row, const char* key) {
        FlexGrid* g = doc->grid();
        return g->TextMatrix(row, g->ColByName(QString::fromLatin1(key)));
    }
    // The cell the user stands on, before the rows are typed around it.
    void standOn(documents::frmDoc* doc, int row) {
        doc->grid()->MoveTo(row, doc->grid()->ColByName(QStringLiteral("descrizione")));
    }
    // F5 on the current row, as the user presses it in the grid.
    void pressF5(documents::frmDoc* doc) {
        FlexGrid* g = doc->grid();
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(g->editor(), &f5);
    }
    // Conferma, the stored document's Numero (0 when nothing was stored).
    long long confirm(documents::frmDoc* doc, const char* type) {
        const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
        const qsizetype before = prompter_.shown.size();
        doc->button(0)->click();
        QCoreApplication::processEvents();
        const db::Recordset h = app().cnn->query(
            QStringLiteral("SELECT Numero FROM MovMagTestata WHERE TipoDoc = ? AND NumDoc = ? AND Esercizio = ?"),
            {Value(QString::fromLatin1(type)), Value(numDoc), Value(app().context().Esercizio)});
        EXPECT_FALSE(h.isEmpty()) << prompter_.since(before).join(QLatin1Char('|')).toStdString();
        return h.isEmpty() ? 0 : h.integer(QStringLiteral("Numero"));
    }
    // The one billable service of client 000002, `qta` × `price` net at 22 %,
    // imported into the document through its services picker.
    void importService(documents::frmDoc* doc, const char* qta, const char* price) {
        db::Connection& c = *app().cnn;
        c.execute(QStringLiteral("UPDATE Servizi SET Stato = 10 WHERE Tipo = 'C' AND Codice = '000002'"));
        c.execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, "
                                 "Aliquota, Stato, Sospeso, TipoZaru) VALUES ('C', '000002', ?, 'CONS', "
                                 "'Consulenza di aprile', 'NR', ?, ?, '22', ?, 0, ?, 0)"),
                  {Value(QDate(2026, 4, 20)), Value(*Decimal8::parse(qta)), Value(*Decimal8::parse(price)),
                   Value(*Decimal8::parse("22")), Value(false)});
        QTimer::singleShot(0, [&] {
            for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
                if (auto* picker = qobject_cast<services::frmServizi*>(sub->widget()); picker && picker->mode() == 1)
                    picker->button(QStringLiteral("cmd(5)"))->click();
        });
        doc->ExecAzione(QStringLiteral("doc\\impservizi"));
    }
    // The e-invoice of the stored document, as "doc\doc2XML" writes it.
    QByteArray exported(long long numero) {
        const qsizetype shown = prompter_.shown.size();
        QString warnings;
        const QByteArray file = ExportedEinvoice(app().context().Esercizio, numero, &warnings);
        EXPECT_FALSE(file.isEmpty()) << prompter_.since(shown).join(QLatin1Char('|')).toStdString();
        return file;
    }
};

// Each case a document of its own: the line's net unit price and total, and
// the VAT summary as the document stores it.
TEST_P(VatInclusiveDocuments, TheEinvoiceLinesCarryNetPricesThatAddUpToTheSummary) {
    login();
    documents::frmDoc* doc = open("fatt");
    ASSERT_NE(doc, nullptr);
    struct Case {
        const char* qta;
        const char* price;
        const char* discount;
        const char* unit;
        const char* total;
        const char* tax;
    };
    const Case cases[] = {
        {"1", "122,00", "", "100.00", "100.00", "22.00"},
        {"3", "10,00", "", "8.19672131", "24.59", "5.41"},
        {"1", "122,00", "10", "100.00", "90.00", "19.80"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.qta) + " x " + k.price + " sconto " + k.discount);
        startVatInclusive(doc);
        type(doc, 1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", k.qta},
                      {"prezzo", k.price}, {"sc1", k.discount}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
        const long long numero = confirm(doc, "FATT");
        ASSERT_GT(numero, 0);
        const QByteArray file = exported(numero);
        ASSERT_FALSE(file.isEmpty());
        const std::string text = file.toStdString();
        EXPECT_TRUE(ShippedFatturaSchema().validate(file).isEmpty()) << text;
        EXPECT_TRUE(ArithmeticComplaints(file).isEmpty()) << text;
        EXPECT_TRUE(file.contains("<PrezzoUnitario>" + QByteArray(k.unit) + "</PrezzoUnitario>")) << text;
        EXPECT_TRUE(file.contains("<PrezzoTotale>" + QByteArray(k.total) + "</PrezzoTotale>")) << text;
        EXPECT_TRUE(file.contains("<ImponibileImporto>" + QByteArray(k.total) + "</ImponibileImporto>")) << text;
        EXPECT_TRUE(file.contains("<Imposta>" + QByteArray(k.tax) + "</Imposta>")) << text;
        EXPECT_EQ(file.contains("<Percentuale>10.00</Percentuale>"), *k.discount != '\0') << text;
    }
}

// A fee of 122,00 VAT included: its taxable is 100,00, the 4 % contribution
// 4,00, which the row takes as 4,88 VAT included (4,00 + 0,88).
TEST_P(VatInclusiveDocuments, F5WritesTheContributionVatIncludedAndTheSaveAgrees) {
    login();
    documents::frmDoc* doc = open("nota");
    ASSERT_NE(doc, nullptr);
    startVatInclusive(doc);
    standOn(doc, 2);
    type(doc, 1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "1"},
                  {"prezzo", "122,00"}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
    type(doc, 2, {{"articolo", "CPA"}, {"descrizione", "Contributo previdenziale C.P.A. 4%"}, {"codiva", "22"},
                  {"%iva", "22"}, {"TipoZaru", "2"}});
    pressF5(doc);
    EXPECT_EQ(cell(doc, 2, "prezzo"), QStringLiteral("4,88"));
    EXPECT_EQ(cell(doc, 2, "imponibile"), QStringLiteral("4,00"));
    EXPECT_EQ(cell(doc, 2, "imposta"), QStringLiteral("0,88"));
    EXPECT_EQ(cell(doc, 2, "totale"), QStringLiteral("4,88"));

    // The save finds the contribution as computed: no question, 104,00 + 22,88.
    const qsizetype before = prompter_.shown.size();
    const long long numero = confirm(doc, "NOTA");
    ASSERT_GT(numero, 0);
    for (const QString& shown : prompter_.since(before))
        EXPECT_FALSE(shown.contains(QStringLiteral("contributo previdenziale"))) << shown.toStdString();
    const db::Recordset h = app().cnn->query(
        QStringLiteral("SELECT Imponibile, Imposta, Totale FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
        {Value(app().context().Esercizio), Value(numero)});
    EXPECT_EQ(h.money(QStringLiteral("Imponibile")), *Money::parse("104"));
    EXPECT_EQ(h.money(QStringLiteral("Imposta")), *Money::parse("22.88"));
    EXPECT_EQ(h.money(QStringLiteral("Totale")), *Money::parse("126.88"));

    // Its e-invoice: the fund's 4,00 on the fee's 100,00, the summary 104,00.
    const QByteArray file = exported(numero);
    EXPECT_TRUE(file.contains("<ImportoContributoCassa>4.00</ImportoContributoCassa>")) << file.toStdString();
    EXPECT_TRUE(file.contains("<ImponibileCassa>100.00</ImponibileCassa>")) << file.toStdString();
    EXPECT_TRUE(file.contains("<ImponibileImporto>104.00</ImponibileImporto>")) << file.toStdString();
}

// A service of 100,00 net at 22 % imported into a VAT-inclusive note: the row's
// price is 122,00, its taxable 100,00; the contribution after it 4,88 (4,00).
TEST_P(VatInclusiveDocuments, ImportedServicesTakeTheirPriceWithVat) {
    login();
    documents::frmDoc* doc = open("nota");
    ASSERT_NE(doc, nullptr);
    startVatInclusive(doc);
    importService(doc, "1", "100");
    ASSERT_EQ(cell(doc, 1, "articolo"), QStringLiteral("CONS"));
    EXPECT_EQ(cell(doc, 1, "prezzo"), QStringLiteral("122,00"));
    EXPECT_EQ(cell(doc, 1, "imponibile"), QStringLiteral("100,00"));
    EXPECT_EQ(cell(doc, 1, "imposta"), QStringLiteral("22,00"));
    ASSERT_EQ(cell(doc, 2, "articolo"), QStringLiteral("CPA"));
    EXPECT_EQ(cell(doc, 2, "prezzo"), QStringLiteral("4,88"));
    EXPECT_EQ(cell(doc, 2, "imponibile"), QStringLiteral("4,00"));
    EXPECT_EQ(doc->totalValue(1)->text(), QStringLiteral("104,00"));
    EXPECT_EQ(doc->totalValue(3)->text(), QStringLiteral("126,88"));
}

// A service imported into a VAT-inclusive note keeps the register's amount as
// the row's taxable whatever its quantity: 3 × 8,20 at 22 % is 24,60, its
// price 10,004 with VAT (a price cut to 10,00 would leave 24,59), and the
// note saved keeps it.
TEST_P(VatInclusiveDocuments, ImportedServicesKeepTheRegistersAmountWhateverTheQuantity) {
    login();
    const struct {
        const char* qta;
        const char* price;
        const char* cell;
        const char* taxable;
    } cases[] = {
        {"3", "8.20", "10,004", "24,60"},
        {"7", "1.13", "1,3786", "7,91"},
        {"1", "100", "122,00", "100,00"},
    };
    documents::frmDoc* doc = open("nota");
    ASSERT_NE(doc, nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.qta) + " x " + k.price);
        startVatInclusive(doc);
        importService(doc, k.qta, k.price);
        ASSERT_EQ(cell(doc, 1, "articolo"), QStringLiteral("CONS"));
        EXPECT_EQ(cell(doc, 1, "prezzo").toStdString(), k.cell);
        EXPECT_EQ(cell(doc, 1, "imponibile").toStdString(), k.taxable);
        const long long numero = confirm(doc, "NOTA");
        ASSERT_GT(numero, 0);
        const db::Recordset row = app().cnn->query(
            QStringLiteral("SELECT TotImp FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? AND NumRiga = 1"),
            {Value(app().context().Esercizio), Value(numero)});
        EXPECT_EQ(row.money(QStringLiteral("TotImp")).toItalian(2, false).toStdString(), k.taxable);
    }
}

VELMARP_ON_BOTH_ENGINES(VatInclusiveDocuments);

}  // namespace
}  // namespace velmarp::test
