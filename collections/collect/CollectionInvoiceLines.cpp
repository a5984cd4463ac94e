#include "collect/CollectionInvoiceLines.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "calc/AmountMath.h"
#include "calc/OwnCurrency.h"
#include "calc/PricedAmounts.h"
#include "calc/DocumentTotals.h"
#include "collect/AdvanceAim.h"
#include "db/TypedValue.h"
#include "records/BilledRows.h"
#include "records/CollectedCover.h"
#include "records/DocumentStates.h"
#include "records/ProformaCollections.h"

namespace velmarp::collections {

namespace {

// Taking states of the documents run.
constexpr int kTakeFinal = -1;
constexpr int kTakePartial = 0;
constexpr int kTakeAmountPartial = 1;
constexpr int kTakeAmountBalance = -2;
constexpr int kTakeAdvance = -3;

constexpr int64_t kUnitsPerCent = 100;  // Money keeps four places
const Money kCent = Money::fromUnits(kUnitsPerCent);

const QString kAdvanceSuffix = QStringLiteral(" (Acconto)");
const QString kAdvancesPaid = QStringLiteral("(Acconti già versati)");

struct SourceRow {
    long long numRiga = 0;
    QString articolo, um, deposito, descrizione, codIva, um2;
    Decimal8 quantita, qte, qtp, costounitario, sc1, sc2, sc3, scExtra, scVal, przNetto, scInc1, scInc2, aliquota,
        qta2;
    QDateTime dataCons;
    Money totImp;           // as stored, in the note's currency
    Money taxable, gross;   // what the note's spread counts: in company currency, or the note's own when another
    Money impEvaso;         // what the row has been billed, in the same currency as `taxable`
    QString codRit;
    Decimal8 aliqRit, notSubject;  // the withholding's rate and the share of the fee its code leaves out
    Decimal8 rate;                 // the note's exchange rate
};

// The rows of a note left to bill.
std::vector<SourceRow> openRows(db::Connection& c, int esercizio, long long numero) {
    const std::map<long long, Money> billedOfRows = documents::BilledOfRows(c, esercizio, numero);
    std::vector<SourceRow> rows;
    c.forEachRow(
        QStringLiteral("SELECT m.NumRiga, m.Articolo, m.UM, m.Deposito, m.Descrizione, m.CodIVA, m.UM2, m.Quantita, "
                       "m.Qte, m.Qtp, m.Costounitario, m.sc1, m.sc2, m.sc3, m.scExtra, m.scVal, m.PrzNetto, m.scInc1, "
                       "m.scInc2, m.Aliquota, m.Qta2, m.DataCons, m.TotImp, m.c_TotImp, m.ImpEvaso, m.CodRit, "
                       "m.AliqRit, w.dbl3, m.c_TotRiga, m.Stato, m.TotRiga, h.Cambio FROM MovimentiMagazzino m "
                       "JOIN MovMagTestata h ON h.Esercizio = m.Esercizio AND h.Numero = m.Numero "
                       "LEFT JOIN Tabelle w ON w.Cat = 'RI' AND w.Cod = m.CodRit "
                       "WHERE m.Esercizio = ? AND m.Numero = ? AND m.Stato <> 99 ORDER BY m.OrdRiga, m.NumRiga"),
        {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
            SourceRow r;
            r.numRiga = v.value(0).toInt();
            r.articolo = db::TextOf(v.value(1));
            r.um = db::TextOf(v.value(2));
            r.deposito = db::TextOf(v.value(3));
            r.descrizione = db::TextOf(v.value(4));
            r.codIva = db::TextOf(v.value(5));
            r.um2 = db::TextOf(v.value(6));
            Decimal8* decimals[] = {&r.quantita, &r.qte,    &r.qtp,     &r.costounitario, &r.sc1,
                                    &r.sc2,      &r.sc3,    &r.scExtra, &r.scVal,         &r.przNetto,
                                    &r.scInc1,   &r.scInc2, &r.aliquota, &r.qta2};
            for (int i = 0; i < 14; ++i) *decimals[i] = v.value(7 + i).isNull() ? Decimal8() : v.value(7 + i).toDecimal();
            r.dataCons = v.value(21).isNull() ? QDateTime() : v.value(21).toDateTime();
            r.totImp = db::MoneyOf(v.value(22));
            r.rate = db::DecimalOf(v.value(31));
            // A note in another currency is billed in its own.
            const bool own = documents::InOtherCurrency(r.rate);
            r.taxable = own ? r.totImp : db::MoneyOf(v.value(23));
            r.gross = db::MoneyOf(v.value(own ? 30 : 28));
            r.codRit = db::TextOf(v.value(25));
            if (!r.codRit.isEmpty()) {
                r.aliqRit = db::DecimalOf(v.value(26));
                r.notSubject = db::DecimalOf(v.value(27));
            }
            // What the row has been billed is what the documents made from the note bill of it.
            const auto billed = billedOfRows.find(r.numRiga);
            r.impEvaso = billed == billedOfRows.end() ? Money() : billed->second;
            // A row is left to bill while what it was billed is not its amount;
            // a row of no amount (a description) until it is processed.
            if (r.impEvaso != r.taxable || (r.taxable.isZero() && v.value(29).toInt() <= documents::RowStatePartial))
                rows.push_back(std::move(r));
            return true;
        });
    return rows;
}

host::CollectionInvoiceLine lineFrom(const host::CollectionSource& s, const SourceRow& r) {
    host::CollectionInvoiceLine l;
    l.esercizio = s.esercizio;
    l.numero = s.numero;
    l.numRiga = r.numRiga;
    l.articolo = r.articolo;
    l.um = r.um;
    l.deposito = r.deposito;
    l.codIva = r.codIva;
    l.aliquota = r.aliquota;
    return l;
}

// The line bills the source row whole: its price, discounts and taxable as stored.
void billWhole(host::CollectionInvoiceLine& l, const SourceRow& r) {
    l.costounitario = r.costounitario;
    l.sc1 = r.sc1;
    l.sc2 = r.sc2;
    l.sc3 = r.sc3;
    l.scExtra = r.scExtra;
    l.scVal = r.scVal;
    l.przNetto = r.przNetto;
    l.scInc1 = r.scInc1;
    l.scInc2 = r.scInc2;
    l.totImp = r.totImp;
}

class LineBuilder {
    using NoteKey = std::pair<int, long long>;

public:
    LineBuilder(const std::optional<documents::ContributionService>& cpa, int decimals, std::vector<host::CollectionInvoiceLine>& lines)
        : cpa_(cpa), decimals_(decimals), first_(lines.size()), lines_(lines) {}

