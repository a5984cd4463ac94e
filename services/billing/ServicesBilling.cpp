/*
 * Turns the selected services into documents, each with a header and numbered rows, inside one
 * transaction. BillServices checks the generation date and reads the procedure before opening the
 * transaction, then hands the selection to a Run. Run walks the services in the order given and
 * keeps at most one document open, with numero_ as its marker: a change of party finishes the open
 * document and starts the next. Failures travel as RunStopped or AppError up to BillServices,
 * which turns them into a result code and empties the result buffer. GenerazioneDocumentiDaServizi
 * wraps all this in the report to the user.
 */
#include "billing/ServicesBilling.h"

#include <algorithm>
#include <map>

#include "billing/BillingParty.h"
#include "billing/GenerationDateCheck.h"
#include "billing/ServiceSelection.h"
#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "core/Clock.h"
#include "core/RunningOperation.h"
#include "db/TableInserter.h"
#include "dialogs/frmMessage.h"
#include "engine/EditorEngine.h"
#include "lookups/DocumentNotes.h"
#include "lookups/FeeDefaults.h"
#include "ProgramHost.h"
#include "prices/PriceLists.h"
#include "lookups/WithholdingCodes.h"
#include "records/DocumentRowWriter.h"
#include "procedures/GenerationProcedures.h"
#include "records/ServiceStates.h"
#include "stock/StockLedger.h"
#include "text/RoundValue.h"
#include "types/DocumentType.h"

namespace velmarp::services {

namespace {

const QString kTitle = QStringLiteral("Generazione documenti da servizi");
const QString kProgressText = QStringLiteral("Attendere: generazione documenti in corso...");

// Ends the run: rolled back, then `message` is shown.
struct RunStopped {
    // One of the Billing result codes; BillServices copies the three fields into the outcome.
    int result;
    QString message;
    PromptIcon icon = PromptIcon::Warning;
};

QString dateText(const QDateTime& dt) { return dt.date().toString(QStringLiteral("dd/MM/yyyy")); }

// The contribution (C.P.A.) service of the catalogue: the first by code.
struct ContributionArticle {
    QString codArt, descrizione, codUm, contoRic, codIva, codRit;
    Decimal8 pct, vatRate;
    int tipoZaru = documents::RowKindContribution;
};

std::optional<ContributionArticle> readContributionArticle(db::Connection& c) {
    // The LEFT JOIN keeps an article whose VAT code has no row in TabIVA, and ORDER BY with the
    // limit of one makes the choice repeatable when several articles share the kind.
    const db::Recordset r = c.query(c.dialect().limit(
        QStringLiteral("SELECT a.CodArt, a.Descrizione, a.CodUM, a.PctRicalcolo, a.ContoRic, a.TipoZaru, a.CodIVAVen, "
                       "a.CodRit, i.Aliquota FROM Articoli a LEFT JOIN TabIVA i ON i.Codice_IVA = a.CodIVAVen "
                       "WHERE a.TipoZaru = ? ORDER BY a.CodArt"),
        1), {Value(documents::RowKindContribution)});
    if (r.isEmpty()) return std::nullopt;
    // The values are matched to the fields by position, so their order must follow the
    // declarations in ContributionArticle: six texts, two decimals, then the kind.
    return ContributionArticle{r.text("CodArt"),  r.text("Descrizione"), r.text("CodUM"),
                               r.text("ContoRic"), r.text("CodIVAVen"),  r.text("CodRit"),
                               r.decimal("PctRicalcolo"), r.decimal("Aliquota"), int(r.integer("TipoZaru"))};
}

// Holds the state of one billing run: the open document, its party, the pending service links and
// the caches shared by all documents. It keeps references to the constructor's arguments, so
// bill() must run while those still exist.
class Run {
public:
    Run(const ServicesContext& context, const ParametriGenerazione& run, const ServicesProcedureSettings& settings,
        const documents::TipoDocInfo& type, const BillingCollaborators& collaborators, BillingOutcome& outcome)
        : counters_(context.connection()), ctx_(withRunCounters(context, counters_)), docs_(ctx_.documents),
          c_(context.connection()), run_(run), settings_(settings), type_(type), with_(collaborators),
          outcome_(outcome), headers_(c_, QStringLiteral("MovMagTestata"), headerColumns()), rows_(docs_) {
        // A type may share the numbering of another type; without one it numbers under its own
        // code. The types in numberingTypes_ are those searched later for a number already in use.
        numbering_ = type_.TipoDocNum.isEmpty() ? settings_.targetType : type_.TipoDocNum;
        numberingTypes_ = documents::NumberingTypes(c_, numbering_);
        if (with_.defaultFeeWithholding) defaultWithholding_ = with_.defaultFeeWithholding(ctx_);
        // contribution_ stays empty when the type does not manage the contribution or the
        // catalogue has no such article, and finishDocument() then adds no contribution row.
        if (type_.GestioneCPA) contribution_ = readContributionArticle(c_);
    }

