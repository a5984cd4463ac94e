/*
 * Works out which cells of a document row to fill for an article, and returns them as a list of
 * column keys and texts without touching the row. One read of the article gives most values; the
 * VAT rate, withholding rate and price come from further look-ups. The list is ordered and a key
 * may occur twice, the later entry standing for the cell. So the order of the steps matters: the
 * article's own discounts go in first, those found with the price follow, and the client's
 * discounts are tried only after both.
 */
#include "editor/ArticleRowDefaults.h"

#include "ProgramHost.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "editor/PartyDefaults.h"
#include "lookups/ArticleCodes.h"
#include "prices/ArticlePrice.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

// Both cells are returned even for an empty or unknown code, so a caller that writes them also
// clears a rate left by an earlier code. An empty code skips the query.
std::vector<std::pair<QString, QString>> WithholdingCells(db::Connection& c, const QString& code) {
    Decimal8 rate;
    if (!code.isEmpty()) {
        const db::Recordset r = c.query(QStringLiteral("SELECT sng1 FROM Tabelle WHERE Cat = 'RI' AND Cod = ?"), {Value(code)});
        if (!r.isEmpty()) rate = r.decimal(QStringLiteral("sng1"));
    }
    return {{QStringLiteral("codrit"), code}, {QStringLiteral("aliqrit"), rate.isZero() ? QString() : rate.toItalian(2, false)}};
}