    // What the invoice's totals will take of the note's rows: their
    // withholding and, for a row billed whole, its gross amount.
    void remember(const host::CollectionSource& s, const std::vector<SourceRow>& rows) {
        for (const SourceRow& r : rows)
            facts_[{s.esercizio, s.numero, r.numRiga}] = {r.codRit, r.aliqRit, r.notSubject, r.gross};
        if (!rows.empty()) rate_ = rows.front().rate;
    }

    // The invoice collects `piece` (company currency) in all, and asks back
    // `owed` (in the note's currency) its note's earlier invoices asked short.
    void collects(Money piece, Money owed) { piece_ += documents::InDocumentCurrency(piece, rate_) + owed; }

    // The invoice bills the note of `rows` alone, an advance: what the
    // invoice paying the note off will ask is looked at too, so that the
    // note's invoices, which have asked `owed` short of what the note asks
    // before this one, ask together what the note asks (settleWithTheBalance).
    // Amounts in another currency than the company's are not looked at.
    void looksAhead(const host::CollectionSource& s, const std::vector<SourceRow>& rows, Money owed) {
        LookAhead ahead{owed, {}};
        for (const SourceRow& r : rows) {
            if (documents::InOtherCurrency(r.rate)) return;
            ahead.rows.push_back({lineFrom(s, r), r.taxable - r.impEvaso});
        }
        lookAhead_ = std::move(ahead);
    }

    void whole(const host::CollectionSource& s, const std::vector<SourceRow>& rows) {
        for (const SourceRow& r : rows) {
            const bool e = evades(s, r);
            host::CollectionInvoiceLine l = lineFrom(s, r);
            l.quantita = r.quantita;
            l.review = e;
            l.descrizione = r.descrizione;
            billWhole(l, r);
            l.um2 = r.um2;
            l.qta2 = r.qta2;
            if (e) {
                l.dataCons = r.dataCons;
                l.qte = r.qte;
                const Decimal8 open = r.quantita - r.qte;
                if (r.qtp.isZero() || r.qtp >= open) {
                    l.toTake = r.qtp.isZero() ? open : r.qtp;
                    l.state = kTakeFinal;
                    l.taken = open;
                } else {
                    l.toTake = r.qtp;
                    l.state = kTakePartial;
                    l.taken = r.qtp;
                }
            } else {
                // Not reviewed: the whole row goes to the invoice, as the documents run takes such a row.
                l.toTake = r.quantita;
            }
            lines_.push_back(std::move(l));
        }
    }

