#include "support/FundBlockCheck.h"

#include <QXmlStreamReader>
#include <optional>
#include <vector>

#include "db/Recordset.h"

namespace velmarp::test {

namespace {

struct FundBlock {
    QString rate, amount, base, vat;
};

std::vector<FundBlock> BlocksOf(const QByteArray& file) {
    std::vector<FundBlock> blocks;
    QXmlStreamReader xml(file);
    FundBlock* open = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("DatiCassaPrevidenziale")) open = &blocks.emplace_back();
            else if (open && name == QLatin1String("AlCassa")) open->rate = xml.readElementText();
            else if (open && name == QLatin1String("ImportoContributoCassa")) open->amount = xml.readElementText();
            else if (open && name == QLatin1String("ImponibileCassa")) open->base = xml.readElementText();
            else if (open && name == QLatin1String("AliquotaIVA")) open->vat = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("DatiCassaPrevidenziale")) {
            open = nullptr;
        }
    }
    return blocks;
}

// A figure of the file ("66.44", "4.00"); nullopt when it is none.
std::optional<Decimal8> Figure(const QString& text) { return Decimal8::parse(text.trimmed().toStdString()); }

// An amount of ten-thousandths in cents, half away from zero, as the file writes it.
long long Cents(long long units) { return units >= 0 ? (units + 50) / 100 : -((-units + 50) / 100); }

}  // namespace

testing::AssertionResult FundBlocksHoldToTheirRows(const QByteArray& file, db::Connection& c, int esercizio,
                                                   long long numero) {
    for (const FundBlock& block : BlocksOf(file)) {
        const std::optional<Decimal8> rate = Figure(block.rate), amount = Figure(block.amount),
                                      base = Figure(block.base), vat = Figure(block.vat);
        if (!rate || !amount || !base || !vat)
            return testing::AssertionFailure() << "a fund block without its figures: " << block.rate.toStdString()
                                               << " " << block.amount.toStdString() << " " << block.base.toStdString();
        // The document's contribution rows of the block's rates, each in the file's cents.
        // A row billing a share of a note's contribution may stand a few
        // cents off its own fee lines at the rate: the shares add up to the
        // note's contribution, and the invoice made at a collection moves up
        // to three cents on a line to ask the money collected.
        long long rows = 0, shares = 0, contribution = 0;
        db::Recordset r = c.query(
            QStringLiteral("SELECT r.TotImp, r.Aliquota, a.PctRicalcolo, r.RifNumero FROM MovimentiMagazzino r LEFT JOIN "
                           "Articoli a ON a.CodArt = r.Articolo WHERE r.Esercizio = ? AND r.Numero = ? AND "
                           "COALESCE(r.TipoZaru, a.TipoZaru) = 2 ORDER BY r.NumRiga"),
            {Value(esercizio), Value(numero)});
        for (; !r.eof(); r.moveNext()) {
            const long long cents = Cents(r.money(QStringLiteral("TotImp")).units());
            if (cents == 0 || r.decimal(QStringLiteral("PctRicalcolo")) != *rate ||
                r.decimal(QStringLiteral("Aliquota")) != *vat)
                continue;
            ++rows;
            if (r.integer(QStringLiteral("RifNumero")) != 0) ++shares;
            contribution += cents;
        }
        if (rows == 0)
            return testing::AssertionFailure() << "a fund block of " << block.amount.toStdString()
                                               << " where the document has no contribution row at "
                                               << block.rate.toStdString() << " %";
        const long long stated = amount->units() / 1000000, baseCents = base->units() / 1000000;
        if (stated != contribution)
            return testing::AssertionFailure() << "the fund block states " << block.amount.toStdString()
                                               << " where the contribution rows come to " << contribution << " cents";
        // In cents: base × rate / 100 against the contribution, a cent per row
        // apart at most, four per share of a note's (both sides times 100 ×
        // 10^8, the rate's units).
        const __int128 off = __int128(baseCents) * rate->units() - __int128(stated) * 10000000000LL;
        if ((off < 0 ? -off : off) > __int128(rows + 3 * shares) * 10000000000LL)
            return testing::AssertionFailure() << "the fund block's base " << block.base.toStdString() << " at "
                                               << block.rate.toStdString() << " % does not give its "
                                               << block.amount.toStdString() << " (" << rows << " contribution rows)";
    }
    return testing::AssertionSuccess();
}

}  // namespace velmarp::test
