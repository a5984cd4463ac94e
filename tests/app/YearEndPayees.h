#pragma once
// Test support: the payees of an office's history over a year end. The
// office pays the fee bills of professionals and occasional workers, dated in
// December and January, with withholding on the fee and on the INPS
// contribution charged with it (a fund's contribution and expenses are not
// subject), in pieces across the year end, at times leaving part unpaid. The
// accounting program that shares the company database records each payment
// as a movement with its withholding entry: the payment's share of the bill's
// figures. From the bills and payments alone this works out again what each
// year's certificates hold and what each month's F24 pays.

#include <QDate>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::test {

// The figures of a withholding entry or of a certificate's lines.
struct PayeeFigures {
    Money subject, notSubject, tax, inps, inail;
    Money net() const { return subject + notSubject - tax; }
    void add(const PayeeFigures& f) {
        subject += f.subject;
        notSubject += f.notSubject;
        tax += f.tax;
        inps += f.inps;
        inail += f.inail;
    }
    PayeeFigures less(const PayeeFigures& f) const {
        return {subject - f.subject, notSubject - f.notSubject, tax - f.tax, inps - f.inps, inail - f.inail};
    }
};

struct PayeePayment {
    QDate day;
    Money amount;  // what the payee received, the withholding kept back
};

// A payee's bill: its figures as billed and its payments in the order they were made.
struct PayeeBill {
    int payee = 0;  // the history's first payee or its second
    QString causal; // "A" lavoro autonomo, "M" prestazioni occasionali
    QString series;
    int number = 0;
    QDate date;
    PayeeFigures figures;
    std::vector<PayeePayment> payments;

    // What the bill asks the office to pay: its figures less the withholding.
    Money due() const { return figures.net(); }
    QString document() const { return series.isEmpty() ? QString::number(number) : QStringLiteral("%1/%2").arg(number).arg(series); }

    // What the payments up to `covered` bring of the bill's figures: each
    // figure × covered / due, to the cent, a half up.
    PayeeFigures paidBy(Money covered) const {
        const auto share = [&](Money figure) {
            const __int128 n = __int128(figure.units()) * covered.units() * 2;
            const __int128 d = __int128(due().units()) * 100 * 2;
            return Money::fromUnits(int64_t((n + d / 2) / d) * 100);
        };
        const PayeeFigures& f = figures;
        return {share(f.subject), share(f.notSubject), share(f.tax), share(f.inps), share(f.inail)};
    }
    // What the bill's payments made up to `end` (none: every one) brought.
    PayeeFigures paidUpTo(const QDate& end) const {
        Money covered;
        for (const PayeePayment& p : payments)
            if (!end.isValid() || p.day <= end) covered += p.amount;
        return paidBy(covered);
    }
    // The withholding entry of each payment, as the accounting program records
    // it: what that payment brought of the bill's figures.
    std::vector<PayeeFigures> entries() const {
        std::vector<PayeeFigures> out;
        Money covered;
        for (const PayeePayment& p : payments) {
            const PayeeFigures before = paidBy(covered);
            covered += p.amount;
            out.push_back(paidBy(covered).less(before));
        }
        return out;
    }
};

struct PayeeHistory {
    int payees = 1;
    std::vector<PayeeBill> bills;
};

inline const QDate kPayeesFirstDay(2026, 12, 1), kPayeesLastDay(2027, 1, 31);