    // Expects the services of one party to be adjacent, because only the previous party is
    // remembered: the order A, B, A would give A two documents.
    void bill(const std::vector<BillableService>& services) {
        const double total = double(services.size());
        for (size_t i = 0; i < services.size(); ++i) {
            const BillableService& s = services[i];
            // The percentage counts the services already done: the third of four shows 50, and 100
            // is not reached here.
            progress(5, kProgressText + QStringLiteral("\n") + QString(21, QLatin1Char(' ')) +
                            QStringLiteral("...elaborazione servizi codice %1.%2").arg(s.tipo, s.codice),
                     double(i) * 100.0 / total);
            // The first service has to be forced, since tipo_ and codice_ start empty and prove
            // nothing about it. Case is ignored, so "c" and "C" do not split a party.
            const bool newParty = i == 0 || s.tipo.compare(tipo_, Qt::CaseInsensitive) != 0 ||
                                  s.codice.compare(codice_, Qt::CaseInsensitive) != 0;
            // The old document must be finished first, because startDocument() overwrites the
            // party, contribution base and row number that finishDocument() still uses.
            if (newParty) {
                if (numero_ != 0) finishDocument();
                startDocument(s);
            }
            // The services of a party left out stay to be billed.
            if (numero_ != 0) addServiceRow(s);
        }
        // The loop finishes a document only when the party changes, so the last one is closed
        // here, unless its party was left out.
        if (numero_ != 0) finishDocument();
        // Counters are stored once, after the last number has been taken and before BillServices
        // commits.
        counters_.write();
    }

    // Documents made and parties left out: the rows of the result buffer.
    int partiesListed() const { return made_ + leftOut_; }

    // Uses nothing but with_, which lets BillServices call it after the run has ended or failed.
    void progress(int mode, const QString& message, double percent) const {
        if (with_.progress) {
            with_.progress(mode, message, percent);
            return;
        }
        double value = percent;
        ShowMessageWindow(mode, QStringLiteral("Generazione documenti"), message, value);
    }

private:
    // Works on a copy, so the caller's context never points at counters that die with this Run.
    static ServicesContext withRunCounters(const ServicesContext& context, documents::RunCounters& counters) {
        ServicesContext own = context;
        own.documents.runCounters = &counters;
        return own;
    }

    struct Currency {
        Decimal8 cambio;
        int decimals;
    };

    // Exchange rate and decimals are read once per currency and kept under the upper-case code. A
    // currency without a stored rate gets 1. The returned reference stays valid as others are
    // added, since a std::map does not move its elements.
    const Currency& currency(const QString& codVal) {
        auto it = currencies_.find(codVal.toUpper());
        if (it != currencies_.end()) return it->second;
        Currency cur{Decimal8::fromInt(1), documents::ReadCurrencyFormat(docs_, codVal).decimals};
        if (const auto rate = documents::ReadExchangeRate(docs_, codVal)) cur.cambio = *rate;
        return currencies_.emplace(codVal.toUpper(), cur).first->second;
    }