    // Bills what `left`, the money of this collection, covers of each row
    // beyond what the invoices made before billed of it (its processed
    // amount) and beyond what the money collected before covered of it (which,
    // collected without an invoice, stays for the balance or a documents run):
    // the row the money covers whole from its open part, the row where it runs
    // out by its share; a balance bills every row's rest. Each contribution
    // row is billed by what its fees' money covers of it the same way, never
    // below nothing. Answers the amount left beyond what the note asks.
    Money partial(db::Connection& c, const host::CollectionSource& s, const std::vector<SourceRow>& rows, Money left,
                  CollectionInvoiceMode mode) {
        const bool balance = mode == CollectionInvoiceMode::Balance;
        const documents::DocumentContext context{c, QString(), QString()};
        const Money before = documents::CollectedForDocument(context, s.esercizio, s.numero);
        const Money reached = before + left;
        const documents::CollectedCover cover = documents::CoverCollected(c, s.esercizio, s.numero, reached, cpa_);
        const documents::CollectedCover earlier = documents::CoverCollected(c, s.esercizio, s.numero, before, cpa_);
        // Where this collection's money begins on a row: past what is billed
        // of it and what the money before covered (below both, on a negative row).
        const auto from = [&](const SourceRow& r) {
            const auto found = earlier.rows.find(r.numRiga);
            const Money covered = found == earlier.rows.end() ? Money() : found->second.covered;
            return r.taxable.isNegative() ? std::min(r.impEvaso, covered) : std::max(r.impEvaso, covered);
        };
        vatInclusive_ = cover.vatInclusive;
        const std::map<long long, Money> ahead = balance ? std::map<long long, Money>() : billedAhead(rows, cover, earlier);
        // The lines stand in the order of the note's rows.
        for (const SourceRow& r : rows) {
            const auto found = cover.rows.find(r.numRiga);
            if (found == cover.rows.end()) continue;
            const documents::RowCover& rc = found->second;
            if (rc.contribution) {
                contribution(s, r, rc, from(r), balance);
                continue;
            }
            if (rc.costless) throw CollectionLineError{s.esercizio, s.numero, r.numRiga};
            const bool e = evades(s, r);
            const Money start = from(r);
            const bool paidOff = rc.state == documents::RowStateDone && start == r.impEvaso;
            if (const auto reduced = ahead.find(r.numRiga); reduced != ahead.end() && !r.taxable.isNegative()) {
                // Its discounts billed ahead of the money, the row bills what the money brings beyond them.
                const Money amount = documents::RoundAmount(
                    (paidOff ? r.taxable - r.impEvaso : std::max(rc.covered - start, Money())) + reduced->second,
                    decimals_, documents::AmountRounding::HalfUp);
                if (rc.state != documents::RowStateOpen && amount > Money()) {
                    adjustable_.push_back(partOfRow(r));
                    shareRow(s, r, e, amount);
                }
            } else if (balance || paidOff) {
                remainingRow(s, r, e);
            } else if (const bool negative = r.taxable.isNegative();
                       rc.state != documents::RowStateOpen && (negative ? rc.covered < start : rc.covered > start)) {
                // A negative row is billed with the row it reduces; the aim moves no cents on it.
                if (!negative) adjustable_.push_back(partOfRow(r));
                shareRow(s, r, e, documents::RoundAmount(rc.covered - start, decimals_, documents::AmountRounding::HalfUp));
            }
            // A row the money does not reach gets no line.
        }
        if (vatInclusive_) codes_[{s.esercizio, s.numero}] = codeAmounts(c, s, cover.rate);
        if (!vatRounding_) vatRounding_ = vatRoundingOf(c, s);
        // A balance closes the note: what its rows leave to bill is billed
        // exactly, and the money goes no further.
        if (balance || cover.collected <= cover.due) return Money();
        return reached - documents::InCompanyCurrency(cover.due, cover.rate);
    }

    // A contribution row billed by what the money of its fees covers of it
    // beyond `start`, or by its rest where `balance` or the row is paid off.
    // The money of its fees covering nothing more of it, it gets no line. A
    // negative contribution (worked on fees a discount took below nothing)
    // is billed with its fees as a positive one is; the aim moves no cents
    // on it.
    void contribution(const host::CollectionSource& s, const SourceRow& r, const documents::RowCover& rc, Money start,
                      bool balance) {
        const bool whole = balance || (rc.state == documents::RowStateDone && start == r.impEvaso);
        const Money amount = whole ? r.taxable - r.impEvaso : rc.covered - start;
        const bool negative = r.taxable.isNegative();
        if (negative ? amount >= Money() : amount <= Money()) return;
        if (!whole && !negative) adjustable_.push_back(partOfRow(r));
        contributionLine(s, r, amount, whole);
    }

    // By the row a block of money is walked for: what the negative rows of
    // its block were billed ahead of the money before this collection that
    // this collection's money reaches (a run's invoice billed a discount
    // whole, its fee lowered in the editor, say), in taxable of that row at
    // the discount's worth, negative. The money brings the block less that;
    // the row bills no more than the money brings.
    static std::map<long long, Money> billedAhead(const std::vector<SourceRow>& rows,
                                                  const documents::CollectedCover& cover,
                                                  const documents::CollectedCover& earlier) {
        std::map<long long, Money> ahead;
        for (const auto& [numRiga, rc] : cover.rows) {
            if (rc.contribution || !rc.taxable.isNegative() || rc.block == numRiga) continue;
            const auto open = std::find_if(rows.begin(), rows.end(),
                                           [numRiga = numRiga](const SourceRow& r) { return r.numRiga == numRiga; });
            const Money billed = open == rows.end() ? rc.taxable : open->impEvaso;
            const auto before = earlier.rows.find(numRiga);
            const Money coveredBefore = before == earlier.rows.end() ? Money() : before->second.covered;
            // Billed beyond what the money before covered, the rest of its reach is billed already.
            if (billed >= coveredBefore) continue;
            const Money reach = rc.covered - coveredBefore;
            const Money billsNow = std::min(rc.covered - billed, Money());
            if (reach < billsNow) ahead[rc.block] += atWorthOf(cover.rows.at(rc.block), rc, reach - billsNow);
        }
        return ahead;
    }

    // `taxable` of the discount `discount` turned into taxable of the row
    // `reduced` worth as much: each cent of a row's taxable is worth its
    // share of what the note asks over its taxable, so that a discount taxed
    // or withheld otherwise than its fee (a rate withheld without its code,
    // another VAT) takes off the fee's line exactly the money it gave.
    static Money atWorthOf(const documents::RowCover& reduced, const documents::RowCover& discount, Money taxable) {
        const __int128 denominator = __int128(discount.taxable.units()) * reduced.share.units();
        if (denominator == 0) return taxable;
        const __int128 numerator = __int128(taxable.units()) * discount.share.units() * reduced.taxable.units();
        return Money::fromUnits(fixed_detail::divideRounded(denominator < 0 ? -numerator : numerator,
                                                            denominator < 0 ? -denominator : denominator,
                                                            Rounding::HalfUp));
    }

