// The contribution row of a fee note and its e-invoice, on the demonstration
// company through the editor opened by "documenti\NOTA": the file carries the
// company's fund type, a company without one has its export refused before
// any number is taken, by "doc\doc2XML" and by "Genera XML..." alike, and a
// contribution the user keeps at "Genera XML..." stays as typed. A relative
// folder typed at "Genera XML..." is the company's, as the export takes it.

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>

#include "ExchangeRules.h"
#include "ExportedEinvoice.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "fatturapa/EinvoiceExportRun.h"
#include "fatturapa/frmDocFTEL.h"
#include "forms/ControlValue.h"
#include "grid/FlexGrid.h"
#include "support/UserInput.h"

namespace velmarp::test {
namespace {

// The folders and files handed to the desktop.
class DesktopOpenings : public QObject {
    Q_OBJECT
public:
    DesktopOpenings() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopOpenings() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// The process works in a folder of its own while it lives.
class WorkingFolder {
public:
    WorkingFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

using Cells = std::vector<std::pair<const char*, const char*>>;

class EinvoiceContribution : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* d = qobject_cast<documents::frmDoc*>(sub->widget())) doc_ = d;
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<documents::frmDocFTEL*>(w)) dialog->close();
        ProgramSession::TearDown();
    }
    db::Connection& company() { return *app().cnn; }
    int year() { return app().context().Esercizio; }
    void type(int row, const Cells& cells) {
        FlexGrid* g = doc_->grid();
        for (const auto& [key, text] : cells)
            g->setTextMatrix(row, g->ColByName(QString::fromLatin1(key)), QString::fromUtf8(text));
    }
    int col(const char* key) { return doc_->grid()->ColByName(QString::fromLatin1(key)); }
    QString cell(int row, const char* key) { return doc_->grid()->TextMatrix(row, col(key)); }
    // Two consultations (160,00) and the contribution at `contribution` (its
    // 4 % is 6,40), on client 000002.
    void typeNote(const char* contribution) {
        forms::SetControlText(doc_->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
        forms::SetControlText(doc_->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
        type(1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "2"}, {"prezzo", "80,00"},
                 {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
        type(2, {{"articolo", "CPA"}, {"descrizione", "Contributo previdenziale C.P.A. 4%"}, {"Qta", "1"},
                 {"prezzo", contribution}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "2"}});
    }
    // The stored document of registration `numero`, brought into the editor by its number.
    void showStored(long long numero) {
        forms::SetControlText(doc_->control(QStringLiteral("txt(4)")),
                              company()
                                  .query(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE Esercizio = ? AND "
                                                        "Numero = ?"),
                                         {Value(year()), Value(numero)})
                                  .text(QStringLiteral("NumDoc")));
        doc_->ShowData();
    }
    // The note typed and saved with "Conferma" (the contribution recomputed); its Numero.
    long long storedNote() {
        typeNote("");
        const long long numDoc = Value(doc_->text(QStringLiteral("txt(4)"))).toInt();
        prompter_.answers = {PromptAnswer::Yes};
        doc_->button(documents::doc_detail::Conferma)->click();
        QCoreApplication::processEvents();
        prompter_.answers.clear();
        return numeroOf(numDoc);
    }
    long long numeroOf(long long numDoc) {
        const db::Recordset h = company().query(
            QStringLiteral("SELECT Numero FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND NumDoc = ? AND Esercizio = ?"),
            {Value(numDoc), Value(year())});
        return h.isEmpty() ? 0 : h.integer(QStringLiteral("Numero"));
    }
    QStringList files() const {
        return QDir(host::Host().EinvoiceWorkFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    }
    long long counter() {
        const db::Recordset rs = company().query(
            QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'"));
        return rs.isEmpty() ? -1 : rs.integer(QStringLiteral("CTUltimoNumero"));
    }
    documents::frmDocFTEL* exportDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<documents::frmDocFTEL*>(w); dialog && dialog->isVisible()) return dialog;
        return nullptr;
    }

    documents::frmDoc* doc_ = nullptr;
};

TEST_P(EinvoiceContribution, TheDemonstrationCompanyWritesItsFundTypeAndTheFileAddsUp) {
    EXPECT_EQ(company().query(QStringLiteral("SELECT TipoCassa FROM Ditta")).text(QStringLiteral("TipoCassa")),
              QStringLiteral("TC02"));
    const long long numero = storedNote();
    ASSERT_GT(numero, 0);
    QString warnings;
    ASSERT_TRUE(host::Host().Doc2XML(year(), numero, &warnings)) << prompter_.shown.join('|').toStdString();
    ASSERT_EQ(files().size(), 1);
    QFile f(QDir(host::Host().EinvoiceWorkFolder()).filePath(files().first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_TRUE(file.contains("<TipoCassa>TC02</TipoCassa>")) << file.toStdString();
    EXPECT_TRUE(file.contains("<ImportoContributoCassa>6.40</ImportoContributoCassa>")) << file.toStdString();
    EXPECT_TRUE(file.contains("<ImponibileImporto>166.40</ImponibileImporto>")) << file.toStdString();
    EXPECT_TRUE(ArithmeticComplaints(file).isEmpty());
}

// Without a fund type the file would leave the contribution out while the
// VAT summary counts it: refused, saying what to set and where, no number taken.
TEST_P(EinvoiceContribution, WithoutAFundTypeBothExportsRefuseBeforeTakingANumber) {
    company().execute(QStringLiteral("UPDATE Ditta SET TipoCassa = NULL"));
    const long long numero = storedNote();
    ASSERT_GT(numero, 0);
    const long long counterBefore = counter();

    qsizetype before = prompter_.shown.size();
    QString warnings;
    EXPECT_FALSE(host::Host().Doc2XML(year(), numero, &warnings));
    QString shown = prompter_.since(before).join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("Tipologia Cassa previdenziale di appartenenza non specificata")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\"Tipo Cassa\" in anagrafica Azienda"))) << shown.toStdString();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(counter(), counterBefore);