    // An empty code leaves the row without withholding. A code that is not found is still written
    // to the row, with a default rate.
    void setWithholding(documents::NewDocumentRow& row, const QString& code) {
        if (code.isEmpty()) return;
        row.codRit = code;
        const std::optional<documents::WithholdingCode> w = withholdingCodes_.find(code);
        row.aliqRit = w ? w->rate : Decimal8();
    }

    // Takes the next document number and makes sure it can be used; any doubt stops the whole run,
    // so that no gap or duplicate is saved.
    long long takeDocumentNumber() {
        const long long n =
            documents::RecuperoNuovoNumeroDocumento(docs_, documents::CounterMode::Take, ctx_.esercizio(), numbering_,
                                                    settings_.series);
        // The same number twice in a row means the counter did not advance.
        if (n <= 0 || n == lastNumDoc_)
            throw RunStopped{BillingStopped, QStringLiteral("Errore durante il recupero del numero progressivo di "
                                                            "documento! L'intera procedura verrà annullata")};
        // The search covers each type that shares the numbering, not just the target type, since
        // they draw on the same sequence.
        if (documents::NumberTakenInNumbering(c_, ctx_.esercizio(), numberingTypes_, settings_.series, n))
            throw RunStopped{BillingStopped,
                             QStringLiteral("Attenzione: il numero documento %1 è già esistente!\n"
                                            "Verificare la numerazione progressiva per la tipologia documento '%2'\n"
                                            "L'intera procedura verrà annullata")
                                 .arg(n)
                                 .arg(type_.Descrizione),
                             PromptIcon::Error};
        lastNumDoc_ = n;
        return n;
    }

    // Opens a document for the party of this service, or leaves the party out with numero_ still
    // 0. The party checks come before any number is taken, so a party left out uses up none.
    void startDocument(const BillableService& s) {
        const std::optional<BillingParty> party = ReadBillingParty(c_, s.tipo, s.codice);
        // Unlike missing payment terms, a missing party stops the whole run.
        if (!party)
            throw RunStopped{BillingClientMissing,
                             (s.tipo.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("Fornitore non trovato in anagrafica (Codice '%1')")
                                  : QStringLiteral("Cliente non trovato in anagrafica (Codice '%1')"))
                                 .arg(s.codice)};
        party_ = *party;
        // Set even if the party is then left out: its following services are recognised as the
        // same party, so it is listed once and they are passed over.
        tipo_ = s.tipo;
        codice_ = s.codice;
        // A document the editor would not save for want of payment terms
        // would have no due dates: the party is left out, the reason listed.
        if (type_.requiresPaymentTerms() && party_.codPag.trimmed().isEmpty()) {
            addLeftOutRow(QStringLiteral("condizioni di pagamento mancanti nell'anagrafica"));
            return;
        }
        // Both belong to one document: without the reset, the next party would pay contribution on
        // this one's fees and its rows would not start from 1.
        contributionBase_ = Money();
        rowNumber_ = 0;
        // From here on a positive numero_ tells bill() that a document is open.
        numero_ = documents::RecuperoNuovoNumeroRegistrazione(docs_, documents::CounterMode::Take, ctx_.esercizio(),
                                                              documents::CounterRegistration);
        if (numero_ <= 0)
            throw RunStopped{BillingStopped, QStringLiteral("Errore durante il recupero del numero progressivo di "
                                                            "registrazione! L'intera procedura verrà annullata")};
        const long long numDoc = takeDocumentNumber();
        // A break in the date order does not stop the run; it is kept until the document's result
        // row exists.
        std::optional<documents::DateOrderBreak> dateOrder;
        if (type_.FlgControlloDate)
            dateOrder = documents::DocumentDateOrderBreak(c_, ctx_.esercizio(), numberingTypes_, settings_.series, numDoc,
                                                          run_.generationDate.date());

        // The currency comes from the party's price list, then from the party, then from the
        // program's default; the first that is not empty wins. A price list that does not exist
        // counts as empty.
        QString codVal;
        if (!party_.codLis.isEmpty() && with_.priceListCurrency)
            codVal = with_.priceListCurrency(ctx_, party_.codLis).value_or(QString());
        if (codVal.isEmpty()) codVal = party_.codVal;
        if (codVal.isEmpty()) codVal = docs_.defaultCurrency;
        const Currency& cur = currency(codVal);
        cambio_ = cur.cambio;
        decimals_ = cur.decimals;

        // One time for the header and all rows of the document, so their audit times agree.
        stamp_ = Now();
        const QString causal = settings_.causal.isEmpty() ? type_.CodCauMag : settings_.causal;
        const QString notes =
            with_.partyNotes ? with_.partyNotes(ctx_, s.tipo, s.codice, settings_.targetType) : QString();
        // In the order of headerColumns().
        headers_.add({Value(ctx_.esercizio()), Value(numero_), Value(run_.generationDate),
                      Value(settings_.targetType), Value(settings_.series), Value(numDoc),
                      Value(run_.generationDate), Value(causal), Value(0), Value(type_.CodCauCont),
                      Value(type_.Protocollo), Value(type_.Serie), Value(type_.CodDep), Value(s.tipo),
                      Value(s.codice), Value(s.codice), Value(DefaultDestination(c_, s.tipo, s.codice)),
                      Value(notes), Value(party_.codPag), Value(party_.codBanca), Value(party_.codAgente),
                      Value(party_.codZona), Value(party_.codLis), Value(codVal), Value(cambio_),
                         Value(docs_.userName.left(20)), Value(stamp_), Value(2)});
        // The header is written out now, before any row that refers to its number.
        headers_.flush();
        ++made_;
        // Must come before addDateOrderRow(), which copies the last row of the buffer.
        addResultRow(numDoc);
        if (dateOrder) addDateOrderRow(*dateOrder);
    }