    // Once every note's lines are made: an invoice taking an advance asks
    // the money it collects within a cent, its VAT and withholding worked
    // out over all its lines, the cents moved on the lines of the rows its
    // money reaches and leaves open (AimAtPiece), and with prices
    // including VAT a cent of a code's VAT (aimGross); a line left billing
    // nothing goes, its row billed by the next invoice. With prices
    // including VAT, the lines then carry their gross amounts.
    void finish() {
        // An invoice billing nothing is not aimed: it is not made.
        const bool billsSomething = std::any_of(lines_.begin() + std::ptrdiff_t(first_), lines_.end(),
                                                [](const host::CollectionInvoiceLine& l) { return !l.totImp.isZero(); });
        if (!adjustable_.empty()) {
            if (billsSomething) {
                const auto asksNow = [&] { return asksWithGross(); };
                // The rows are left their last cent for the invoice paying
                // them off, unless the aim needs it to come within a cent.
                std::vector<AdjustableLine> keepingACent = adjustable_;
                for (AdjustableLine& a : keepingACent)
                    a.most = std::max(a.least, Money::fromUnits((a.most.units() / kUnitsPerCent - 1) * kUnitsPerCent));
                AimAtPiece(lines_, keepingACent, piece_, asksNow);
                if ((asksNow() - piece_).abs() > kCent) AimAtPiece(lines_, adjustable_, piece_, asksNow);
                // A line leaving less than a cent of its row bills it whole:
                // no invoice could bill that rest alone.
                for (const AdjustableLine& a : adjustable_)
                    if (Money& taxable = lines_[a.line].totImp; !taxable.isZero() && a.most - taxable < kCent)
                        taxable = a.most;
                if (vatInclusive_) aimGross();
                if (lookAhead_) settleWithTheBalance();
            }
            for (auto a = adjustable_.rbegin(); a != adjustable_.rend(); ++a) {
                host::CollectionInvoiceLine& l = lines_[a->line];
                if (l.totImp.isZero())
                    lines_.erase(lines_.begin() + std::ptrdiff_t(a->line));
                else
                    l.costounitario = priceOf(l.totImp, l.aliquota);
            }
        }
        if (vatInclusive_) grossOfLines();
    }

private:
    // The line about to be made for a row the money reaches may bill nothing
    // (it then goes), and at most what the row leaves to bill: the cents an
    // advance's roundings take off its piece may complete the row, which the
    // invoice paying the note off then leaves alone.
    AdjustableLine partOfRow(const SourceRow& r) const { return {lines_.size(), Money(), r.taxable - r.impEvaso}; }

    // The invoices made from a note work their VAT and withholding out
    // each on its own lines, so that together they may ask a cent or two
    // off what the note asks, which no invoice after the one paying the
    // note off could give back. Of the splits asking its piece as near as
    // the aim came, an advance billing the note alone takes, where its
    // lines allow one, a split leaving rows whose invoice paying them off
    // asks exactly what the note's invoices then still owe. Where they
    // would otherwise end two cents off or more, it may ask a cent off its
    // piece (the next invoice asks that cent back) for a split leaving them
    // settled, or else a cent off at most; three cents off or more, two
    // cents off its piece for a split leaving them a cent off at most. The
    // moves are the aim's, cents of taxable on the lines of the rows its money
    // reaches, each within its bounds: up to three cents on one line, or a
    // cent on each of two; the cents moved off a row's cover are left for
    // the invoice paying the note off.
    void settleWithTheBalance() {
        const auto gap = [&] { return (asksWithGross() + restAsks() - lookAhead_->owed).abs(); };
        const Money gapBefore = gap();
        if (gapBefore.isZero()) return;
        const Money nearest = (asksWithGross() - piece_).abs();
        // An invoice the aim left off its piece (off for another reason than
        // its roundings) is left as it is.
        if (nearest > kCent.timesInt(2)) return;
        struct Pass {
            Money within, gap;
        };
        std::vector<Pass> passes{{nearest, Money()}};
        if (gapBefore > kCent) {
            const Money aCentOff = std::max(nearest, kCent);
            passes.insert(passes.end(), {{aCentOff, Money()}, {aCentOff, kCent}});
        }
        if (gapBefore > kCent.timesInt(2)) passes.push_back({std::max(nearest, kCent.timesInt(2)), kCent});
        for (const Pass& pass : passes) {
            const auto fits = [&] { return (asksWithGross() - piece_).abs() <= pass.within && gap() <= pass.gap; };
            for (size_t i = 0; i < adjustable_.size(); ++i) {
                for (const int cents : {-1, 1, -2, 2, -3, 3})
                    if (movedFits(adjustable_[i], cents, fits)) return;
                for (const int cents : {-1, 1}) {
                    Money& kept = lines_[adjustable_[i].line].totImp;
                    const Money before = kept;
                    if (move(adjustable_[i], cents))
                        for (size_t j = i + 1; j < adjustable_.size(); ++j)
                            for (const int other : {-1, 1})
                                if (movedFits(adjustable_[j], other, fits)) return;
                    kept = before;
                }
            }
        }
    }

    // Moves the line of `a` by `cents` of taxable, a bound passed taken as
    // it is; false, the line unchanged, where it stands at that bound or
    // would leave its row less than a cent (which no invoice could bill).
    bool move(const AdjustableLine& a, int cents) {
        Money& taxable = lines_[a.line].totImp;
        const std::optional<Money> tried = MovedWithin(a, taxable, cents);
        if (!tried || (!tried->isZero() && *tried != a.most && a.most - *tried < kCent)) return false;
        taxable = *tried;
        return true;
    }

