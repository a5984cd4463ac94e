#include "collect/CollectRun.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "ProgramHost.h"
#include "calc/AmountMath.h"
#include "calc/NothingOwed.h"
#include "collect/CollectDialogRules.h"
#include "collect/CollectPrecheck.h"
#include "collect/CollectionInvoiceLines.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/KeyBatches.h"
#include "db/TypedValue.h"
#include "errors/ErrorReporter.h"
#include "payments/DocumentInstalments.h"
#include "payments/PaymentSpreading.h"
#include "records/BilledRows.h"
#include "records/ProformaCollections.h"

namespace velmarp::collections {

namespace {

const QString kTitle = QStringLiteral("Incasso documenti");

QString amountText(Money m) { return m.toItalian(2); }

// Locks the documents' headers in key order, a few hundred to a statement,
// and checks their residuals.
void lockAndCheck(const documents::DocumentContext& context, const std::vector<CollectionEntry>& entries) {
    db::Connection& c = context.connection;
    std::vector<const CollectionEntry*> ordered;
    for (const CollectionEntry& e : entries)
        if (e.reached) ordered.push_back(&e);
    std::sort(ordered.begin(), ordered.end(), [](const CollectionEntry* a, const CollectionEntry* b) {
        return std::pair(a->esercizio, a->numero) < std::pair(b->esercizio, b->numero);
    });
    std::set<DocumentKey> locked;
    for (size_t from = 0; from < ordered.size();) {
        size_t to = from;
        while (to < ordered.size() && to - from < db::KeysPerStatement &&
               ordered[to]->esercizio == ordered[from]->esercizio)
            ++to;
        std::vector<Value> params{Value(ordered[from]->esercizio)};
        for (size_t i = from; i < to; ++i) params.emplace_back(ordered[i]->numero);
        c.forEachRow(QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE Esercizio = ? "
                                    "AND Numero IN (%1) ORDER BY Esercizio, Numero")
                             .arg(db::ParameterMarks(to - from)) +
                         c.dialect().forUpdate(),
                     params, [&](const db::RowView& r) {
                         locked.insert({int(r.value(0).toInt()), r.value(1).toInt()});
                         return true;
                     });
        from = to;
    }
    std::vector<DocumentKey> keys;
    for (const CollectionEntry* e : ordered) keys.push_back({e->esercizio, e->numero});
    const std::map<DocumentKey, Money> residuals = DocumentResiduals(c, keys);
    for (const CollectionEntry* e : ordered) {
        const DocumentKey key{e->esercizio, e->numero};
        if (!locked.count(key) || residuals.at(key) != e->residuo) throw CollectionConflict{e->descrizione};
    }
}

struct Settled {
    std::vector<long long> instalments;
    Money placed;     // what the instalments took
    Money collected;  // what the document's instalments hold as collected now
};

// Spreads the amount applied to the document over its instalments; an amount
// the instalments cannot take in full ends the whole collection.
Settled settle(const documents::DocumentContext& context, const CollectionEntry& e, const QDate& date,
               long long invoiceId, const QString& notes) {
    Money left;
    Settled s;
    if (RipartisciPagamento(context, e.esercizio, e.numero, e.applied, date, 0, invoiceId, notes, &left,
                            &s.instalments, &s.collected) != 0)
        throw CollectionConflict{e.descrizione};
    if (!left.isZero())
        throw AppError(-1, QStringLiteral("Le scadenze del documento %1 non accolgono l'intero importo di %2 (restano "
                                          "%3): nessun incasso è stato registrato.")
                               .arg(e.descrizione, amountText(e.applied), amountText(left)));
    s.placed = e.applied - left;
    if (s.instalments.empty()) throw CollectionConflict{e.descrizione};
    return s;
}

void linkMovement(db::Connection& c, const PostedMovement& m, const std::vector<long long>& instalments) {
    db::ForKeyBatches(instalments, {Value(m.esercizio), Value(m.numero)},
             [&](const QString& marks, const std::vector<Value>& params) {
                 c.executeDeferred(
                     QStringLiteral("UPDATE ScadRighe SET MovCoEsercizio = ?, MovCoNumero = ? WHERE IDRec IN (%1)")
                         .arg(marks),
                     params);
             });
}

void restoreState(const documents::DocumentContext& context, const CollectionEntry& e, Money collected,
                  const std::optional<documents::ContributionService>& contribution) {
    if (documents::RipristinaStatoDocDaIncassi(context, e.esercizio, e.numero, collected, contribution) < 0)
        throw AppError(-1, QStringLiteral("Impossibile aggiornare lo stato del documento ") + e.descrizione);
}

host::CollectionInvoice generate(const documents::DocumentContext& context, const CollectPlan& plan,
                                 const CollectSettings& settings, const std::vector<long long>& ids,
                                 std::vector<host::CollectionInvoiceLine> lines, bool oneInvoice) {
    host::CollectionInvoiceRequest request;
    request.procedure = plan.choices.procedure;
    request.ids = ids;
    request.date = QDateTime(plan.choices.date, QTime(0, 0));
    request.codPag = settings.codPagEff;
    request.lines = std::move(lines);
    request.oneInvoice = oneInvoice;
    std::optional<host::CollectionInvoice> invoice = host::Host().GenerateCollectionInvoice(context, request);
    if (!invoice) throw AppError(-1, QStringLiteral("La generazione dei documenti non è disponibile."));
    return *invoice;
}

// Whether the run makes an invoice for the entry: the invoice was asked for
// and the procedure took the document.
bool invoiced(const CollectPlan& plan, size_t entry) {
    return plan.choices.generate && entry < plan.sources.size() && !plan.sources[entry].empty();
}

// The entries reached by the amount, gathered as the run invoices and posts
// them: when grouped, the invoiced documents priced with VAT in one group and
// those priced without in another (an invoice prices one way); else, and for
// the documents collected without an invoice, each in a group of its own.
std::vector<std::vector<size_t>> groupsOf(const CollectPlan& plan) {
    std::vector<std::vector<size_t>> groups;
    std::map<bool, size_t> groupOfPricing;  // grouped: the group of each way of pricing
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        const CollectionEntry& e = plan.entries[i];
        if (!e.reached) continue;
        if (!plan.grouped || !invoiced(plan, i)) {
            groups.push_back({i});
            continue;
        }
        const auto [group, opened] = groupOfPricing.try_emplace(e.vatInclusive, groups.size());
        if (opened) groups.emplace_back();
        groups[group->second].push_back(i);
    }
    return groups;
}