    // "Genera XML..." on the stored note, then "Genera" in its dialog.
    showStored(numero);
    ASSERT_FALSE(doc_->isNewDocument());
    doc_->button(documents::doc_detail::GeneraXml)->click();
    QCoreApplication::processEvents();
    documents::frmDocFTEL* dialog = exportDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->folderField()->setText(QDir(host::Host().EinvoiceWorkFolder()).absolutePath());
    dialog->openAtEnd()->setChecked(false);
    before = prompter_.shown.size();
    dialog->button(0)->click();
    QCoreApplication::processEvents();
    shown = prompter_.since(before).join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("Tipologia Cassa previdenziale di appartenenza non specificata")))
        << shown.toStdString();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(counter(), counterBefore);
}

// At "Genera XML..." the user keeps the contribution typed (10,00 where 4 %
// gives 6,40): a click in the rows neither recomputes it nor marks the note
// changed; changing the fees it is computed on does.
TEST_P(EinvoiceContribution, AContributionKeptAtGeneraXmlStaysUntilItsFeesChange) {
    typeNote("10,00");
    const long long numDoc = Value(doc_->text(QStringLiteral("txt(4)"))).toInt();
    prompter_.answers = {PromptAnswer::No};
    doc_->button(documents::doc_detail::Conferma)->click();
    QCoreApplication::processEvents();
    ASSERT_GT(numeroOf(numDoc), 0) << prompter_.shown.join('|').toStdString();
    forms::SetControlText(doc_->control(QStringLiteral("txt(4)")), QString::number(numDoc));
    doc_->ShowData();
    ASSERT_FALSE(doc_->isNewDocument());
    ASSERT_EQ(cell(2, "prezzo"), QStringLiteral("10,00"));

    const qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::No};
    doc_->button(documents::doc_detail::GeneraXml)->click();
    QCoreApplication::processEvents();
    prompter_.answers.clear();
    const QStringList shown = prompter_.since(before);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(QStringLiteral("EUR 6,40"))) << shown.join('|').toStdString();
    ASSERT_NE(exportDialog(), nullptr) << shown.join('|').toStdString();
    exportDialog()->close();
    EXPECT_FALSE(doc_->isModified());

    // From the fees' quantity to another row and back: nothing changes.
    QTableWidget* table = doc_->grid()->innerGrid();
    const auto at = [&](int row, const char* key) {
        return table->model()->index(row - doc_->grid()->FixedRows(), col(key));
    };
    doc_->grid()->MoveTo(1, col("Qta"));
    ClickCell(table, at(2, "descrizione"));
    ClickCell(table, at(1, "Qta"));
    ClickCell(table, at(1, "descrizione"));
    EXPECT_EQ(cell(2, "prezzo"), QStringLiteral("10,00"));
    EXPECT_FALSE(doc_->isModified()) << "a click changes nothing";

    // Three consultations: the contribution follows them (4 % of 240,00).
    doc_->grid()->MoveTo(1, col("Qta"));
    doc_->grid()->setTextMatrix(1, col("Qta"), QStringLiteral("3"));
    doc_->grid()->editor()->setText(QStringLiteral("3"));
    ClickCell(table, at(1, "descrizione"));
    EXPECT_EQ(cell(1, "imponibile"), QStringLiteral("240,00"));
    EXPECT_EQ(cell(2, "prezzo"), QStringLiteral("9,60"));
    EXPECT_TRUE(doc_->isModified());
}