    // Moves the line of `a` by `cents` and keeps the move where `fits`.
    bool movedFits(const AdjustableLine& a, int cents, const std::function<bool()>& fits) {
        Money& taxable = lines_[a.line].totImp;
        const Money before = taxable;
        if (move(a, cents) && fits()) return true;
        taxable = before;
        return false;
    }

    // What the invoice paying off the note looked at would ask: every row's
    // rest after this invoice's lines.
    Money restAsks() const {
        std::vector<host::CollectionInvoiceLine> rest;
        for (const LookAhead::Row& r : lookAhead_->rows) {
            Money left = r.open;
            for (size_t i = first_; i < lines_.size(); ++i)
                if (lines_[i].numRiga == r.line.numRiga) left -= lines_[i].totImp;
            if (left.isZero()) continue;
            rest.push_back(r.line);
            rest.back().totImp = left;
        }
        if (vatInclusive_) {
            // Prices with VAT: the rest's gross amounts, its codes processed by this invoice's lines too.
            std::map<NoteKey, std::map<QString, Money>> processed;
            for (const auto& [note, amounts] : codes_) processed[note] = amounts.processed;
            for (size_t i = first_; i < lines_.size(); ++i)
                processed[{lines_[i].esercizio, lines_[i].numero}][lines_[i].codIva.toUpper()] += lines_[i].totImp;
            grossOf(rest, 0, std::move(processed), {});
        }
        return asksOf(rest, 0);
    }