    // Names the columns in the order in which startDocument() lists the values; a column added,
    // moved or removed here needs the same change there.
    static const QStringList& headerColumns() {
        static const QStringList columns{
            "Esercizio", "Numero", "DataReg", "TipoDoc", "SerieDoc", "NumDoc", "DataDoc", "Causale", "Stato",
            "CauCont", "RegIVA", "ProtSerie", "Deposito", "TipoControparte", "Contropartita", "CodDest", "NrDest",
            "Note", "CodPag", "CodBanca", "CodAgente", "CodZona", "CodLis", "CodVal", "Cambio", "User", "Time",
            "Mode"};
        return columns;
    }

    QString partyText() const { return QStringLiteral("%1.%2 %3").arg(tipo_, codice_, party_.name); }

    // A result row naming the open party as the source; the rest is the caller's.
    std::vector<Value> resultRow() const {
        // The row has the full width of the result buffer. Columns not set here or by the caller
        // keep a default Value.
        std::vector<Value> row(RunResultColumns);
        for (int col : {0, 2, 3, 4}) row[size_t(col)] = Value(QString());
        row[1] = Value(QStringLiteral("SERVIZI"));
        row[5] = Value(QStringLiteral("SERVIZI - ") + partyText());
        return row;
    }

    // The open party left out, with no document: its row says why.
    void addLeftOutRow(const QString& reason) {
        std::vector<Value> row = resultRow();
        row[11] = Value(QStringLiteral("%1 non generato - %2: %3").arg(settings_.targetType, partyText(), reason));
        outcome_.buffer.push_back(std::move(row));
        // Counted so that a run in which every party was left out still ends as done and its
        // reasons reach the user.
        ++leftOut_;
    }