// Whether a document of the category is among the account rows' documents.
bool anyOfCategory(db::Connection& c, const std::vector<CollectionEntry>& entries, const QString& category) {
    std::vector<long long> headers;
    for (const CollectionEntry& e : entries) headers.push_back(e.id);
    bool found = false;
    db::ForKeyBatches(headers, {Value(category)}, [&](const QString& marks, const std::vector<Value>& params) {
        if (found) return;
        found = !c.query(QStringLiteral("SELECT h.ID FROM MovMagTestata h JOIN TipiDoc t ON t.Codice = h.TipoDoc "
                                        "WHERE t.Categoria = ? AND h.ID IN (%1)")
                             .arg(marks),
                         params)
                     .isEmpty();
    });
    return found;
}

// What the invoice of `group` bills of each of its documents.
std::vector<CollectionInvoicePart> invoiceParts(const CollectPlan& plan, const std::vector<size_t>& group) {
    std::vector<CollectionInvoicePart> parts;
    for (size_t i : group) parts.push_back({plan.sources[i], plan.entries[i].applied, plan.entries[i].invoiceMode()});
    return parts;
}

// Why the invoice of `group` is not made (the amount covers nothing of the
// rows beyond what is billed of them, so its lines would bill nothing in
// all; or rows billed beyond their amount take back more than the others
// bill, so that it would ask less than nothing): the collection of its
// documents is recorded without it. Empty when it bills something. Whether
// a line bills anything does not hang on the currency's places.
QString invoiceOfNothing(db::Connection& c, const CollectPlan& plan, const std::vector<size_t>& group) {
    const std::optional<documents::ContributionService> contribution = documents::ReadContributionService(c);
    std::vector<host::CollectionInvoiceLine> lines;
    BuildCollectionInvoiceLines(c, invoiceParts(plan, group), 2, contribution, lines);
    // A line of less than half a cent (a row's taxable has four places) bills
    // nothing the invoice can show.
    const auto cents = [](Money m) { return documents::RoundAmount(m, 2, documents::AmountRounding::HalfUp); };
    Money billed;
    bool any = false;
    for (const host::CollectionInvoiceLine& l : lines) {
        billed += l.totImp;
        any = any || !cents(l.totImp).isZero();
    }
    if (any && cents(billed) > Money()) return QString();
    QStringList documents;
    Money amount;
    for (size_t i : group) {
        documents << plan.entries[i].descrizione;
        amount += plan.entries[i].applied;
    }
    if (cents(billed).isNegative())
        return QStringLiteral("Righe di %1 risultano già fatturate oltre il loro importo: la fattura dell'incasso di %2 "
                              "fatturerebbe %3, meno di niente. La fattura non viene generata e l'incasso viene "
                              "registrato senza fattura; le fatture che fatturano quelle righe oltre il loro importo "
                              "si riducono con una nota di credito.")
            .arg(documents.join(QStringLiteral(", ")), amountText(amount), amountText(cents(billed)));
    return QStringLiteral("L'importo di %1 incassato su %2 non copre alcun importo delle righe oltre a quanto già "
                          "fatturato: la fattura non viene generata e l'incasso viene registrato senza fattura.")
        .arg(amountText(amount), documents.join(QStringLiteral(", ")));
}

