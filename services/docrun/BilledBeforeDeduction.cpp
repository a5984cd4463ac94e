/*
 * Prices a quantity of a row, and turns money already billed into a line of quantity -1 priced at
 * that money. BilledBeforeDeduction makes the line and DeductionWithin lowers it; both set the
 * amounts through deducting, so that price, net and gross stay in step.
 */
#include "docrun/BilledBeforeDeduction.h"

#include "calc/AmountMath.h"
#include "calc/PricedAmounts.h"

namespace velmarp::services {

namespace {

// The line's amounts made to deduct `billed`.
void deducting(const DocSource& s, DocLine& l, Money billed) {
    const Decimal8 net = billed.to<8>(Rounding::HalfUp);
    // With VAT-inclusive prices only the unit price and gross carry the VAT: 100.00 billed at 22%
    // gives a price of 122, totImp -100.00 and gross -122.00.
    l.costounitario = l.przNetto = s.vatInclusive ? documents::PriceWithVat(net, l.aliquota, Decimal8::places) : net;
    l.totImp = -billed;
    if (s.vatInclusive)
        l.gross = -(billed + documents::PercentOf(documents::RoundAmount(billed, 2, documents::AmountRounding::HalfUp),
                                                  l.aliquota, 2, documents::AmountRounding::HalfUp));
}

}  // namespace

Money WorthOfQuantity(const DocSource& s, const DocLine& l, Decimal8 quantity, int decimals) {
    const Decimal8 net = documents::NetPrice(l.costounitario, {l.sc1, l.sc2, l.sc3, l.scExtra}, l.scVal);
    return documents::AmountsOfPrice(quantity, net, l.scInc1, l.scInc2, l.aliquota, decimals, s.vatInclusive).totImp;
}

DocLine BilledBeforeDeduction(const DocSource& s, const DocLine& whole, Money billed) {
    DocLine l;
    l.esercizio = whole.esercizio;
    l.numero = whole.numero;
    l.numRiga = whole.numRiga;
    l.articolo = whole.articolo;
    l.um = whole.um;
    l.deposito = whole.deposito;
    l.codIva = whole.codIva;
    l.aliquota = whole.aliquota;
    l.quantita = l.toTake = l.taken = Decimal8::fromInt(-1);
    l.state = TakeAdvance;
    l.descrizione = QStringLiteral("(Acconti già versati)");
    deducting(s, l, billed);
    return l;
}

DocLine DeductionWithin(const DocSource& s, const DocLine& l, Money worth) {
    const Money billed = -l.totImp;
    // Compares sizes only when both have the same sign: 80 billed against a worth of 50 is lowered
    // to 50, against 90 it stays 80.
    if (worth.isZero() || billed.isNegative() != worth.isNegative() || billed.abs() <= worth.abs())
        return l;
    DocLine lowered = l;
    deducting(s, lowered, worth);
    return lowered;
}

}  // namespace velmarp::services