// A consultation of 100,00, the contribution, then a tax return of 400,00:
// the contribution covers the fee above it only, and the file states that
// base, so that its rate of its base gives the contribution it writes.
TEST_P(EinvoiceContribution, TheFundsBaseIsTheFeesTheContributionWasWorkedOutOn) {
    forms::SetControlText(doc_->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc_->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
    type(1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "1"}, {"prezzo", "100,00"},
             {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
    type(2, {{"articolo", "CPA"}, {"descrizione", "Contributo previdenziale C.P.A. 4%"}, {"Qta", "1"},
             {"prezzo", ""}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "2"}});
    type(3, {{"articolo", "DICH"}, {"descrizione", "Dichiarazione dei redditi"}, {"UM", "NR"}, {"Qta", "1"},
             {"prezzo", "400,00"}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
    const long long numDoc = Value(doc_->text(QStringLiteral("txt(4)"))).toInt();
    prompter_.answers = {PromptAnswer::Yes};
    doc_->button(documents::doc_detail::Conferma)->click();
    QCoreApplication::processEvents();
    prompter_.answers.clear();
    const long long numero = numeroOf(numDoc);
    ASSERT_GT(numero, 0) << prompter_.shown.join('|').toStdString();

    // The contribution and its base, worked out again from the stored rows.
    Money feesAbove, contribution;
    bool below = false;
    company().forEachRow(QStringLiteral("SELECT TipoZaru, TotImp FROM MovimentiMagazzino WHERE Esercizio = ? AND "
                                        "Numero = ? ORDER BY NumRiga"),
                         {Value(year()), Value(numero)}, [&](const db::RowView& r) {
                             if (r.value(0).toInt() == 2) {
                                 contribution = r.value(1).toMoney();
                                 below = true;
                             } else if (!below && r.value(0).toInt() == 0) {
                                 feesAbove += r.value(1).toMoney();
                             }
                             return true;
                         });
    ASSERT_EQ(feesAbove, Money::fromInt(100));
    ASSERT_EQ(contribution, Money::fromInt(4));

    QString warnings;
    const QByteArray file = ExportedEinvoice(year(), numero, &warnings);
    ASSERT_FALSE(file.isEmpty()) << prompter_.shown.join('|').toStdString();
    const auto element = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QString::fromLatin1(name)));
        return re.match(QString::fromUtf8(file)).captured(1);
    };
    EXPECT_EQ(element("ImponibileCassa"), QStringLiteral("100.00")) << file.toStdString();
    EXPECT_EQ(element("ImportoContributoCassa"), QStringLiteral("4.00"));
    // Its rate of its base, in cents, is the contribution.
    const double cents = element("ImponibileCassa").toDouble() * element("AlCassa").toDouble();
    EXPECT_EQ(std::llround(cents), contribution.units() / 100) << file.toStdString();
    EXPECT_TRUE(ArithmeticComplaints(file).isEmpty());
}