    void addResultRow(long long numDoc) {
        const QString party = partyText();
        const QString& serie = settings_.series;
        std::vector<Value> row = resultRow();
        row[6] = Value(ctx_.esercizio());
        row[7] = Value(settings_.targetType);
        row[8] = Value(serie);
        row[9] = Value(numDoc);
        row[10] = Value(run_.generationDate);
        // Number 12 in series A reads "N° 12/A", and "N° 12" without a series. All the texts go in
        // with one arg() call, so a percent sign in the party's name is not taken for a
        // placeholder.
        row[11] = Value(QStringLiteral("%1 N° %2%3 del %4 - %5")
                            .arg(settings_.targetType, QString::number(numDoc),
                                 serie.isEmpty() ? QString() : QStringLiteral("/") + serie,
                                 dateText(run_.generationDate), party));
        outcome_.buffer.push_back(std::move(row));
    }

    // A document dated out of the order of its numbering is made all the
    // same: the result list names it again, saying so.
    void addDateOrderRow(const documents::DateOrderBreak& order) {
        // Copies the row just added by addResultRow(). made_ is not raised, as this is a second
        // line about the same document.
        std::vector<Value> row = outcome_.buffer.back();
        row[11] = Value(row[11].toText() + QStringLiteral(": ") + documents::DateOrderBreakText(order));
        outcome_.buffer.push_back(std::move(row));
    }

    documents::NewDocumentRow newRow() {
        documents::NewDocumentRow row;
        row.esercizio = ctx_.esercizio();
        row.numero = numero_;
        // Raised before use, so rows count from 1: three services take rows 1 to 3 and the
        // contribution row, added last, takes 4.
        row.numRiga = ++rowNumber_;
        row.tipoDoc = settings_.targetType;
        row.deposito = type_.CodDep;
        row.causale = settings_.causal;
        return row;
    }

    // Passes each row to the writer with the currency, decimals and audit time of the open
    // document. The amounts it returns are the ones to use for further sums.
    documents::RowAmounts saveRow(const documents::NewDocumentRow& row) {
        return rows_.add(row, cambio_, decimals_, stamp_);
    }

    // Both sides must agree: the type has to manage withholding and the party must not be exempt
    // from it.
    bool withholdingApplies() const { return type_.GestioneRit && !party_.noWithholding; }

    void addServiceRow(const BillableService& s) {
        documents::NewDocumentRow row = newRow();
        row.articolo = s.codArt;
        row.descrizione = s.des;
        row.um = s.um;
        row.quantita = s.qta;
        row.costounitario = RoundValue(s.prz, 5, 0);
        row.sc1 = party_.discount1;
        row.sc2 = party_.discount2;
        row.contropartita = s.contoRic;
        row.tipoZaru = s.tipoZaru;
        row.dataRif = s.data;
        // Code and rate are taken from the same source, the service or the party, so that a
        // service's code is never paired with the party's rate.
        row.codIva = s.codIva.isEmpty() ? party_.vatCode : s.codIva;
        row.aliquota = s.codIva.isEmpty() ? party_.vatRate : s.aliquota;
        if (withholdingApplies()) {
            QString code = s.codRit;
            // Only fees fall back to the company's default code; other kinds without a code get no
            // withholding.
            if (s.tipoZaru == documents::RowKindFee && code.isEmpty()) code = defaultWithholding_;
            setWithholding(row, code);
        }
        const documents::RowAmounts amounts = saveRow(row);
        // Sums the amounts returned by the writer rather than quantity times price, and only for
        // fees, as the base of the contribution row.
        if (s.tipoZaru == documents::RowKindFee) contributionBase_ += amounts.totImp;
        // Remembers which row the service became; newRow() has already raised rowNumber_ to this
        // row's number.
        billedRows_.emplace_back(s.id, rowNumber_);
    }