// The payees' history of `seed`, drawn apart from the clients' so that a seed
// draws the clients' history it always drew: one or two payees with one to
// three bills each, a third under the occasional workers' causal; a fee
// from 50 to 2.000 with at times its 4 % INPS contribution (subject) or a
// fund's 4 % (not subject), at times expenses, at times the INPS and INAIL
// contributions borne by the office; one to three payments from the bill's
// date to the end of January, each taking part of what is open, the last
// at times what is left.
inline PayeeHistory DrawPayeeHistory(unsigned seed) {
    std::seed_seq seeds{seed, 96u};
    std::mt19937 rng(seeds);
    const auto below = [&](unsigned n) { return unsigned(rng() % n); };
    const auto cents = [&](int from, int to) { return Money::fromUnits((int64_t(from) * 100 + below(unsigned((to - from) * 100 + 1))) * 100); };
    const auto dayFrom = [&](const QDate& from, const QDate& last) { return from.addDays(below(unsigned(from.daysTo(last)) + 1)); };
    const auto fourPercent = [](Money m) { return divide<Money::places>(m.timesInt(4), Money::fromInt(100), Rounding::HalfUp).rounded(2, Rounding::HalfUp); };
    PayeeHistory h;
    h.payees = 1 + int(below(2));
    for (int payee = 0; payee < h.payees; ++payee) {
        int number = 1 + int(below(40));
        for (unsigned b = 0, n = 1 + below(3); b < n; ++b) {
            PayeeBill bill;
            bill.payee = payee;
            bill.causal = below(3) == 0 ? QStringLiteral("M") : QStringLiteral("A");
            bill.series = below(4) == 0 ? QStringLiteral("A") : QString();
            bill.number = number;
            number += 1 + int(below(3));
            bill.date = dayFrom(kPayeesFirstDay, kPayeesLastDay);
            PayeeFigures& f = bill.figures;
            const Money fee = cents(50, 2000);
            f.subject = fee;
            switch (below(3)) {
            case 0: f.subject += fourPercent(fee); break;
            case 1: f.notSubject += fourPercent(fee); break;
            default: break;
            }
            if (below(3) == 0) f.notSubject += cents(5, 150);
            f.tax = divide<Money::places>(f.subject.timesInt(20), Money::fromInt(100), Rounding::HalfUp).rounded(2, Rounding::HalfUp);
            if (below(4) == 0) f.inps = cents(10, 200);
            if (below(6) == 0) f.inail = cents(1, 30);
            QDate day = bill.date;
            Money open = bill.due();
            for (unsigned p = 0, pieces = 1 + below(3); p < pieces && !open.isZero(); ++p) {
                day = dayFrom(day, kPayeesLastDay);
                const bool rest = p + 1 == pieces && below(3) != 0;
                const Money amount = rest ? open : std::max(Money::fromUnits(100), Money::fromUnits(open.units() * (10 + below(80)) / 100 / 100 * 100));
                bill.payments.push_back({day, amount});
                open -= amount;
            }
            h.bills.push_back(bill);
        }
    }
    return h;
}

// The payees' history as a failure shows it.
inline std::string Described(const PayeeHistory& h) {
    QStringList out;
    for (const PayeeBill& b : h.bills) {
        const PayeeFigures& f = b.figures;
        QStringList paid;
        for (const PayeePayment& p : b.payments)
            paid << QStringLiteral("%1 il %2").arg(p.amount.toItalian(2), p.day.toString(QStringLiteral("dd/MM/yyyy")));
        out << QStringLiteral("percipiente %1 causale %2 parcella %3 del %4: soggetto %5 non soggetto %6 ritenuta %7 "
                              "INPS %8 INAIL %9; pagata %10")
                   .arg(b.payee)
                   .arg(b.causal, b.document(), b.date.toString(QStringLiteral("dd/MM/yyyy")), f.subject.toItalian(2),
                        f.notSubject.toItalian(2), f.tax.toItalian(2), f.inps.toItalian(2), f.inail.toItalian(2))
                   .arg(paid.isEmpty() ? QStringLiteral("nulla") : paid.join(QStringLiteral(", ")));
    }
    return out.join(QStringLiteral("\n")).toStdString();
}

// What a payee's certificate of `year` holds under each causal, from the
// bills and their payments: what the payments of the year brought of each bill.
inline std::map<QString, PayeeFigures> CertifiedOf(const PayeeHistory& h, int payee, int year) {
    std::map<QString, PayeeFigures> out;
    for (const PayeeBill& b : h.bills) {
        const bool paidInYear = std::any_of(b.payments.begin(), b.payments.end(),
                                            [&](const PayeePayment& p) { return p.day.year() == year; });
        if (b.payee != payee || !paidInYear) continue;
        out[b.causal].add(b.paidUpTo(QDate(year, 12, 31)).less(b.paidUpTo(QDate(year - 1, 12, 31))));
    }
    return out;
}

}  // namespace velmarp::test
