#pragma once
// The professional demonstration company logged in, with what its
// collections tests need: pro-forma notes written as the editor stores them
// with their due dates, collecting them with the invoice made automatically
// (through the run or from the services register's account), the invoices'
// rows and totals, and their e-invoices.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <tuple>

#include "AccountNote.h"
#include "ExchangeRules.h"
#include "ExportedEinvoice.h"
#include "support/FundBlockCheck.h"
#include "FatturaSchemaValidator.h"
#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "support/PdfText.h"
#include "support/ScriptedPopups.h"
#include "support/CutCells.h"
#include "support/EventWait.h"
#include "grid/DataGrid.h"
#include "register/frmServizi.h"
#include "billrun/frmLog.h"
#include "windows/frmScadView.h"
#include "windows/frmServiziPag.h"
#include "collect/CollectDialogRules.h"
#include "collect/CollectRun.h"
#include "calc/AmountMath.h"
#include "calc/StoredDocumentCalc.h"
#include "counters/DocumentCounters.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"
#include "editor/frmDoc.h"
#include "grid/FlexGrid.h"
#include "lookups/WithholdingCodes.h"

namespace velmarp::test {

class DemoCollections : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        loginToProfessionalDemo();
    }
    db::Connection& company() { return *host::Host().CompanyConnection(); }
    documents::DocumentContext context() {
        return documents::DocumentContext{company(), QStringLiteral("Administrator"), QStringLiteral("PC"),
                                          QStringLiteral("EUR"), 1};
    }
    long long count(const QString& sql) { return company().query(sql).value(0).toInt(); }
    QStringList instalments(long long numero) {
        QStringList out;
        company().forEachRow(QStringLiteral("SELECT s.c_TotScad, s.CodPag, r.NRata, r.Tipo, r.DataScad, r.c_Importo "
                                            "FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND "
                                            "r.Numero = s.Numero WHERE s.NumRegMag = ? ORDER BY r.NRata"),
                             {Value(numero)}, [&](const db::RowView& v) {
                                 QStringList f;
                                 for (int i = 0; i < 6; ++i) f << v.value(i).toText();
                                 out << f.join('|');
                                 return true;
                             });
        return out;
    }
    // The header of a new pro-forma note of client 000003, prices with or
    // without VAT; answers its Numero.
    long long noteHeader(bool vatInclusive) {
        const documents::DocumentContext ctx = context();
        const long long numero = documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take, 1,
                                                                             documents::CounterRegistration);
        const long long numDoc = documents::RecuperoNuovoNumeroDocumento(ctx, documents::CounterMode::Take, 1,
                                                                         QStringLiteral("PROF"), QString());
        company().execute(
            QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, DataReg, "
                           "Causale, Deposito, Stato, TipoControparte, Contropartita, CodPag, CodVal, Cambio, "
                           "flgIVAIncl) VALUES (1, ?, 'PROF', '', ?, ?, ?, 'PRO', '000', 0, 'C', '000003', 'RD', "
                           "'EUR', ?, ?)"),
            {Value(numero), Value(numDoc), Value(QDate(2026, 4, 1)), Value(QDate(2026, 4, 1)),
             Value(Decimal8::fromInt(1)), Value(vatInclusive)});
        return numero;
    }
    // The note's totals and due dates, its rows written; answers its due-date row (Scadenze.IDRec).
    long long withDueDates(long long numero) {
        Money total;
        EXPECT_EQ(documents::RecalcDocTotals(context(), 1, numero, total), 0);
        EXPECT_EQ(collections::CreaScadenze(context(), 1, 0, numero, 1), 0);
        return company()
            .query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND NumRegMag = ?"), {Value(numero)})
            .integer(QStringLiteral("IDRec"));
    }
    // A pro-forma note of client 000003 written as the editor stores it, with
    // its 4 % contribution, the expenses after it (E15) and its due dates;
    // answers its due-date row (Scadenze.IDRec).
    long long proforma(const std::vector<std::tuple<const char*, const char*, const char*, const char*>>& fees,
                       const std::vector<std::tuple<const char*, const char*, const char*>>& expenses = {}) {
        db::Connection& c = company();
        const long long numero = noteHeader(false);
        const auto row = [&](long long riga, const char* article, const char* description, const char* quantity,
                             const char* price, int kind, const char* vat) {
            const bool expense = QByteArray(vat) == "E15";
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, "
                                     "Deposito, Causale, Articolo, Descrizione, UM, Quantita, Costounitario, CodIVA, "
                                     "Aliquota, CodRit, AliqRit, TipoZaru) VALUES (1, ?, ?, 'PROF', 0, '000', 'PRO', "
                                     "?, ?, 'NR', ?, ?, ?, ?, ?, ?, ?)"),
                      {Value(numero), Value(riga), Value(article), Value(description), Value(*Decimal8::parse(quantity)),
                       Value(*Decimal8::parse(price)), Value(QString::fromLatin1(vat)),
                       Value(Decimal8::fromInt(expense ? 0 : 22)),
                       Value(kind == 0 ? QStringLiteral("R20") : QString()), Value(Decimal8::fromInt(kind == 0 ? 20 : 0)),
                       Value(kind)});
        };
        long long riga = 0;
        Decimal8 fee;
        for (const auto& [article, description, quantity, price] : fees) {
            row(++riga, article, description, quantity, price, 0, "22");
            fee += multiply<8>(*Decimal8::parse(quantity), *Decimal8::parse(price), Rounding::HalfUp);
        }
        const std::string contribution = divide<8>(fee.timesInt(4), Decimal8::fromInt(100), Rounding::HalfUp).toString();
        row(++riga, "CPA", "Contributo previdenziale C.P.A. 4%", "1", contribution.c_str(), 2, "22");
        for (const auto& [article, description, amount] : expenses) row(++riga, article, description, "1", amount, 1, "E15");
        db::Recordset rows = c.openForEdit(QStringLiteral("MovimentiMagazzino"),
                                           QStringLiteral("Esercizio = 1 AND Numero = ?"), {Value(numero)});
        documents::WithholdingCodes codes(c);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            documents::RecalcDocRiga(rows, Decimal8::fromInt(1), 2, codes);
            rows.update();
        }
        return withDueDates(numero);
    }
    // Collects `amount` of the note (the residual proposed when null), the
    // invoice made automatically; answers the invoice's header ID.
    long long collectWithInvoice(long long scadenza, const char* amount) {
        const collections::CollectSettings settings = collections::ReadCollectSettings(context(), host::Host().Context());
        collections::CollectOutcome out;
        prompter_.answers = {PromptAnswer::Ok};
        const int result = collections::CollectSelectedDocuments(
            context(), settings, QStringLiteral("000003"), {scadenza},
            [amount](const collections::CollectProposal& p) {
                collections::CollectChoices ch;
                ch.date = QDate(2026, 5, 4);
                ch.amount = amount ? *Money::parse(amount) : p.amount;
                ch.generate = true;
                ch.procedure = QStringLiteral("2");
                return std::optional(ch);
            },
            &out);
        EXPECT_EQ(result, collections::CollectConfirmed);
        EXPECT_EQ(out.invoices.size(), 1u) << prompter_.shown.join(QStringLiteral("\n")).toStdString();
        return out.invoices.empty() ? 0 : out.invoices[0].id;
    }
    // The services register's account of a client, opened by its key.
    services::frmServizi* openAccount(const QString& client = QStringLiteral("000002")) {
        if (!dispatcher().RunCommand(QStringLiteral("zaru\\servizi\\1\\") + client)) return nullptr;
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<services::frmServizi*>(sub->widget())) return form;
        return nullptr;
    }
    // Collects the partly paid note of the account with an invoice made, from the grid's menu.
    void collectTheNote(services::frmServizi& f) {
        ASSERT_TRUE(MakeNoteCurrent(f));
        const std::vector<QString> keys = f.GridPopupKeys(1);
        EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("incasso")), keys.end());
        EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("contab\\scadview\\C\\000002")), keys.end());
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(true);
            dialog->findChild<QCheckBox*>(QStringLiteral("chkcont"))->setChecked(true);
            dialog->setText(QStringLiteral("txt(2)"), QStringLiteral("INC"));
            dialog->Confirm();
        });
        prompter_.answers = {PromptAnswer::Ok};
        f.RunGridPopupKey(1, QStringLiteral("incasso"));
    }
    // Collects `amount` of the account's notes of due-date rows `notes`,
    // selected together, from the grid's menu (the residual proposed when
    // `amount` is empty), with "Genera automaticamente la fattura" and
    // "Raggruppa i documenti in un'unica fattura" ticked as asked; answers the
    // IDs of the invoices made, in the order they were made. `answers`: to
    // the questions and messages on the way.
    std::vector<long long> collectNotes(services::frmServizi& f, const std::vector<long long>& notes,
                                        const QString& amount, bool invoice = true, bool grouped = false,
                                        const std::deque<PromptAnswer>& answers = {PromptAnswer::Ok}) {
        DataGrid& grid = f.accountGrid();
        std::vector<int> rows;
        for (long long note : notes) {
            if (!MakeNoteCurrent(f, note)) return {};
            rows.push_back(grid.currentRowIndex());
        }
        grid.selectionModel()->clearSelection();
        for (int row : rows)
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const long long before = lastInvoice();
        QTimer::singleShot(0, [amount, invoice, grouped] {
            auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(invoice);
            dialog->findChild<QCheckBox*>(QStringLiteral("chkGrp"))->setChecked(grouped);
            if (!amount.isEmpty()) dialog->setText(QStringLiteral("txt(1)"), amount);
            // A refused collection keeps the dialog open with what was typed: left by Esci.
            if (!dialog->Confirm()) dialog->reject();
        });
        prompter_.answers = answers;
        f.RunGridPopupKey(1, QStringLiteral("incasso"));
        return invoicesAfter(before);
    }
    // The latest invoice's ID, 0 when there is none.
    long long lastInvoice() { return count("SELECT COALESCE(MAX(ID), 0) FROM MovMagTestata WHERE TipoDoc = 'FATT'"); }
    // The IDs of the invoices made after invoice `before`, in the order they were made.
    std::vector<long long> invoicesAfter(long long before) {
        std::vector<long long> made;
        company().forEachRow(QStringLiteral("SELECT ID FROM MovMagTestata WHERE TipoDoc = 'FATT' AND ID > ? ORDER BY ID"),
                             {Value(before)}, [&](const db::RowView& v) {
                                 made.push_back(v.value(0).toInt());
                                 return true;
                             });
        return made;
    }
    // Collects `amount` of the account's note of due-date row `scadenza` with
    // its invoice; answers the ID of the invoice made, 0 when none.
    long long collectFromAccount(services::frmServizi& f, long long scadenza, const QString& amount) {
        const std::vector<long long> made = collectNotes(f, {scadenza}, amount);
        return made.size() == 1 ? made.front() : 0;
    }
    // The rows of an invoice: article, description and taxable, "|" between.
    std::vector<std::string> invoiceRows(long long invoice) {
        std::vector<std::string> rows;
        company().forEachRow(QStringLiteral("SELECT r.Articolo, r.Descrizione, r.c_TotImp FROM MovimentiMagazzino r "
                                            "JOIN MovMagTestata h ON h.Esercizio = r.Esercizio AND h.Numero = r.Numero "
                                            "WHERE h.ID = ? AND (r.Articolo <> '' OR r.c_TotImp <> 0) ORDER BY r.NumRiga"),
                             {Value(invoice)}, [&](const db::RowView& v) {
                                 rows.push_back(QStringLiteral("%1|%2|%3")
                                                    .arg(v.value(0).toText(), v.value(1).toText(),
                                                         db::MoneyOf(v.value(2)).toItalian(2, false))
                                                    .toStdString());
                                 return true;
                             });
        return rows;
    }
    // A pro-forma note of client 000003 of fees at 22 % of the amounts given.
    // Its prices include VAT unless asked otherwise: then each row's taxable
    // is taken out of its amount to four places, as the editor stores it.
    // Answers its due-date row.
    long long feeNote(const std::vector<const char*>& amounts, bool vatInclusive = true) {
        db::Connection& c = company();
        const long long numero = noteHeader(vatInclusive);
        const Decimal8 rate = Decimal8::fromInt(22);
        long long riga = 0;
        for (const char* amount : amounts) {
            const Decimal8 price = *Decimal8::parse(amount);
            const Money taxable =
                vatInclusive ? documents::TaxablePartOf(*Money::parse(amount), rate, Money::places,
                                                        documents::AmountRounding::HalfUp)
                             : *Money::parse(amount);
            const Money tax = vatInclusive ? *Money::parse(amount) - taxable
                                           : documents::PercentOf(taxable, rate, Money::places,
                                                                  documents::AmountRounding::HalfUp);
            const Money gross = taxable + tax;
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, "
                                     "Deposito, Causale, Articolo, Descrizione, UM, Quantita, Costounitario, PrzNetto, "
                                     "c_Prz, CodIVA, Aliquota, TipoZaru, TotImp, TotIVA, TotRiga, c_TotImp, c_TotIva, "
                                     "c_TotRiga) VALUES (1, ?, ?, 'PROF', 0, '000', 'PRO', 'CONS', "
                                     "'Consulenza fiscale', 'NR', ?, ?, ?, ?, '22', ?, 0, ?, ?, ?, ?, ?, ?)"),
                      {Value(numero), Value(++riga), Value(Decimal8::fromInt(1)), Value(price), Value(price),
                       Value(price), Value(rate), Value(taxable), Value(tax), Value(gross), Value(taxable), Value(tax),
                       Value(gross)});
        }
        return withDueDates(numero);
    }
    // The e-invoice of an invoice as "doc\doc2XML" writes it.
    QByteArray exported(long long invoice) {
        const db::Recordset h = company().query(
            QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE ID = ?"), {Value(invoice)});
        const qsizetype shown = prompter_.shown.size();
        QString warnings;
        const QByteArray file = ExportedEinvoice(int(h.integer(QStringLiteral("Esercizio"))),
                                                 h.integer(QStringLiteral("Numero")), &warnings);
        EXPECT_FALSE(file.isEmpty()) << prompter_.since(shown).join('|').toStdString() << warnings.toStdString();
        return file;
    }
    // Whether the fund block of `file`, the e-invoice of `invoice`, holds to the invoice's rows.
    testing::AssertionResult fundBlocksHold(long long invoice, const QByteArray& file) {
        const db::Recordset h =
            company().query(QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE ID = ?"), {Value(invoice)});
        return FundBlocksHoldToTheirRows(file, company(), int(h.integer("Esercizio")), h.integer("Numero"));
    }
    // The document of header `id` opened in the editor by its key; null when it does not open.
    documents::frmDoc* openDocument(long long id) {
        const db::Recordset h = company().query(
            QStringLiteral("SELECT TipoDoc, SerieDoc, NumDoc FROM MovMagTestata WHERE ID = ?"), {Value(id)});
        const QString key = QStringLiteral("documenti\\%1\\%2\\%3\\%4")
                                .arg(h.text("TipoDoc"))
                                .arg(app().context().AnnoEsercizio)
                                .arg(h.text("SerieDoc"))
                                .arg(h.integer("NumDoc"));
        if (!dispatcher().RunCommand(key)) return nullptr;
        QCoreApplication::processEvents();
        documents::frmDoc* found = nullptr;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) found = doc;
        return found && !found->isNewDocument() ? found : nullptr;
    }
    // The document of header `id` opened in the editor and printed with its
    // type's first layout to a PDF file: the file's text, on one line.
    QString printed(long long id) {
        documents::frmDoc* doc = openDocument(id);
        if (!doc) return {};
        const QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("documento.pdf"));
        {
            ScriptedPopups popups;
            popups.choose(QStringLiteral("001"));
            const auto runner = AnswerPdf(pdf);
            // The print saves a document open to changes first: going on for the client the demonstration blocks.
            prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
            doc->button(4)->click();
        }
        leaveDocument(*doc);
        return PdfText(pdf).simplified();
    }
    // Types `cells` (column key, text) into grid row `row` of the editor.
    static void typeInto(documents::frmDoc& doc, int row, const std::vector<std::pair<const char*, const char*>>& cells) {
        FlexGrid* g = doc.grid();
        for (const auto& [key, text] : cells)
            g->setTextMatrix(row, g->ColByName(QString::fromLatin1(key)), QString::fromUtf8(text));
    }
    // Conferma, going on for the client the demonstration blocks and the
    // contribution recomputed where it is asked; answers what was shown.
    QStringList confirmDocument(documents::frmDoc& doc) {
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        doc.button(0)->click();
        QCoreApplication::processEvents();
        return prompter_.since(before);
    }
    // The editor closed, leaving what was not saved.
    void leaveDocument(documents::frmDoc& doc) {
        prompter_.answers = {PromptAnswer::Yes};
        doc.parentWidget()->close();
        QCoreApplication::processEvents();
        prompter_.answers.clear();
    }
    // The state of the note of due-date row `scadenza`.
    long long noteState(long long scadenza) {
        return company()
            .query(QStringLiteral("SELECT h.Stato FROM MovMagTestata h JOIN Scadenze s ON s.Esercizio = h.Esercizio "
                                  "AND s.NumRegMag = h.Numero WHERE s.IDRec = ?"),
                   {Value(scadenza)})
            .integer("Stato");
    }
    // An invoice's taxable, VAT, withholding and what it asks the client.
    std::string invoiceTotals(long long invoice) {
        const db::Recordset h = company().query(
            QStringLiteral("SELECT c_Imponibile, c_Imposta, c_TotRit, c_Totale FROM MovMagTestata WHERE ID = ?"),
            {Value(invoice)});
        return QStringLiteral("%1 + %2 - %3 = %4")
            .arg(h.money("c_Imponibile").toItalian(2, false), h.money("c_Imposta").toItalian(2, false),
                 h.money("c_TotRit").toItalian(2, false),
                 (h.money("c_Totale") - h.money("c_TotRit")).toItalian(2, false))
            .toStdString();
    }
};

}  // namespace velmarp::test