// "rel" typed at "Genera XML...": the export writes under the company's own
// folder, so the window looks there too. Found only under the process's
// working folder it is refused, nothing stored or written; once it exists
// under the company's folder the file is written there, the folder is kept as
// typed (relative, following the company) and "Apri cartella" opens it.
TEST_P(EinvoiceContribution, ARelativeFolderTypedForTheExportIsTheCompanysOwn) {
    const long long numero = storedNote();
    ASSERT_GT(numero, 0);
    showStored(numero);
    ASSERT_FALSE(doc_->isNewDocument());
    const WorkingFolder working;
    ASSERT_TRUE(QDir(working.path()).mkpath(QStringLiteral("rel")));
    // The company's folder: where the export put the relative work folder the company stores.
    const QString stored = documents::ReadEinvoiceOutputFolder(company());
    ASSERT_TRUE(QDir::isRelativePath(stored)) << stored.toStdString();
    const QString work = QDir(host::Host().EinvoiceWorkFolder()).absolutePath();
    const QString storedPath = QLatin1Char('/') + QDir::cleanPath(stored);
    ASSERT_TRUE(work.endsWith(storedPath)) << work.toStdString();
    const QDir underCompany(QDir(work.chopped(storedPath.size())).filePath(QStringLiteral("rel")));
    ASSERT_NE(underCompany.absolutePath(), QDir(working.path()).absoluteFilePath(QStringLiteral("rel")));
    const auto xmlIn = [](const QDir& dir) { return dir.entryList({QStringLiteral("*.xml")}, QDir::Files); };

    DesktopOpenings desktop;
    for (bool existsUnderCompany : {false, true}) {
        SCOPED_TRACE(existsUnderCompany ? "under the company's folder" : "under the working folder only");
        if (existsUnderCompany) ASSERT_TRUE(underCompany.mkpath(QStringLiteral(".")));
        doc_->button(documents::doc_detail::GeneraXml)->click();
        QCoreApplication::processEvents();
        documents::frmDocFTEL* dialog = exportDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->folderField()->setText(QStringLiteral("rel"));
        dialog->openAtEnd()->setChecked(true);
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
        dialog->button(0)->click();
        QCoreApplication::processEvents();
        prompter_.answers.clear();
        const QStringList shown = prompter_.since(before);
        EXPECT_TRUE(xmlIn(QDir(working.path()).filePath(QStringLiteral("rel"))).isEmpty());
        if (!existsUnderCompany) {
            EXPECT_EQ(shown, QStringList{QStringLiteral("La cartella selezionata non è valida o non è accessibile!")});
            EXPECT_EQ(documents::ReadEinvoiceOutputFolder(company()), stored);
            EXPECT_FALSE(underCompany.exists()) << "nothing is made under the company's folder";
            EXPECT_TRUE(desktop.opened.isEmpty());
        } else {
            EXPECT_EQ(xmlIn(underCompany).size(), 1) << shown.join('|').toStdString();
            EXPECT_EQ(documents::ReadEinvoiceOutputFolder(company()), QStringLiteral("rel"));
            ASSERT_EQ(desktop.opened.size(), 1);
            EXPECT_EQ(QDir(desktop.opened.first()).absolutePath(), underCompany.absolutePath());
        }
        exportDialog()->close();
        QCoreApplication::processEvents();
    }
}

VELMARP_ON_BOTH_ENGINES(EinvoiceContribution);

}  // namespace
}  // namespace velmarp::test

#include "EinvoiceContributionTest.moc"
