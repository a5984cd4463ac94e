#include "collect/CollectionInvoiceLines.h"

#include <optional>

#include "calc/AmountMath.h"
#include "core/Withholding.h"
#include "db/TypedValue.h"

namespace velmarp::collections {

namespace {

// Taking states of the documents run.
constexpr int kTakeFinal = -1;
constexpr int kTakePartial = 0;
constexpr int kTakeAmountPartial = 1;
constexpr int kTakeAmountBalance = -2;
constexpr int kTakeAdvance = -3;

const Money kTolerance = Money::fromUnits(100);  // 0.01
const QString kAdvanceSuffix = QStringLiteral(" (Acconto)");
const QString kAdvancesPaid = QStringLiteral("(Acconti già versati)");
const QString kRoundingText = QStringLiteral("Arrotondamento per saldi parziali precedenti");

struct SourceRow {
    long long numRiga = 0;
    QString articolo, um, deposito, descrizione, codIva, um2;
    Decimal8 quantita, qte, qtp, costounitario, sc1, sc2, sc3, scExtra, scVal, przNetto, scInc1, scInc2, aliquota,
        aliqRit, qta2, notSubjectRit;
    QDateTime dataCons;
    Money totImp, cTotImp, impEvaso;
    int tipoZaru = 0;
    bool gestioneRit = false, gestioneCpa = false;
};

std::vector<SourceRow> openRows(db::Connection& c, int esercizio, long long numero) {
    std::vector<SourceRow> rows;
    c.forEachRow(
        QStringLiteral("SELECT m.NumRiga, m.Articolo, m.UM, m.Deposito, m.Descrizione, m.CodIVA, m.UM2, m.Quantita, "
                       "m.Qte, m.Qtp, m.Costounitario, m.sc1, m.sc2, m.sc3, m.scExtra, m.scVal, m.PrzNetto, m.scInc1, "
                       "m.scInc2, m.Aliquota, m.AliqRit, m.Qta2, m.DataCons, m.TotImp, m.c_TotImp, m.ImpEvaso, "
                       "m.TipoZaru, t.GestioneRit, t.GestioneCPA, w.dbl3 "
                       "FROM MovimentiMagazzino m LEFT JOIN TipiDoc t ON t.Codice = m.TipoDoc "
                       "LEFT JOIN Tabelle w ON w.Cat = 'RI' AND w.Cod = m.CodRit "
                       "WHERE m.Esercizio = ? AND m.Numero = ? AND m.Stato < 8 ORDER BY m.NumRiga"),
        {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
            SourceRow r;
            r.numRiga = v.value(0).toInt();
            r.articolo = db::TextOf(v.value(1));
            r.um = db::TextOf(v.value(2));
            r.deposito = db::TextOf(v.value(3));
            r.descrizione = db::TextOf(v.value(4));
            r.codIva = db::TextOf(v.value(5));
            r.um2 = db::TextOf(v.value(6));
            Decimal8* decimals[] = {&r.quantita, &r.qte,   &r.qtp,      &r.costounitario, &r.sc1,
                                    &r.sc2,      &r.sc3,   &r.scExtra,  &r.scVal,         &r.przNetto,
                                    &r.scInc1,   &r.scInc2, &r.aliquota, &r.aliqRit,      &r.qta2};
            for (int i = 0; i < 15; ++i) *decimals[i] = v.value(7 + i).isNull() ? Decimal8() : v.value(7 + i).toDecimal();
            r.dataCons = v.value(22).isNull() ? QDateTime() : v.value(22).toDateTime();
            r.totImp = db::MoneyOf(v.value(23));
            r.cTotImp = db::MoneyOf(v.value(24));
            r.impEvaso = db::MoneyOf(v.value(25));
            r.tipoZaru = int(v.value(26).toInt());
            r.gestioneRit = !v.value(27).isNull() && v.value(27).toBool();
            r.gestioneCpa = !v.value(28).isNull() && v.value(28).toBool();
            if (!v.value(29).isNull()) r.notSubjectRit = v.value(29).toDecimal();
            rows.push_back(std::move(r));
            return true;
        });
    return rows;
}

Decimal8 rate(Decimal8 percent) { return divide<8>(percent, Decimal8::fromInt(100), Rounding::HalfUp); }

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
public:
    LineBuilder(const std::optional<documents::ContributionService>& cpa, int decimals, std::vector<host::CollectionInvoiceLine>& lines)
        : cpa_(cpa), decimals_(decimals), lines_(lines) {}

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