    // The document's services become billed, each linked to its row, a
    // thousand to a statement (one round trip each on a server).
    void markServicesBilled() {
        // With 2500 services there are three statements, for 1000, 1000 and 500 of them. A full
        // one carries 3003 parameters: three for the document, two per service in the CASE and one
        // per service in the IN list.
        constexpr size_t kPerStatement = 1000;
        for (size_t first = 0; first < billedRows_.size(); first += kPerStatement) {
            const size_t last = std::min(billedRows_.size(), first + kPerStatement);
            QString rows, ids;
            // Parameters are positional, so they are added in the order of the placeholders in the
            // text: state, year and number, then the ID and row pairs, then the IDs again.
            std::vector<Value> params{Value(ServiceBilled), Value(ctx_.esercizio()), Value(numero_)};
            for (size_t i = first; i < last; ++i) {
                // The cast gives the CASE a definite type, since all its results are placeholders.
                rows += QStringLiteral(" WHEN ? THEN CAST(? AS INTEGER)");
                params.insert(params.end(), {Value(billedRows_[i].first), Value(billedRows_[i].second)});
            }
            for (size_t i = first; i < last; ++i) {
                ids += i == first ? QStringLiteral("?") : QStringLiteral(", ?");
                params.emplace_back(billedRows_[i].first);
            }
            c_.executeDeferred(QStringLiteral("UPDATE Servizi SET Stato = ?, RifEsercizio = ?, RifNumero = ?, "
                                              "RifNumRiga = CASE ID%1 END WHERE ID IN (%2)")
                                   .arg(rows, ids),
                               params);
        }
        // Without this the next document would claim these services too and overwrite their links.
        billedRows_.clear();
    }

    // Adds the contribution as the last row of the document. Call it only when contribution_ is
    // set, and after all service rows, because the price depends on their sum.
    void addContributionRow() {
        const ContributionArticle& a = *contribution_;
        documents::NewDocumentRow row = newRow();
        row.articolo = a.codArt;
        row.descrizione = a.descrizione;
        row.um = a.codUm;
        row.quantita = Decimal8::fromInt(1);
        // A percentage of the fees: a base of 1000 at 4 percent gives 4000, divided by 100 is 40.
        // Without fees the price is 0.
        row.costounitario = divide<8>(multiply<8>(contributionBase_, a.pct, Rounding::HalfUp), Decimal8::fromInt(100),
                                      Rounding::HalfUp);
        row.contropartita = a.contoRic;
        row.tipoZaru = a.tipoZaru;
        // A party with a VAT code of its own at rate zero passes that code on to the contribution;
        // otherwise the article's code and rate apply.
        const bool followsClientExemption = !party_.vatCode.isEmpty() && party_.vatRate.units() == 0;
        row.codIva = followsClientExemption ? party_.vatCode : a.codIva;
        row.aliquota = followsClientExemption ? Decimal8() : a.vatRate;
        if (withholdingApplies()) setWithholding(row, a.codRit);
        saveRow(row);
    }

    // Completes the open document in a fixed order: contribution row, stored rows, service links,
    // totals, stock, due dates. An exception at any step ends the run and undoes the earlier
    // documents as well.
    void finishDocument() {
        if (contribution_) addContributionRow();
        // The steps below receive only the year and number of the document, so its rows have to be
        // stored before they run.
        rows_.flush();
        markServicesBilled();
        Money total;
        documents::RecalcDocTotals(docs_, ctx_.esercizio(), numero_, total);
        if (with_.updateStock) {
            const int stock = with_.updateStock(ctx_, ctx_.esercizio(), numero_);
            // A closed stock stops the run, while any other non-zero answer becomes a notice and
            // the document stays.
            if (stock == documents::StockClosed)
                throw RunStopped{BillingStopped, QStringLiteral("Impossibile aggiornare! Esercizio chiuso!")};
            if (stock != 0) notice(QStringLiteral("magazzino non aggiornato: articolo inesistente"));
        }
        // Comes after the totals, on which the due dates depend. An empty answer means there is
        // nothing to tell.
        if (type_.FlgScadenze && with_.createDueDates) {
            const QString text = with_.createDueDates(ctx_, ctx_.esercizio(), numero_);
            if (!text.isEmpty()) notice(text);
        }
        // Marks that no document is open. If the next party is left out, its services are then not
        // added to this document, and bill() does not finish it a second time.
        numero_ = 0;
    }

