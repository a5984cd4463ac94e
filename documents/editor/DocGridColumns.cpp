/*
 * Builds the list of columns for the editor's row grid from the settings of a document type. Each
 * entry joins what the grid shows (key, caption, type, width, alignment) with the stored column it
 * loads from and the format of the cell. Some columns are added only for certain types, while
 * others are always in the list but hidden or locked, so positions vary between types and code
 * should find a column through DocColumnIndex. The builders and lambdas at the top set the flags,
 * and loads() then adds the stored column.
 */
#include "editor/DocGridColumns.h"

#include <QStringList>

namespace velmarp::documents {

namespace {

// The three parts serve positive, negative and zero values: 3.5 shows as 3.50, and a zero leaves
// the cell blank.
const QString QtyFormat = QStringLiteral("0.00;-0.00;#");
const QString RateFormat = QStringLiteral("0.0#;-0.0#;#");
// A discount shows every decimal it was typed and stored with: the save
// reads the rows back from what the cells show.
const QString DiscountFormat = QStringLiteral("0.00######;-0.00######;#");

DocGridColumn col(const char* key, const char* caption, CellType type, int width, CellAlign align) {
    DocGridColumn c;
    c.key = QString::fromUtf8(key);
    c.caption = QString::fromUtf8(caption);
    c.type = type;
    c.width = width;
    c.align = align;
    return c;
}

// Changes the column it is given and returns it, so it can wrap add() and the lambdas below.
// QtaScm, scm and IDServizio never pass through it and so name no stored column.
DocGridColumn& loads(DocGridColumn& c, const char* rowColumn, CellFormat how = CellFormat::AsStored,
                     const QString& format = {}) {
    c.rowColumn = QString::fromLatin1(rowColumn);
    c.cellFormat = how;
    c.format = format;
    return c;
}

}  // namespace

// From two to six decimals, with thousands separated. Unlike the quantity and discount formats, a
// zero price shows as 0 rather than blank.
const QString& PriceCellFormat() {
    static const QString format = QStringLiteral("#,0.00####;-#,0.00####;0");
    return format;
}

std::vector<DocGridColumn> DocGridColumns(const TipoDocInfo& t, bool debugMode) {
    using T = CellType;
    using A = CellAlign;
    using F = CellFormat;
    std::vector<DocGridColumn> cols;
    // The reference returned points into the vector and holds only until the next column is added,
    // which may move them all. Finish with one column before adding another.
    auto add = [&](DocGridColumn c) -> DocGridColumn& {
        cols.push_back(std::move(c));
        return cols.back();
    };
    // A hidden column is still in the list, so its cells exist and can be read and written by key.
    auto hidden = [&](DocGridColumn c) -> DocGridColumn& {
        c.visible = false;
        return add(std::move(c));
    };
    auto locked = [&](DocGridColumn c) -> DocGridColumn& {
        c.locked = true;
        return add(std::move(c));
    };
    // Added whether or not debugMode is on; only its visibility changes, so the column positions
    // do not depend on the mode.
    auto debugCol = [&](DocGridColumn c) -> DocGridColumn& {
        c.debugOnly = true;
        c.visible = debugMode;
        return add(std::move(c));
    };

    // A type without this flag has no such column at all, and DocColumnIndex answers -1 for it.
    // The same goes for the other columns added under a condition.
    if (t.DocFlags & DocFlagPosition)
        loads(add(col("Posizione", "Pos", T::Integer, 400, A::Left)), "Posizione", F::Pattern, QStringLiteral("#"));
    loads(add(col("articolo", "Servizio", T::Text, 2000, A::Left)), "Articolo");
    if (t.DocFlags & DocFlagSupplierCode)
        loads(add(col("codartfor", "Codice fornitore", T::Text, 2000, A::Left)), "CodArtFor");
    loads(add(col("descrizione", "Descrizione", T::Text, 3200, A::Left)), "Descrizione");
    if (t.FlgImballi) {
        loads(add(col("umImb", "UM imb.", T::Text, 700, A::Left)), "UMImb");
        loads(add(col("qtaImb", "Q.tà imb.", T::Single, 1000, A::Right)), "QtaImb", F::Pattern, QtyFormat);
    }
    loads(add(col("UM", "UM", T::Text, 600, A::Left)), "UM");
    loads(add(col("Qta", "Q.tà", T::Single, 900, A::Right)), "Quantita", F::Pattern,
          QStringLiteral("0.00###;-0.00###;#"));
    hidden(col("QtaScm", "Q.tà scm", T::Single, 800, A::Right));
    if (t.FlgUM2) {
        loads(add(col("UM2", "UM 2", T::Text, 700, A::Left)), "UM2");
        loads(add(col("qta2", "Q.tà 2", T::Single, 1000, A::Right)), "Qta2", F::Pattern, QtyFormat);
    }
    loads(add(col("prezzo", "Prezzo", T::Double, 1600, A::Right)), "Costounitario", F::Pattern, PriceCellFormat());
    loads(add(col("sc1", "sc1%", T::Single, 600, A::Right)), "sc1", F::Pattern, DiscountFormat);
    loads(add(col("sc2", "sc2%", T::Single, 600, A::Right)), "sc2", F::Pattern, DiscountFormat);
    loads(hidden(col("sc3", "sc3%", T::Single, 600, A::Right)), "sc3", F::Pattern, DiscountFormat);
    loads(hidden(col("scextra", "sc ex%", T::Single, 650, A::Right)), "scextra", F::Pattern, DiscountFormat);
    loads(hidden(col("scval", "sc val", T::Single, 650, A::Right)), "scval", F::Pattern,
          QStringLiteral("#,0.00######;-#,0.00######;0"));
    hidden(col("scm", "Sc m", T::Single, 650, A::Right));
    loads(hidden(col("PrzNetto", "Prz netto", T::Double, 1600, A::Right)), "PrzNetto", F::Pattern, PriceCellFormat());
    // The sixth character of the key, 1 or 2, picks the caption.
    for (const char* key : {"scInc1", "scInc2"}) {
        DocGridColumn& c = debugCol(col(key, key[5] == '1' ? "sc.inc1" : "sc.inc2", T::Single, 600, A::Right));
        c.locked = true;
        loads(c, key, F::Pattern, DiscountFormat);
    }
    // The row's amounts and rates are locked, so they are shown but not typed; the price,
    // quantity, discounts and codes beside them stay open.
    loads(locked(col("imponibile", "Imponibile", T::Double, 1300, A::Right)), "TotImp", F::Currency);
    loads(add(col("codiva", "C.IVA", T::Text, 600, A::Left)), "CodIVA");
    loads(locked(col("%iva", "Aliq.", T::Single, 600, A::Right)), "Aliquota", F::Pattern, RateFormat);
    loads(locked(col("imposta", "Imposta", T::Double, 1200, A::Right)), "TotIVA", F::Currency);
    loads(locked(col("totale", "Totale", T::Double, 1400, A::Right)), "TotRiga", F::Currency);
    if (t.GestioneRit) {
        loads(add(col("codrit", "C.Rit", T::Text, 600, A::Left)), "CodRit");
        loads(locked(col("aliqrit", "Aliq.R", T::Single, 650, A::Right)), "AliqRit", F::Pattern, RateFormat);
    }
    if (t.DocFlags & DocFlagNonConformity) loads(add(col("codnc", "Non conf.", T::Text, 900, A::Left)), "CodNC");
    loads(add(col("contropartita", "Contropartita", T::Text, 1400, A::Left)), "Contropartita");
    loads(add(col("pctprovv", "% Provv.", T::Single, 1000, A::Right)), "pctProvv", F::Pattern, QtyFormat);
    if (t.RichiediEvasione) {
        // Upper-cased so that the comparisons with OC, OF and PF do not depend on how the category
        // was entered.
        const QString cat = t.Categoria.toUpper();
        const bool orders = cat == QLatin1String("OC") || cat == QLatin1String("OF");
        // Outside orders these columns are still added, but hidden and locked. For orders, only
        // those passed with alwaysLocked false, the delivery date and the quantity to process, can
        // be edited.
        auto processing = [&](DocGridColumn c, bool alwaysLocked) -> DocGridColumn& {
            c.visible = orders;
            c.locked = alwaysLocked || !orders;
            return add(std::move(c));
        };
        loads(processing(col("datacons", "Data cons.", T::Text, 1000, A::Left), false), "DataCons");
        loads(processing(col("qtp", "Q.tà da evadere", T::Single, 1300, A::Left), false), "Qtp", F::Pattern, QtyFormat);
        loads(processing(col("qte", "Q.tà evasa", T::Single, 1300, A::Left), true), "Qte", F::Pattern, QtyFormat);
        loads(processing(col("evasa", "Evasa", T::Boolean, 700, A::Centre), true), "Evasa");
        loads(processing(col("dataevasione", "Data evas.", T::Text, 1000, A::Left), true), "DataEvasione");
        DocGridColumn& imp = loads(add(col("impevaso", "Imp.fatturato", T::Double, 1300, A::Right)), "ImpEvaso");
        // The reverse of the columns above: shown only for category PF and hidden for orders.
        imp.visible = cat == QLatin1String("PF");
    }
    loads(add(col("datarif", "Data rif.", T::Text, 1000, A::Left)), "DataRif");
    locked(col("IDServizio", "IDServ", T::Integer, 1000, A::Left)).visible = false;
    // The three Rif columns name the row that this row bills, which the checks in
    // BilledRowsKept.cpp rely on. They must stay in the grid though hidden, because the save reads
    // the rows back from the cells. A null loads as 0, and a RifNumRiga of 0 means that no row is
    // named.
    for (const char* key : {"RifEsercizio", "RifNumero", "RifNumRiga", "TipoZaru"}) {
        const bool small = QString::fromLatin1(key) != QLatin1String("RifNumero");
        DocGridColumn& c = locked(col(key, key, small ? T::SmallInteger : T::Integer, 1000, A::Right));
        c.visible = false;
        loads(c, key, F::ZeroIfNull);
    }
    loads(locked(col("Stato", "Stato", T::SmallInteger, 550, A::Right)), "Stato", F::ZeroIfNull);
    DocGridColumn& prog = debugCol(col("ProgID", "ProgID", T::Integer, 1000, A::Right));
    prog.locked = true;
    loads(prog, "ProgID", F::ZeroIfNull);
    DocGridColumn& incl = debugCol(col("flgIVAIncl", "IVAIncl", T::Boolean, 600, A::Right));
    incl.locked = true;
    loads(incl, "flgIVAIncl");
    return cols;
}

// Ignores case, as the keys mix styles such as "Qta" and "qta2". A linear search that returns the
// first match, or -1 when this document type has no such column.
int DocColumnIndex(const std::vector<DocGridColumn>& columns, const QString& key) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].key.compare(key, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Keys as used in DocGridColumns, hidden columns included. Some, such as qtaImb, qta2 and codrit,
// are missing for certain document types, so a caller must allow for -1 from DocColumnIndex.
const QStringList& FrozenAmountColumns() {
    static const QStringList keys{"qtaImb", "Qta",    "qta2",   "prezzo",   "sc1",    "sc2",    "sc3",    "scextra",
                                  "scm",    "scval",  "PrzNetto", "scInc1", "scInc2", "codiva", "codrit", "articolo"};
    return keys;
}

}  // namespace velmarp::documents