std::vector<std::pair<QString, QString>> ArticleRowDefaults(const DocumentContext& context, const ArticleRowRequest& r) {
    std::vector<std::pair<QString, QString>> fills;
    db::Connection& c = context.connection;
    const db::Recordset a = c.query(
        QStringLiteral("SELECT Descrizione, DescAgg, CodUM, CodUMVen, CodUMAcq, CodImbVen, CodImbAcq, ContoRic, CodIVAVen, CodIva, "
                       "CodIVAAcq, CodRit, TipoZaru, ScontoIncVen, ScontoIncVen2, ScontoIncAcq, ScontoIncAcq2, ContoCosto, CostoStd, CostoSC1, "
                       "CostoSC2, CostoSC3, CostoSCextra, CostoSCVal, PercProv, QtaMinVen, QtaMinAcq "
                       "FROM Articoli WHERE CodArt = ?"),
        {Value(r.article)});
    // Without an article record nothing is proposed, not even the cells that don't depend on the
    // article, such as the VAT flag or the delivery date.
    if (a.isEmpty()) return fills;
    // A column missing from the request reads the same as a blank cell, and so counts as one to
    // fill.
    auto cell = [&](const char* key) {
        const auto it = r.cells.find(QString::fromLatin1(key));
        return it == r.cells.end() ? QString() : it->second.trimmed();
    };
    // With a changed article an empty text is appended too: it wipes the value the previous
    // article left. With the same article, only blank cells are filled.
    auto fill = [&](const char* key, const QString& text) {
        if (r.changed || cell(key).isEmpty()) fills.emplace_back(QString::fromLatin1(key), text);
    };
    auto percent = [](const Decimal8& v) { return v.isZero() ? QString() : v.toItalian(2, false); };
    const QString kind = r.tipoMov.toUpper();
    fills.emplace_back(QStringLiteral("flgIVAIncl"), r.vatInclusive ? QStringLiteral("1") : QStringLiteral("0"));
    // Tests the cell alone, not whether the article changed: a delivery date already in the row
    // survives a change of article.
    if (cell("datacons").isEmpty() && !r.deliveryDate.isEmpty())
        fills.emplace_back(QStringLiteral("datacons"), r.deliveryDate);
    // The outer trim removes the joining space when either part is empty. With the article
    // unchanged, the row's description is left alone even if blank.
    if (r.changed)
        fills.emplace_back(QStringLiteral("descrizione"), (a.text(QStringLiteral("Descrizione")).trimmed() +
                                                           QLatin1Char(' ') + a.text(QStringLiteral("DescAgg")).trimmed())
                                                              .trimmed());
    if (r.changed && r.supplierCodes)
        fills.emplace_back(QStringLiteral("codartfor"),
                           RecuperoCodiceArticoloFornitore(context, r.article, r.partyType, r.partyCode));
    if (kind == QLatin1String("V") || kind == QLatin1String("A")) {
        const bool sale = kind == QLatin1String("V");
        fill("umImb", a.text(sale ? QStringLiteral("CodImbVen") : QStringLiteral("CodImbAcq")));
        fill("UM", a.text(sale ? QStringLiteral("CodUMVen") : QStringLiteral("CodUMAcq")));
        // The blocks for price kinds 1, 2 and 8 exclude each other, so at most one proposes sc1
        // and sc2. Under another kind the row's discounts stay as they are at this point, even for
        // a changed article.
        if (sale && r.valoreProp == 1) {
            fill("sc1", percent(a.decimal(QStringLiteral("ScontoIncVen"))));
            fill("sc2", percent(a.decimal(QStringLiteral("ScontoIncVen2"))));
        }
        fill("contropartita", a.text(sale ? QStringLiteral("ContoRic") : QStringLiteral("ContoCosto")));
        if (!sale && r.valoreProp == 2) {
            fill("sc1", percent(a.decimal(QStringLiteral("ScontoIncAcq"))));
            fill("sc2", percent(a.decimal(QStringLiteral("ScontoIncAcq2"))));
        }
        if (!sale && r.valoreProp == 8) {
            // Prices from costs: the cost's discounts and net cost.
            fill("sc1", percent(a.decimal(QStringLiteral("CostoSC1"))));
            fill("sc2", percent(a.decimal(QStringLiteral("CostoSC2"))));
            fill("sc3", percent(a.decimal(QStringLiteral("CostoSC3"))));
            fill("scextra", percent(a.decimal(QStringLiteral("CostoSCextra"))));
            // An amount, not a percentage: the format keeps 2 to 6 decimals, where percent() asks
            // for 2.
            fill("scval", FormatAsText(Value(a.decimal(QStringLiteral("CostoSCVal"))), QStringLiteral("#,0.00####;-#,0.00####;#")));
            fill("PrzNetto", FormatAsText(Value(a.decimal(QStringLiteral("CostoStd"))), QStringLiteral("#,0.00####;-#,0.00####;#")));
        }
        // A purchase takes the article's purchase code; an article without one keeps its plain code.
        QString own = a.text(sale ? QStringLiteral("CodIVAVen") : QStringLiteral("CodIVAAcq")).trimmed();
        if (!sale && own.isEmpty()) own = a.text(QStringLiteral("CodIva")).trimmed();
        QString vat = own;
        if (!r.partyVatCode.isEmpty()) {
            // The class is looked up for sales only. On a purchase it stays empty, matches none of
            // the three, and the party's code replaces the article's.
            const QString vatClass = sale ? host::Host().GetClasseIva(own).toUpper() : QString();
            if (vatClass != QLatin1String("ES") && vatClass != QLatin1String("FC") && vatClass != QLatin1String("NI"))
                vat = r.partyVatCode;
        }
        // Code and rate are written under one condition, so the rate shown belongs to the code
        // beside it. A code not found in TabIVA gives an empty rate, as a rate of 0 does.
        if (r.changed || cell("codiva").isEmpty()) {
            fills.emplace_back(QStringLiteral("codiva"), vat);
            const db::Recordset rate =
                c.query(QStringLiteral("SELECT Aliquota FROM TabIVA WHERE Codice_IVA = ?"), {Value(vat)});
            const Decimal8 aliquota = rate.isEmpty() ? Decimal8() : rate.decimal(QStringLiteral("Aliquota"));
            fills.emplace_back(QStringLiteral("%iva"), aliquota.isZero() ? QString() : aliquota.toItalian(2, false));
        }
    } else {
        fill("UM", a.text(QStringLiteral("CodUM")));
    }
    // A service picked into a row without a quantity counts once, or by the least quantity it is sold
    // (bought) in; a quantity typed or brought from the services register stays.
    if (cell("Qta").isEmpty()) {
        // Any kind but A uses the sales minimum. A minimum of 6 proposes 6; a minimum of 0
        // proposes 1.
        const Decimal8 least = a.decimal(QLatin1String(kind == QLatin1String("A") ? "QtaMinAcq" : "QtaMinVen"));
        fills.emplace_back(QStringLiteral("Qta"), FormatAsText(Value(least > Decimal8() ? least : Decimal8::fromInt(1)),
                                                               QStringLiteral("0.00###;-0.00###;#")));
    }
    const QString price = cell("prezzo");
    // Text that doesn't parse as a number counts as 0, so the look-up runs for it as for a blank
    // price.
    if (r.changed || price.isEmpty() || Decimal8::parseItalian(price, Rounding::HalfUp).value_or(Decimal8()).isZero()) {
        // At most one of supplier and client is set; a party type other than F or C leaves both
        // empty.
        const QString supplier = r.partyType.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 ? r.partyCode : QString();
        const QString client = r.partyType.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ? r.partyCode : QString();
        const ArticlePrice p = RecuperoPrezzoArticolo(context, r.article, r.deposito, r.codLis, r.valoreProp, r.contratto,
                                                      supplier, client, r.date);
        if (r.changed)
            fills.emplace_back(QStringLiteral("prezzo"),
                               FormatAsText(Value(p.price), QStringLiteral("#,0.00####;-#,0.00####;#")));
        // Appended after the article's own discounts, so a discount other than 0 takes their
        // place, while a 0 leaves them standing.
        if (!p.discount1.isZero()) fills.emplace_back(QStringLiteral("sc1"), p.discount1.toItalian(2, false));
        if (!p.discount2.isZero()) fills.emplace_back(QStringLiteral("sc2"), p.discount2.toItalian(2, false));
    }
    if (r.hasWithholding && (r.changed || cell("codrit").isEmpty())) {
        // A party without withholding gets an empty code, which blanks both code and rate instead
        // of keeping the article's.
        const QString code = r.partyNoWithholding ? QString() : a.text(QStringLiteral("CodRit"));
        for (auto& fill : WithholdingCells(c, code)) fills.push_back(std::move(fill));
    }
    if (r.changed)
        fills.emplace_back(QStringLiteral("pctprovv"),
                           FormatAsText(Value(RowCommission(r.agentCommission, r.zoneCommission, a.decimal(QStringLiteral("PercProv")))),
                                        QStringLiteral("0.00;-0.00;#")));
    fills.emplace_back(QStringLiteral("TipoZaru"), QString::number(a.integer(QStringLiteral("TipoZaru"))));
    // The client's row discounts go into discounts still empty.
    const auto written = [&](const char* key) {
        // Searches from the end because the last entry for a key is the one that counts. Say the
        // row shows sc1 10, the article changes and an empty sc1 was appended: the answer is
        // empty, not 10, and the client's discount can go in. Had the price then brought 3, the
        // answer would be 3 and the client's discount would stay out.
        for (auto it = fills.rbegin(); it != fills.rend(); ++it)
            if (it->first == QLatin1String(key)) return it->second;
        return cell(key);
    };
    if (r.applyDiscounts && r.changed) {
        if (written("sc1").isEmpty() && !r.discount1.isEmpty()) fills.emplace_back(QStringLiteral("sc1"), r.discount1);
        if (written("sc2").isEmpty() && !r.discount2.isEmpty()) fills.emplace_back(QStringLiteral("sc2"), r.discount2);
    }
    // Follows the document whether or not the article changed or discounts are applied: any
    // difference is written, so an amount emptied there is emptied in the row too.
    if (r.amountDiscount1 != cell("scInc1")) fills.emplace_back(QStringLiteral("scInc1"), r.amountDiscount1);
    if (r.amountDiscount2 != cell("scInc2")) fills.emplace_back(QStringLiteral("scInc2"), r.amountDiscount2);
    return fills;
}

}  // namespace velmarp::documents