    // A line about the open document for the user, shown after the commit.
    void notice(const QString& text) {
        // Needs the number and party of the document still open, so it must be called before the
        // next one starts. The free text goes in with the last arg() call, so a percent sign in it
        // does no harm.
        outcome_.notices << QStringLiteral("%1 N° %2 - %3.%4: %5")
                                .arg(settings_.targetType)
                                .arg(lastNumDoc_)
                                .arg(tipo_, codice_, text);
    }

    // Every number of the run is taken from these rows (locked once, written once).
    documents::RunCounters counters_;
    // Members are initialised in the order declared here: counters_ before ctx_, which points to
    // it, then docs_, which refers into ctx_, and later rows_, which takes docs_.
    const ServicesContext ctx_;
    const documents::DocumentContext& docs_;
    db::Connection& c_;
    const ParametriGenerazione& run_;
    const ServicesProcedureSettings& settings_;
    const documents::TipoDocInfo& type_;
    const BillingCollaborators& with_;
    BillingOutcome& outcome_;

    QString numbering_, defaultWithholding_;
    QStringList numberingTypes_;
    std::optional<ContributionArticle> contribution_;
    db::TableInserter headers_;
    documents::DocumentRowWriter rows_;
    QDateTime stamp_;  // the audit time of the open document
    std::vector<std::pair<long long, long long>> billedRows_;  // service ID, row number of the open document
    // Keyed by upper-case currency code and kept for the whole run.
    std::map<QString, Currency> currencies_;
    documents::WithholdingCodes withholdingCodes_{c_};