// Whether the plan groups its invoiced documents in one invoice: asked, and
// at least two reached that are invoiced.
bool groupedInvoice(const CollectPlan& plan) {
    int invoicedReached = 0;
    for (size_t i = 0; i < plan.entries.size(); ++i)
        invoicedReached += plan.entries[i].reached && invoiced(plan, i) ? 1 : 0;
    return plan.choices.generate && plan.choices.group && invoicedReached >= 2;
}

}  // namespace

QString CollectionConflict::message() const {
    return QStringLiteral("Gli incassi del documento %1 sono stati modificati nel frattempo da un'altra postazione: "
                          "nessun incasso è stato registrato. Aggiornare la situazione e ripetere l'operazione.")
        .arg(document);
}

CollectSettings ReadCollectSettings(const documents::DocumentContext& context, const ConfigContabile& fiscalYear) {
    CollectSettings s;
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT CodPagEff, TipoGestioneIncassi, DtContoClienti, DtContoFornitori FROM Ditta"));
    if (!r.isEmpty()) {
        s.codPagEff = r.text(QStringLiteral("CodPagEff")).trimmed();
        s.category = r.text(QStringLiteral("TipoGestioneIncassi")).trimmed().toUpper();
        s.accounts.contoClienti = r.text(QStringLiteral("DtContoClienti")).trimmed();
        s.accounts.contoFornitori = r.text(QStringLiteral("DtContoFornitori")).trimmed();
    }
    if (s.accounts.contoClienti.isEmpty()) s.accounts.contoClienti = fiscalYear.ContoClienti;
    if (s.accounts.contoFornitori.isEmpty()) s.accounts.contoFornitori = fiscalYear.ContoFornitori;
    if (s.category.isEmpty()) s.category = QStringLiteral("PF");
    s.accounts.codValuta = fiscalYear.CodValuta.isEmpty() ? context.defaultCurrency : fiscalYear.CodValuta;
    s.decimals = fiscalYear.DecimaliValuta > 0 ? fiscalYear.DecimaliValuta : 2;
    return s;
}

std::vector<CollectionEntry> LoadCollectionEntries(db::Connection& c, const std::vector<long long>& ids) {
    // The account's "DOC" rows of the selection, read from their due-date headers.
    std::map<long long, CollectionEntry> found;
    db::ForKeyBatches(ids, {}, [&](const QString& marks, const std::vector<Value>& params) {
        c.forEachRow(QStringLiteral("SELECT s.IDRec, s.Esercizio, s.NumRegMag, s.Documento, s.c_TotScad, h.ID, "
                                    "h.flgIVAIncl "
                                    "FROM Scadenze s JOIN MovMagTestata h ON h.Esercizio = s.Esercizio "
                                    "AND h.Numero = s.NumRegMag WHERE s.IDRec IN (%1) AND s.NumRegMag <> 0")
                         .arg(marks),
                     params, [&](const db::RowView& r) {
                         CollectionEntry e;
                         e.esercizio = int(r.value(1).toInt());
                         e.numero = r.value(2).toInt();
                         e.descrizione = db::TextOf(r.value(3));
                         e.totale = db::MoneyOf(r.value(4));
                         e.id = r.value(5).toInt();
                         e.vatInclusive = db::BooleanOf(r.value(6));
                         found[r.value(0).toInt()] = std::move(e);
                         return true;
                     });
    });
    std::vector<CollectionEntry> entries;
    std::vector<DocumentKey> keys;
    std::set<DocumentKey> seen;
    for (long long id : ids) {
        const auto it = found.find(id);
        if (it == found.end() || !seen.insert({it->second.esercizio, it->second.numero}).second) continue;
        entries.push_back(it->second);
        keys.push_back({it->second.esercizio, it->second.numero});
    }
    const std::map<DocumentKey, Money> residuals = DocumentResiduals(c, keys);
    std::vector<CollectionEntry> open;
    for (CollectionEntry& e : entries) {
        e.residuo = residuals.at({e.esercizio, e.numero});
        if (documents::NothingOwed(e.residuo) || e.residuo.isNegative() != e.totale.isNegative()) continue;
        open.push_back(std::move(e));
    }
    return open;
}