    static documents::AmountRounding vatRoundingOf(db::Connection& c, const host::CollectionSource& s) {
        const db::Recordset h = c.query(QStringLiteral("SELECT CodVal FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                                        {Value(s.esercizio), Value(s.numero)});
        return documents::VatRoundingFor(h.isEmpty() ? QString() : h.text(QStringLiteral("CodVal")));
    }

    // What the invoice asks, its total less its withholding, worked out as
    // its totals will be: its lines' taxable (with prices including VAT,
    // their gross) by VAT code, with the withholding of the rows they bill.
    Money asks() const { return asksOf(lines_, first_); }

    // The same, with prices including VAT the lines' gross amounts worked out first.
    Money asksWithGross() {
        if (vatInclusive_) grossOfLines();
        return asks();
    }

    // What an invoice of `lines` from `from` on asks, as above.
    Money asksOf(const std::vector<host::CollectionInvoiceLine>& lines, size_t from) const {
        using documents::AmountRounding;
        std::vector<documents::TotalsRow> totals;
        for (size_t i = from; i < lines.size(); ++i) {
            const host::CollectionInvoiceLine& l = lines[i];
            const RowFacts& row = facts_.at({l.esercizio, l.numero, l.numRiga});
            documents::TotalsRow t;
            t.vatCode = l.codIva;
            t.vatRate = l.aliquota;
            t.taxable = documents::RoundAmount(l.totImp, decimals_, AmountRounding::HalfUp);
            t.gross = documents::RoundAmount(l.gross.value_or(row.gross), decimals_, AmountRounding::HalfUp);
            t.withholdingCode = row.codRit;
            t.withholdingRate = row.aliqRit;
            t.withholdingNotSubject = row.notSubject;
            totals.push_back(t);
        }
        documents::TotalsRules rules;
        rules.decimals = decimals_;
        rules.vatRounding = vatRounding_.value_or(documents::AmountRounding::HalfUp);
        rules.vatInclusive = vatInclusive_;
        rules.skipZeroTaxable = true;
        rules.emptyVatCodeIsEntry = false;
        const documents::DocumentTotals sum = documents::SumDocument(totals, rules);
        return sum.total - sum.withholdingAmount;
    }

    // The unit price of a line billing `amount` of taxable, in the note's
    // terms: with VAT when the note's prices include it, so that the invoice
    // made from it, which keeps the note's choice, takes the same taxable back.
    Decimal8 priceOf(Money amount, Decimal8 vatRate) const {
        const Decimal8 net = amount.to<8>(Rounding::HalfUp);
        return vatInclusive_ ? documents::PriceWithVat(net, vatRate, Decimal8::places) : net;
    }

    // Prices with VAT: a row's taxable has four places, the invoices' taxable
    // of a VAT code is taken back from their lines' gross amounts in cents.
    // Each line bills its row's exact amount and gives its invoice, with VAT,
    // the cents the note's processed amount of the code reaches with it (what
    // that amount rounds to after the line less what it rounded to before);
    // once every row of the code is processed, that amount is the note's own
    // taxable of the code, which the note takes back from its rows' gross
    // amounts added up and may differ by a cent from its rows' taxables added
    // up. The invoice's last line of each code so billed takes the cents of
    // VAT that make their gross give back exactly their taxable. So the
    // invoices made from a note bill together, for each code, the note's
    // taxable of that code, whatever the pieces, each with its own VAT. A
    // note billed whole in a grouped invoice keeps its rows' own amounts:
    // the invoice then takes the taxable of a code back from its gross in
    // all, which may differ by a cent from the notes' taxables added up.
    // By VAT code: what the note's rows of the code were processed, their
    // taxable, and the note's own taxable of the code.
    struct CodeAmounts {
        std::map<QString, Money> processed, rowsTaxable, noteTaxable;
    };

    static CodeAmounts codeAmounts(db::Connection& c, const host::CollectionSource& s, Decimal8 rate) {
        CodeAmounts k;
        auto& [processed, rowsTaxable, noteTaxable] = k;
        const std::map<long long, Money> billed = documents::BilledOfRows(c, s.esercizio, s.numero);
        // A note in another currency in its own amounts, as what its rows were billed.
        const bool own = documents::InOtherCurrency(rate);
        c.forEachRow(QStringLiteral("SELECT CodIVA, Stato, c_TotImp, NumRiga, TotImp FROM MovimentiMagazzino "
                                    "WHERE Esercizio = ? AND Numero = ?"),
                     {Value(s.esercizio), Value(s.numero)}, [&](const db::RowView& v) {
                         if (v.value(1).toInt() == documents::RowStateCancelled) return true;
                         const QString code = db::TextOf(v.value(0)).toUpper();
                         const auto row = billed.find(v.value(3).toInt());
                         if (row != billed.end()) processed[code] += row->second;
                         rowsTaxable[code] += db::MoneyOf(v.value(own ? 4 : 2));
                         return true;
                     });
        c.forEachRow(QStringLiteral("SELECT x.Codice, x.c_Dbl1, x.dbl1 FROM MovMagExt x JOIN MovMagTestata h ON "
                                    "h.ID = x.IDRec WHERE h.Esercizio = ? AND h.Numero = ? AND x.Tipo = 'IVA'"),
                     {Value(s.esercizio), Value(s.numero)}, [&](const db::RowView& v) {
                         noteTaxable[db::TextOf(v.value(0)).toUpper()] += db::MoneyOf(v.value(own ? 2 : 1));
                         return true;
                     });
        return k;
    }

    void grossOfLines() {
        std::map<NoteKey, std::map<QString, Money>> processed;
        for (const auto& [note, amounts] : codes_) processed[note] = amounts.processed;
        grossOf(lines_, first_, std::move(processed), grossNudge_);
    }

    // The gross amounts of the invoice of `lines` from `from` on, the notes'
    // codes processed by `processed` before it, the gross of a code moved
    // by `nudges` where that gives back its taxable.
    void grossOf(std::vector<host::CollectionInvoiceLine>& lines, size_t from,
                 std::map<NoteKey, std::map<QString, Money>> processed, const std::map<QString, int>& nudges) const {
        using documents::AmountRounding;
        // What `amount` of the note's rows' taxable of `code` comes to, in
        // cents: the rows' taxable whole comes to the note's own taxable of the code.
        const auto cents = [&](const CodeAmounts& amounts, const QString& code, Money amount) {
            const auto note = amounts.noteTaxable.find(code);
            const auto rows = amounts.rowsTaxable.find(code);
            if (note != amounts.noteTaxable.end() && rows != amounts.rowsTaxable.end() && amount == rows->second)
                amount = note->second;
            return documents::RoundAmount(amount, decimals_, AmountRounding::HalfUp);
        };
        struct CodeLines {
            Money taxable, gross;
            std::optional<size_t> last;
            Decimal8 rate;
        };
        std::map<QString, CodeLines> codes;
        for (size_t i = from; i < lines.size(); ++i) {
            host::CollectionInvoiceLine& l = lines[i];
            // A line of a note billed whole keeps its own amounts.
            const auto note = codes_.find({l.esercizio, l.numero});
            if (note == codes_.end()) continue;
            const QString code = l.codIva.toUpper();
            Money& before = processed[note->first][code];
            const Money billed = cents(note->second, code, before + l.totImp) - cents(note->second, code, before);
            before += l.totImp;
            CodeLines& k = codes[code];
            k.taxable += billed;
            k.rate = l.aliquota;
            // A line whose taxable rounds to nothing counts in no summary: its
            // cents go with the code's other lines.
            if (documents::RoundAmount(l.totImp, decimals_, AmountRounding::HalfUp).isZero()) {
                l.gross = Money();
                continue;
            }
            l.gross = billed + documents::PercentOf(billed, l.aliquota, decimals_, AmountRounding::HalfUp);
            k.gross += *l.gross;
            k.last = i;
        }
        for (const auto& [code, k] : codes) {
            if (!k.last) continue;
            Money gross = k.taxable + documents::PercentOf(k.taxable, k.rate, decimals_, AmountRounding::HalfUp);
            // A cent either side may give back the same taxable: the aim may take it.
            const auto nudge = nudges.find(code);
            if (nudge != nudges.end()) {
                const Money nudged = gross + Money::fromUnits(nudge->second * kUnitsPerCent);
                if (documents::TaxablePartOf(nudged, k.rate, decimals_, AmountRounding::HalfUp) == k.taxable)
                    gross = nudged;
            }
            *lines[*k.last].gross += gross - k.gross;
        }
    }

    // Prices with VAT: where moving taxable left the invoice off its piece,
    // the gross of a code may take a cent either side that gives back the
    // same taxable (its VAT a cent more or less), as long as that brings
    // what the invoice asks nearer.
    void aimGross() {
        std::set<QString> codes;
        for (size_t i = first_; i < lines_.size(); ++i) codes.insert(lines_[i].codIva.toUpper());
        const auto distance = [&] { return (asksWithGross() - piece_).abs(); };
        Money nearest = distance();
        for (const QString& code : codes) {
            if (nearest.isZero()) break;
            for (const int cents : {-1, 1}) {
                grossNudge_[code] = cents;
                const Money tried = distance();
                if (tried < nearest) {
                    nearest = tried;
                    break;
                }
                grossNudge_.erase(code);
            }
        }
    }

    static bool evades(const host::CollectionSource& s, const SourceRow& r) {
        return s.richiediEvasione && (!r.totImp.isZero() || !r.articolo.isEmpty());
    }

    // The row where the money runs out: an advance of its share.
    void shareRow(const host::CollectionSource& s, const SourceRow& r, bool e, Money share) {
        host::CollectionInvoiceLine l = lineFrom(s, r);
        l.quantita = Decimal8::fromInt(1);
        l.review = e;
        if (e) {
            l.dataCons = r.dataCons;
            l.qte = r.qte;
        }
        l.toTake = Decimal8::fromInt(1);
        l.state = kTakeAmountPartial;
        l.taken = e ? Decimal8::fromInt(1) - r.qte : Decimal8::fromInt(1);
        l.descrizione = r.descrizione + kAdvanceSuffix;
        l.costounitario = priceOf(share, r.aliquota);
        l.totImp = share;
        lines_.push_back(std::move(l));
    }

    // What the quantity already taken of a row under review is worth, priced
    // as the documents run prices the quantity it takes; nothing beyond what
    // the row was billed.
    Money worthOfQuantityTaken(const SourceRow& r, bool e) const {
        if (!e || r.qte <= Decimal8() || r.qte >= r.quantita) return Money();
        const Decimal8 net = documents::NetPrice(r.costounitario, {r.sc1, r.sc2, r.sc3, r.scExtra}, r.scVal);
        const Money worth =
            documents::AmountsOfPrice(r.qte, net, r.scInc1, r.scInc2, r.aliquota, decimals_, vatInclusive_).totImp;
        return r.impEvaso.isNegative() ? std::max(worth, r.impEvaso) : std::min(worth, r.impEvaso);
    }

    // A row paid off: billed whole, less the advances its processed amount
    // records. A row under review whose quantity was taken in part bills the
    // quantity left, less only what was billed beyond the quantity taken.
    void remainingRow(const host::CollectionSource& s, const SourceRow& r, bool e) {
        const bool hadAdvances = !r.impEvaso.isZero();
        const Money taken = worthOfQuantityTaken(r, e), beyond = r.impEvaso - taken;
        host::CollectionInvoiceLine l = lineFrom(s, r);
        l.quantita = r.quantita;
        l.review = e;
        if (e) {
            l.dataCons = r.dataCons;
            l.qte = r.qte;
            l.taken = r.quantita - r.qte;
        }
        l.toTake = r.quantita - r.qte;
        // With prices including VAT the row is billed by its own amount, so that its line carries the gross
        // amount the invoice's taxable is taken back from.
        l.state = hadAdvances || vatInclusive_ ? kTakeAmountBalance : kTakeFinal;
        l.descrizione = r.descrizione;
        billWhole(l, r);
        l.totImp -= taken;
        lines_.push_back(std::move(l));
        if (beyond.isZero()) return;
        host::CollectionInvoiceLine a = lineFrom(s, r);
        a.quantita = Decimal8::fromInt(-1);
        a.review = false;
        a.toTake = Decimal8::fromInt(-1);
        a.state = kTakeAdvance;
        a.taken = Decimal8::fromInt(-1);
        a.descrizione = kAdvancesPaid;
        a.costounitario = priceOf(beyond, r.aliquota);
        a.totImp = -beyond;
        lines_.push_back(std::move(a));
    }

    // A contribution row billed by `amount`; `whole` closes it.
    void contributionLine(const host::CollectionSource& s, const SourceRow& r, Money amount, bool whole) {
        host::CollectionInvoiceLine l = lineFrom(s, r);
        l.quantita = Decimal8::fromInt(1);
        l.review = true;
        l.toTake = Decimal8::fromInt(1);
        l.state = whole ? kTakeAmountBalance : kTakeAmountPartial;
        l.taken = Decimal8::fromInt(1);
        l.costounitario = priceOf(amount, r.aliquota);
        l.totImp = amount;
        lines_.push_back(std::move(l));
    }

    struct RowFacts {
        QString codRit;
        Decimal8 aliqRit, notSubject;
        Money gross;
    };

    const std::optional<documents::ContributionService>& cpa_;
    int decimals_;
    size_t first_;  // the invoice's first line
    std::vector<host::CollectionInvoiceLine>& lines_;
    bool vatInclusive_ = false;  // the prices of the notes being billed include VAT
    std::optional<documents::AmountRounding> vatRounding_;  // of the first note billed by its money
    Decimal8 rate_ = Decimal8::fromInt(1);                 // of the notes billed: the invoice's exchange rate
    Money piece_;                                          // what the invoice collects, in its currency
    std::vector<AdjustableLine> adjustable_;               // the lines of the rows left open
    std::map<std::tuple<int, long long, long long>, RowFacts> facts_;  // by note and row
    std::map<NoteKey, CodeAmounts> codes_;  // prices with VAT: of each note billed by its money
    std::map<QString, int> grossNudge_;     // prices with VAT: cents the aim moved the gross of a code by
    // An advance billing one note alone: what the note's invoices will owe
    // after it, with its rows left to bill and what each leaves.
    struct LookAhead {
        Money owed;
        struct Row {
            host::CollectionInvoiceLine line;
            Money open;
        };
        std::vector<Row> rows;
    };
    std::optional<LookAhead> lookAhead_;
};

// What the invoices made at the note's earlier collections, each billing
// this note alone, asked short of the money those collections brought (a
// cent or two an advance may leave at its bounds; what they asked beyond it,
// negative), in the note's currency: the next advance asks it back.
Money askedShortOfCollected(db::Connection& c, int esercizio, long long numero) {
    std::map<long long, Money> collected;  // by invoice (MovMagTestata.ID)
    Decimal8 rate;                         // the note's: in another currency, its own amounts
    c.forEachRow(QStringLiteral("SELECT r.Lng1, r.c_Pagato, r.Pagato, r.Cambio FROM ScadRighe r JOIN Scadenze s ON "
                                "s.Esercizio = r.Esercizio AND s.Numero = r.Numero WHERE s.Esercizio = ? AND "
                                "s.NumRegMag = ? AND r.Lng1 <> 0"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     rate = db::DecimalOf(v.value(3));
                     collected[v.value(0).toInt()] += db::MoneyOf(v.value(documents::InOtherCurrency(rate) ? 2 : 1));
                     return true;
                 });
    Money shortfall;
    for (const auto& [invoice, money] : collected) {
        if (money <= Money()) continue;  // its collection cancelled: the invoice stands for money no longer in
        const db::Recordset h = c.query(
            QStringLiteral("SELECT h.c_Totale, h.c_TotRit, h.Totale FROM MovMagTestata h WHERE h.ID = ? AND NOT EXISTS "
                           "(SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND m.Numero = "
                           "h.Numero AND m.RifNumero <> 0 AND NOT (m.RifEsercizio = ? AND m.RifNumero = ?))"),
            {Value(invoice), Value(esercizio), Value(numero)});
        if (h.isEmpty()) continue;
        // The header keeps its withholding in company currency only.
        const Money withheld = documents::InDocumentCurrency(h.money(QStringLiteral("c_TotRit")), rate);
        shortfall += money - (documents::InOtherCurrency(rate) ? h.money(QStringLiteral("Totale")) - withheld
                                                               : h.money(QStringLiteral("c_Totale")) - withheld);
    }
    return shortfall;
}

// What the note (esercizio, numero) asks less what the standing documents
// made from it asked, each its total less its withholding; none where one
// of them bills another note too or is credited: what the note's own
// invoices asked is not then known apart.
std::optional<Money> owedByInvoicesOfNote(db::Connection& c, int esercizio, long long numero) {
    const db::Recordset note = c.query(
        QStringLiteral("SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
        {Value(esercizio), Value(numero)});
    if (note.isEmpty()) return std::nullopt;
    std::optional<Money> owed = note.money(QStringLiteral("c_Totale")) - note.money(QStringLiteral("c_TotRit"));
    c.forEachRow(
        QStringLiteral("SELECT h.c_Totale, h.c_TotRit, (SELECT COUNT(*) FROM MovimentiMagazzino o WHERE o.Esercizio = "
                       "h.Esercizio AND o.Numero = h.Numero AND o.RifNumero <> 0 AND NOT (o.RifEsercizio = ? AND "
                       "o.RifNumero = ?)) + (SELECT COUNT(*) FROM MovimentiMagazzino k WHERE k.RifEsercizio = "
                       "h.Esercizio AND k.RifNumero = h.Numero) AS Others FROM MovMagTestata h WHERE EXISTS (SELECT 1 "
                       "FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND m.Numero = h.Numero AND "
                       "m.RifEsercizio = ? AND m.RifNumero = ?)"),
        {Value(esercizio), Value(numero), Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
            if (v.value(2).toInt() != 0) {
                owed.reset();
                return false;
            }
            *owed -= db::MoneyOf(v.value(0)) - db::MoneyOf(v.value(1));
            return true;
        });
    return owed;
}

}  // namespace

QString CollectionLineError::message() const {
    return QStringLiteral("La riga %1 del documento (esercizio %2, registrazione %3) ha un fattore di scorporo "
                          "nullo o negativo: impossibile ricavare l'imponibile dall'importo incassato.")
        .arg(numRiga)
        .arg(esercizio)
        .arg(numero);
}

void BuildCollectionInvoiceLines(db::Connection& connection, const std::vector<CollectionInvoicePart>& parts,
                                 int decimals, const std::optional<documents::ContributionService>& contribution,
                                 std::vector<host::CollectionInvoiceLine>& lines) {
    LineBuilder builder(contribution, decimals, lines);
    for (const CollectionInvoicePart& part : parts) {
        Money left = part.amount;
        for (const host::CollectionSource& s : part.sources) {
            const std::vector<SourceRow> rows = openRows(connection, s.esercizio, s.numero);
            builder.remember(s, rows);
            if (parts.size() == 1 && part.sources.size() == 1 && part.mode == CollectionInvoiceMode::Advance)
                if (const std::optional<Money> owed = owedByInvoicesOfNote(connection, s.esercizio, s.numero))
                    builder.looksAhead(s, rows, *owed);
            // A note whose rows were billed in part before (its collection
            // deleted, the invoice kept) is billed by what its rows leave, though
            // its whole amount is collected.
            const bool billedBefore =
                std::any_of(rows.begin(), rows.end(), [](const SourceRow& r) { return !r.impEvaso.isZero(); });
            if (part.mode == CollectionInvoiceMode::Whole && !billedBefore) {
                builder.whole(s, rows);
                left = Money();
            } else {
                left = builder.partial(connection, s, rows, left,
                                       part.mode == CollectionInvoiceMode::Whole ? CollectionInvoiceMode::Balance
                                                                                 : part.mode);
            }
        }
        // An advance asks its piece and what the note's earlier invoices asked short of theirs.
        Money owed;
        if (part.mode == CollectionInvoiceMode::Advance && !part.sources.empty())
            owed = askedShortOfCollected(connection, part.sources.front().esercizio, part.sources.front().numero);
        builder.collects(part.amount - left, owed);
    }
    builder.finish();
}

}  // namespace velmarp::collections