    // Takes rows while the amount lasts; answers the amount left.
    Money partial(const host::CollectionSource& s, const std::vector<SourceRow>& rows, Money left,
                  CollectionInvoiceMode mode) {
        Money cpaBase;
        bool cpaSeen = false;
        for (const SourceRow& r : rows) {
            if (left <= Money()) break;
            const bool fee = r.tipoZaru == 0;
            const Decimal8 cpa = (fee && r.gestioneCpa && cpa_) ? rate(cpa_->percent) : Decimal8();
            if (!cpa.isZero()) cpaSeen = true;
            const Decimal8 vat = rate(r.aliquota);
            const Decimal8 rit =
                (fee && r.gestioneRit) ? rate(WithheldPercentOfFee(r.aliqRit, r.notSubjectRit)) : Decimal8();
            const Decimal8 factor = Decimal8::fromInt(1) + cpa + vat + multiply<8>(cpa, vat, Rounding::HalfUp) - rit;
            if (factor <= Decimal8()) throw CollectionLineError{s.esercizio, s.numero, r.numRiga};
            const Money covered = documents::DivideAmount(left, factor, Money::places, documents::AmountRounding::HalfUp);
            const bool hadAdvances = !r.impEvaso.isZero();
            const Money open = hadAdvances ? r.cTotImp - r.impEvaso : r.cTotImp;
            const bool e = evades(s, r);
            Money share;
            if (open - covered > kTolerance) {
                share = documents::RoundAmount(covered, decimals_, documents::AmountRounding::HalfUp);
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
                l.costounitario = share.to<8>(Rounding::HalfUp);
                l.totImp = share;
                lines_.push_back(std::move(l));
            } else {
                share = open;
                host::CollectionInvoiceLine l = lineFrom(s, r);
                l.quantita = r.quantita;
                l.review = e;
                if (e) {
                    l.dataCons = r.dataCons;
                    l.qte = r.qte;
                    l.taken = r.quantita - r.qte;
                }
                l.toTake = r.quantita - r.qte;
                l.state = hadAdvances ? kTakeAmountBalance : kTakeFinal;
                l.descrizione = r.descrizione;
                billWhole(l, r);
                lines_.push_back(std::move(l));
                if (hadAdvances) {
                    anchor_ = lines_.size() - 1;
                    host::CollectionInvoiceLine a = lineFrom(s, r);
                    a.quantita = Decimal8::fromInt(-1);
                    a.review = false;
                    a.toTake = Decimal8::fromInt(-1);
                    a.state = kTakeAdvance;
                    a.taken = Decimal8::fromInt(-1);
                    a.descrizione = kAdvancesPaid;
                    a.costounitario = r.impEvaso.to<8>(Rounding::HalfUp);
                    a.totImp = -r.impEvaso;
                    lines_.push_back(std::move(a));
                }
            }
            if (!cpa.isZero()) cpaBase += documents::MultiplyAmount(share, cpa, Money::places,
                                                                    documents::AmountRounding::HalfUp);
            left = documents::RoundAmount(
                left - documents::MultiplyAmount(share, factor, Money::places, documents::AmountRounding::HalfUp),
                decimals_, documents::AmountRounding::HalfUp);
        }
        if (cpaSeen && cpa_) contributionLine(s, rows, cpaBase, mode);
        if (mode == CollectionInvoiceMode::Balance) {
            if (!left.isZero() && anchor_) roundingLine(left);
            left = Money();
        }
        return left;
    }

private:
    static bool evades(const host::CollectionSource& s, const SourceRow& r) {
        return s.richiediEvasione && (!r.totImp.isZero() || !r.articolo.isEmpty());
    }

    void contributionLine(const host::CollectionSource& s, const std::vector<SourceRow>& rows, Money base,
                          CollectionInvoiceMode mode) {
        const Money amount = documents::RoundAmount(base, decimals_, documents::AmountRounding::HalfUp);
        for (const SourceRow& r : rows) {
            if (r.articolo.compare(cpa_->code, Qt::CaseInsensitive) != 0) continue;
            host::CollectionInvoiceLine l = lineFrom(s, r);
            l.quantita = Decimal8::fromInt(1);
            l.review = true;
            l.toTake = Decimal8::fromInt(1);
            l.state = mode == CollectionInvoiceMode::Balance ? kTakeAmountBalance : kTakeAmountPartial;
            l.taken = Decimal8::fromInt(1);
            l.costounitario = amount.to<8>(Rounding::HalfUp);
            l.totImp = amount;
            lines_.push_back(std::move(l));
            return;
        }
    }

    void roundingLine(Money left) {
        const host::CollectionInvoiceLine& anchor = lines_[*anchor_];
        host::CollectionInvoiceLine l;
        l.esercizio = anchor.esercizio;
        l.numero = anchor.numero;
        l.numRiga = anchor.numRiga;
        l.quantita = Decimal8::fromInt(1);
        l.review = true;
        l.toTake = Decimal8::fromInt(1);
        l.state = kTakeAmountBalance;
        l.taken = Decimal8();
        l.descrizione = kRoundingText;
        l.costounitario = left.to<8>(Rounding::HalfUp);
        l.codIva = QStringLiteral("FC");
        l.aliquota = Decimal8();
        l.totImp = left;
        lines_.push_back(std::move(l));
    }

    const std::optional<documents::ContributionService>& cpa_;
    int decimals_;
    std::vector<host::CollectionInvoiceLine>& lines_;
    std::optional<size_t> anchor_;
};

}  // namespace

QString CollectionLineError::message() const {
    return QStringLiteral("La riga %1 del documento (esercizio %2, registrazione %3) ha un fattore di scorporo "
                          "nullo o negativo: impossibile ricavare l'imponibile dall'importo incassato.")
        .arg(numRiga)
        .arg(esercizio)
        .arg(numero);
}

void BuildCollectionInvoiceLines(db::Connection& connection, const std::vector<host::CollectionSource>& sources,
                                 Money amount, CollectionInvoiceMode mode, int decimals,
                                 const std::optional<documents::ContributionService>& contribution,
                                 std::vector<host::CollectionInvoiceLine>& lines) {
    LineBuilder builder(contribution, decimals, lines);
    Money left = amount;
    for (const host::CollectionSource& s : sources) {
        const std::vector<SourceRow> rows = openRows(connection, s.esercizio, s.numero);
        if (mode == CollectionInvoiceMode::Whole)
            builder.whole(s, rows);
        else
            left = builder.partial(s, rows, left, mode);
    }
}

}  // namespace velmarp::collections
