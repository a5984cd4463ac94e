#pragma once
// The document editor's row and total engine, apart from any window: the
// editor keeps its grid rows here and shows what the engine computes. The
// stored-document calculations give the same totals wherever both apply
// (no third, extra or value discount, no VAT-inclusive prices).

#include <QString>
#include <functional>
#include <vector>

#include "calc/DocumentTotals.h"

namespace velmarp::documents {

// Row kinds (TipoZaru).
inline constexpr int RowKindFee = 0;
inline constexpr int RowKindExpense = 1;
inline constexpr int RowKindContribution = 2;

// The VAT code whose rows carry no amount.
inline const QString VatCodeWithoutAmount = QStringLiteral("990");

struct EditorRow {
    QString articolo;
    QString umImb;
    Decimal8 qtaImb;
    Decimal8 qta;
    Decimal8 prezzo;  // net of VAT, or VAT-inclusive when the document says so
    Decimal8 sc1, sc2, sc3, scextra;  // percentages on the price, in cascade
    Decimal8 scval;                    // amount per unit, after the percentages
    Decimal8 scInc1, scInc2;           // percentages on the row amount
    QString codIva;
    Decimal8 aliqIva;
    QString codRit;
    Decimal8 aliqRit;
    int tipoZaru = RowKindFee;
    // The row deducts what earlier documents billed of the source row a row
    // above it bills whole ("(Acconti già versati)").
    bool deduction = false;
    // The source row the row bills (RifEsercizio, RifNumero, RifNumRiga); 0 when none.
    int rifEsercizio = 0;
    long long rifNumero = 0, rifNumRiga = 0;
    // Computed by the engine.
    Decimal8 przNetto;
    Money imponibile, imposta, totale;
};

// Whether two rows hold the values a row's amounts are worked out from
// (quantity, price, discounts, VAT code and rate) alike.
bool SameAmountValues(const EditorRow& a, const EditorRow& b);

struct EditorSettings {
    QString currency = QStringLiteral("EUR");
    int decimals = 2;
    bool vatInclusive = false;
    bool hasWithholding = true;  // the rows carry a withholding code column
    bool flgImballi = false;     // the document type counts packages
    QString tipoMov = QStringLiteral("X");  // of the document causal: "A" purchase, "V" sale
};

// Units per package of an article for a packaging unit (purchase or sale
// packaging); 0 when the article has none.
using PackageUnitsLookup = std::function<Decimal8(const QString& article, const QString& unit, bool purchase)>;
// The contribution percentage (PctRicalcolo) of an article; 0 when it does not exist.
using ContributionLookup = std::function<Decimal8(const QString& article)>;

// The share (percent) of the taxable a withholding code leaves out; 0 when none.
using WithholdingShareLookup = std::function<Decimal8(const QString& code)>;

class EditorEngine {
public:
    explicit EditorEngine(EditorSettings settings, PackageUnitsLookup packages = {},
                          ContributionLookup contribution = {});

    EditorSettings& settings() { return settings_; }
    void setWithholdingShare(WithholdingShareLookup lookup) { withholdingShare_ = std::move(lookup); }
    std::vector<EditorRow>& rows() { return rows_; }
    const std::vector<EditorRow>& rows() const { return rows_; }

    // Recomputes one row (net price, amount, VAT, total); then the totals when asked.
    void RecalcRow(size_t row, bool recalcDoc = true);
    // Rebuilds the VAT and withholding summaries and the document totals from every row.
    const DocumentTotals& Recalc();
    const DocumentTotals& totals() const { return totals_; }

    // The contribution of a row whose article has a contribution percentage:
    // that percentage of ContributionBase, unrounded.
    // Unless computeOnly, the row gets quantity 1 and ContributionPrice as
    // its price and is recomputed with the totals.
    Money CalcCPA(bool computeOnly, size_t row);
    // What a contribution row's contribution is a percentage of: the taxable
    // of the fee rows above it (ContributionBaseAbove).
    Money ContributionBase(size_t row) const;
    // The contribution a contribution row bills, gross of its deductions of
    // what was billed before of its source row (the rows below it naming
    // that row): CalcCPA on its base, those deductions added back.
    Money ContributionGrossOfDeductions(size_t row);
    // The price a contribution row takes for a contribution: the contribution
    // in the currency's decimals, with the row's VAT added when the prices
    // include VAT (so that the row's taxable is the contribution).
    Decimal8 ContributionPrice(size_t row, Money contribution) const;

    // Takes the VAT out of the row's price (rounded to the currency's decimals)
    // and recomputes the row and the totals.
    void ScorporaIva(size_t row);

private:
    EditorSettings settings_;
    PackageUnitsLookup packages_;
    ContributionLookup contribution_;
    WithholdingShareLookup withholdingShare_;
    std::vector<EditorRow> rows_;
    DocumentTotals totals_;
};

}  // namespace velmarp::documents