QString CollectExcessQuestion(Money amount, Money residuals) {
    if (amount <= residuals || residuals <= Money()) return QString();
    return QStringLiteral("L'importo incassato supera di %1 il residuo dei documenti selezionati (%2): "
                          "l'eccedenza non verrà registrata. Proseguire comunque?")
        .arg(amountText(amount - residuals), amountText(residuals));
}

bool PrepareCollection(const documents::DocumentContext& context, CollectPlan& plan) {
    db::Connection& c = context.connection;
    const CollectChoices& choices = plan.choices;
    plan.sources.assign(plan.entries.size(), {});
    if (choices.generate) {
        // What the procedure can take of every selected document, asked once
        // (when the first document comes to it) and shared out by document.
        std::optional<std::optional<std::vector<host::CollectionSource>>> selected;
        QString refusal;
        std::vector<long long> headers;
        for (const CollectionEntry& e : plan.entries) headers.push_back(e.id);
        std::set<long long> completed;
        db::ForKeyBatches(headers, {}, [&](const QString& marks, const std::vector<Value>& params) {
            // A fee note completed by the documents run that billed it is still owed
            // what its entry collects: only another document is asked about.
            c.forEachRow(QStringLiteral("SELECT h.ID FROM MovMagTestata h WHERE h.ID IN (%1) AND h.Stato = 10 AND "
                                        "NOT %2")
                             .arg(marks, documents::FeeNoteHeader()),
                         params, [&](const db::RowView& r) {
                             completed.insert(r.value(0).toInt());
                             return true;
                         });
        });
        for (size_t i = 0; i < plan.entries.size(); ++i) {
            CollectionEntry& e = plan.entries[i];
            if (completed.count(e.id)) {
                const PromptAnswer a =
                    CurrentPrompter().ask({QString(),
                                           QStringLiteral("Attenzione: il documento ") + e.descrizione +
                                               QStringLiteral(" risulta completato. Proseguire comunque?"),
                                           PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No});
                if (a != PromptAnswer::Yes) return false;
            }
            if (!selected)
                selected = host::Host().SelectCollectionSources(context, choices.procedure, headers,
                                                                QDateTime(choices.date, QTime(0, 0)), &refusal);
            if (!refusal.isEmpty()) {
                ShowMessage(refusal, QStringLiteral("Controllo documenti sorgenti"), PromptIcon::Information);
                return false;
            }
            std::vector<host::CollectionSource> sources;
            if (*selected)
                for (const host::CollectionSource& source : **selected)
                    if (source.esercizio == e.esercizio && source.numero == e.numero) sources.push_back(source);
            if (sources.empty()) {
                ShowMessage(QStringLiteral("La procedura di generazione scelta non trasforma in fattura il documento "
                                           "%1: l'incasso del documento viene registrato senza fattura.")
                                .arg(e.descrizione),
                            kTitle, PromptIcon::Information);
                continue;
            }
            plan.sources[i] = std::move(sources);
        }
    }
    const QString excess = CollectExcessQuestion(choices.amount, ResidualTotal(plan.entries));
    if (!excess.isEmpty() && !choices.excessAccepted && !AskYesNo(excess, kTitle)) return false;
    AllocateCollection(plan.entries, choices.amount);
    int reached = 0;
    for (const CollectionEntry& e : plan.entries) reached += e.reached ? 1 : 0;
    plan.grouped = groupedInvoice(plan);
    if (choices.generate) {
        // An invoice that would bill nothing is not made: its documents are
        // collected without it, the user told why.
        for (const std::vector<size_t>& group : groupsOf(plan)) {
            if (!invoiced(plan, group.front())) continue;
            const QString nothing = invoiceOfNothing(c, plan, group);
            if (nothing.isEmpty()) continue;
            ShowMessage(nothing, kTitle, PromptIcon::Information);
            for (size_t i : group) plan.sources[i].clear();
        }
        plan.grouped = groupedInvoice(plan);
    }
    return reached > 0;
}