    long long numero_ = 0;  // registration number of the open document; 0 = none open
    // Outlives the document: it serves to spot a repeated number and names the document in
    // notices.
    long long lastNumDoc_ = 0;
    long long rowNumber_ = 0;
    int made_ = 0;
    int leftOut_ = 0;  // parties left out for want of payment terms
    QString tipo_, codice_;
    BillingParty party_;
    Decimal8 cambio_ = Decimal8::fromInt(1);
    int decimals_ = documents::DefaultCurrencyDecimals;
    Money contributionBase_;
};

}  // namespace

BillingCollaborators StandardBillingCollaborators() {
    BillingCollaborators with;
    with.updateStock = [](const ServicesContext& ctx, int esercizio, long long numero) {
        return documents::DocAggiornaMagazzino(ctx.documents, esercizio, numero, 1, false);
    };
    with.priceListCurrency = [](const ServicesContext& ctx, const QString& codLis) -> std::optional<QString> {
        // Without such a list the answer is nullopt, and startDocument() goes on to the party's
        // currency.
        if (const auto list = documents::GetListino(ctx.documents, codLis)) return list->CodVal;
        return std::nullopt;
    };
    with.partyNotes = [](const ServicesContext& ctx, const QString& tipo, const QString& codice, const QString& tipoDoc) {
        return documents::RecuperoNoteCliente(ctx.documents, tipo, codice, tipoDoc);
    };
    with.defaultFeeWithholding = [](const ServicesContext& ctx) {
        documents::FeeDefaults defaults;
        documents::RecuperoDefaultParcella(ctx.documents, defaults);
        return defaults.feeWithholding;
    };
    // The collections engine, through the program host; without it the documents keep no due dates.
    with.createDueDates = [](const ServicesContext& ctx, int esercizio, long long numero) {
        // No answer becomes an empty text, which finishDocument() takes as nothing to report.
        return host::Host().DueDatesForSavedDocument(ctx.documents, esercizio, numero).value_or(QString());
    };
    return with;
}

// Runs the checks, the billing and the commit, and turns each RunStopped or AppError into a result
// code. The order matters: refusals come first, while there is nothing to undo.
BillingOutcome BillServices(const ServicesContext& context, const ParametriGenerazione& run,
                            const BillingCollaborators& collaborators) {
    const RunningOperation running(kTitle);
    BillingOutcome outcome;
    db::Connection& c = context.connection();
    bool progressShown = false;
    // Declared outside the try block so that the progress window can still be closed after a
    // failure.
    std::optional<Run> engine;
    try {
        const QString refusal = GenerationDateRefusal(c, context.esercizio(), run.generationDate);
        if (!refusal.isEmpty()) throw RunStopped{BillingDateRefused, refusal, PromptIcon::Information};
        const std::optional<ServicesProcedureSettings> settings = ReadServicesProcedure(c, run.procedure);
        if (!settings)
            throw RunStopped{BillingProcedureMissing,
                             QStringLiteral("Impossibile trovare la configurazione della procedura di generazione "
                                            "documenti selezionata! Verificare le impostazione della procedura!")};
        const documents::TipoDocInfo type = documents::RecuperoParametriTipoDocumento(context.documents, settings->targetType);

        // Local to the try block: an exception destroys it before a handler runs, so the outcome
        // is filled in after the rollback.
        db::Transaction t = c.transaction();
        const ServiceSelection selection =
            ReadSelectedServices(context, run.ids, BilledPartyType(c, *settings));
        // Stored before billing starts, so the skipped services are reported even if the run then
        // stops.
        outcome.skipped = selection.skipped;
        if (!selection.services.empty()) {
            // Built in place, because the context inside Run points to its own counters. The
            // settings and type it refers to live only as long as this try block.
            engine.emplace(context, run, *settings, type, collaborators, outcome);
            engine->progress(4, kProgressText, 0);
            progressShown = true;
            engine->bill(selection.services);
        }
        DropSelectionTable(context);
        t.commit();
        // Parties left out count as well: a run with a single party lacking payment terms is done,
        // with its reason in the buffer and no document.
        outcome.result = engine && engine->partiesListed() > 0 ? BillingDone : BillingNoServices;
    } catch (const RunStopped& stop) {
        outcome.result = stop.result;
        outcome.stopMessage = stop.message;
        outcome.stopIcon = stop.icon;
    } catch (const AppError& e) {
        // A positive error number becomes the result itself; zero or a negative one becomes
        // BillingStopped, so it cannot be mistaken for BillingDone, which is 0.
        outcome.result = e.number() > 0 ? int(e.number()) : BillingStopped;
        outcome.error = e.info();
    }
    // Rows and notices were collected while the run went on and may name documents that were
    // rolled back. The skipped IDs are kept.
    if (outcome.result != BillingDone) {
        outcome.buffer = EmptyRunResultBuffer();
        outcome.notices.clear();
    }
    // The flag is set only once the window is open, so engine holds a Run here. Its settings and
    // type are gone by now, and progress() does not touch them.
    if (progressShown) engine->progress(0, QString(), 0);
    // Covers the runs that left the try block before the call inside it.
    DropSelectionTable(context);
    return outcome;
}

int GenerazioneDocumentiDaServizi(const ServicesContext& context, const ParametriGenerazione& run,
                                  RunResultBuffer& buffer, const BillingCollaborators& collaborators) {
    // Each call of this function is a complete new run with its own outcome, which is what a retry
    // needs.
    return RunWithReport(kTitle, buffer, [&](QString& leftOut) -> RunOutcome {
        BillingOutcome outcome = BillServices(context, run, collaborators);
        // Skipped services do not change the result: they are only listed, as in "ID 12, 15".
        if (!outcome.skipped.empty()) {
            QStringList ids;
            for (long long id : outcome.skipped) ids << QString::number(id);
            leftOut = QStringLiteral("Servizi non fatturati perché già fatturati, sospesi o privi di anagrafica: ID %1")
                          .arg(ids.join(QStringLiteral(", ")));
        }
        return outcome;
    });
}

}  // namespace velmarp::services