CollectOutcome ExecuteCollection(const documents::DocumentContext& context, const CollectPlan& plan,
                                 const CollectSettings& settings) {
    db::Connection& c = context.connection;
    const CollectChoices& ch = plan.choices;
    db::Transaction t = c.transaction();
    lockAndCheck(context, plan.entries);
    const std::optional<documents::ContributionService> contribution = documents::ReadContributionService(c);
    CollectOutcome out;
    // Each group: its invoice, the settlement and state of each of its
    // documents, then one movement for what they took.
    for (const std::vector<size_t>& group : groupsOf(plan)) {
        host::CollectionInvoice invoice;
        if (invoiced(plan, group.front())) {
            std::vector<long long> ids;
            for (size_t i : group) ids.push_back(plan.entries[i].id);
            std::vector<host::CollectionInvoiceLine> lines;
            BuildCollectionInvoiceLines(c, invoiceParts(plan, group), settings.decimals, contribution, lines);
            invoice = generate(context, plan, settings, ids, std::move(lines), plan.grouped);
            out.notices += invoice.notices;
            out.invoices.push_back(invoice);
        }
        std::vector<long long> paid;
        std::vector<PostingEntry> posting;
        for (size_t i : group) {
            const CollectionEntry& e = plan.entries[i];
            const Settled s = settle(context, e, ch.date, invoice.id, ch.notes);
            paid.insert(paid.end(), s.instalments.begin(), s.instalments.end());
            posting.push_back({e.esercizio, e.numero, s.placed});
            restoreState(context, e, s.collected, contribution);
        }
        if (ch.post) {
            const PostedMovement m = PostCollectionMovement(context, settings.accounts, ch.date, ch.causal, plan.client,
                                                            posting, invoice.esercizio, invoice.numero);
            linkMovement(c, m, paid);
            out.movements.push_back(m);
        }
    }
    t.commit();
    return out;
}

int CollectSelectedDocuments(const documents::DocumentContext& context, const CollectSettings& settings,
                             const QString& client, const std::vector<long long>& ids, const CollectDialog& dialog,
                             CollectOutcome* outcome) {
    CollectPlan plan;
    plan.client = client;
    try {
        plan.entries = LoadCollectionEntries(context.connection, ids);
    } catch (const AppError& e) {
        MngError(e, kTitle);
        return CollectNothing;
    }
    if (plan.entries.empty()) return CollectNothing;
    CollectProposal proposal{client, settings.category, Today(), ResidualTotal(plan.entries), true, {}};
    // The questions and checks run while the dialog is open, so that a refusal keeps what was typed.
    std::optional<CollectPlan> prepared;
    try {
        proposal.invoiceable = anyOfCategory(context.connection, plan.entries, settings.category);
        proposal.accepts = [&](const CollectChoices& choices) {
            prepared = PrecheckCollection(context, plan, choices);
            return prepared.has_value();
        };
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return CollectNothing;
    }
    const std::optional<CollectChoices> choices = dialog(proposal);
    if (!choices) return CollectNothing;
    plan.choices = *choices;
    for (;;) {
        try {
            // Checked by the dialog for these choices, or now for a dialog that did not check them.
            if (!prepared) prepared = PrecheckCollection(context, plan, plan.choices);
            if (!prepared) return CollectConfirmed;
            const CollectPlan attempt = std::move(*prepared);
            prepared.reset();
            CollectOutcome done = ExecuteCollection(context, attempt, settings);
            // The client keeps the dialog's choices for next time once its collection is written.
            if (!plan.choices.defaults.isEmpty())
                StoreCollectDefaults(context.connection, plan.client, plan.choices.defaults);
            QStringList lines{QStringLiteral("Incasso registrato.")};
            for (const host::CollectionInvoice& i : done.invoices)
                lines << QStringLiteral("Documento generato: ") + i.label;
            lines += done.notices;
            ShowMessage(lines.join(QLatin1Char('\n')), kTitle, PromptIcon::Information);
            // The invoices made go to the run result list, as a billing run's do.
            std::vector<std::vector<Value>> made(1);
            for (const host::CollectionInvoice& i : done.invoices)
                made.insert(made.end(), i.resultRows.begin(), i.resultRows.end());
            if (made.size() > 1) host::Host().ShowRunResult(made);
            if (outcome) *outcome = std::move(done);
            return CollectConfirmed;
        } catch (const CollectionConflict& conflict) {
            ShowMessage(conflict.message(), kTitle, PromptIcon::Warning);
            return CollectConfirmed;
        } catch (const CollectionLineError& line) {
            ShowMessage(line.message(), kTitle, PromptIcon::Warning);
            return CollectConfirmed;
        } catch (const AppError& e) {
            if (MngError(e, kTitle) != ErrAnswerRetry) return CollectConfirmed;
        } catch (const std::exception& e) {
            if (MngError(e, kTitle) != ErrAnswerRetry) return CollectConfirmed;
        }
    }
}

}  // namespace velmarp::collections
