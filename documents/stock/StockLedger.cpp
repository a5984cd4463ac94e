/*
 * Turns signed stock movements into changes of the item balances. AggiornamentoSaldiMagazzino
 * checks the item and the fiscal year, converts the quantity to the stock unit and gives it to a
 * Ledger, which moves the item itself or its components through MoveItemBalance. The two Doc
 * functions select stored rows, and moveRows multiplies them by the sign and passes them on one by
 * one. Only inOwnTransaction commits or shows errors; everything below it relies on a transaction
 * being open around it.
 */
#include "stock/StockLedger.h"

#include <optional>

#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "lookups/FiscalYearClosing.h"
#include "stock/StockBalance.h"
#include "types/DocumentType.h"

namespace velmarp::documents {

namespace {

// Ditta.TipoValMag: how goods out are valued.
constexpr int kValueAtStandardCost = 0;
constexpr int kValueAtAverageCost = 1;

const Decimal8 kOne = Decimal8::fromInt(1);

// The coefficients multiply a quantity in the purchase or sales unit into CodUM, the unit the
// balances are kept in.
struct Item {
    QString CodUM, CodUMAcq, CodUMVen;
    Decimal8 CoefUMAcq, CoefUMVen, CostoStd;
    bool NoMag = false;
};

std::optional<Item> readItem(db::Connection& c, const QString& codArt) {
    db::Recordset r = c.query(QStringLiteral("SELECT CodUM, CodUMAcq, CoefUMAcq, CodUMVen, CoefUMVen, CostoStd, NoMag "
                                             "FROM Articoli WHERE CodArt = ?"),
                              {Value(codArt)});
    if (r.isEmpty()) return std::nullopt;
    return Item{r.text(QStringLiteral("CodUM")),         r.text(QStringLiteral("CodUMAcq")),
                r.text(QStringLiteral("CodUMVen")),      r.decimal(QStringLiteral("CoefUMAcq")),
                r.decimal(QStringLiteral("CoefUMVen")),  r.decimal(QStringLiteral("CostoStd")),
                r.boolean(QStringLiteral("NoMag"))};
}

// Takes the first Ditta row by code; without a row, goods out are valued at standard cost.
int stockValuation(db::Connection& c) {
    db::Recordset r = c.query(c.dialect().limit(QStringLiteral("SELECT TipoValMag FROM Ditta ORDER BY DtCodice_Ditta"), 1));
    return r.isEmpty() ? kValueAtStandardCost : int(r.integer(QStringLiteral("TipoValMag")));
}

// Two empty units do not match. Otherwise a row without a unit would pick up the coefficient of an
// item whose purchase or sales unit is blank.
bool sameUnit(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// A coefficient of zero counts as 1, so an unset factor leaves the quantity as it is instead of
// wiping it out.
Decimal8 coefficient(Decimal8 c) { return c.isZero() ? kOne : c; }

// The movement's quantity in the item's stock unit.
Decimal8 stockQuantity(const Item& item, const CausaleMagazzino& k, const MovimentoMagazzino& m) {
    if (item.CodUM.isEmpty()) return m.Quantita;
    // The second unit is tried first because its quantity needs no conversion: a row of 2 boxes
    // with Qta2 = 24 pieces, for an item stocked in pieces, moves 24 whatever the coefficients
    // say.
    if (sameUnit(m.UM2, item.CodUM)) return m.Qta2;
    if (sameUnit(m.UM, item.CodUM)) return m.Quantita;
    // Each coefficient applies only under its own kind of causal. With an "A" causal and CoefUMAcq
    // = 12, a row of 3 purchase units moves 36; taken back, Quantita is already -3 and the result
    // is -36.
    if (k.TipoMov == QLatin1String("A") && sameUnit(m.UM, item.CodUMAcq))
        return multiply<8>(m.Quantita, coefficient(item.CoefUMAcq), Rounding::HalfUp);
    if (k.TipoMov == QLatin1String("V") && sameUnit(m.UM, item.CodUMVen))
        return multiply<8>(m.Quantita, coefficient(item.CoefUMVen), Rounding::HalfUp);
    return m.Quantita;
}

// Keeps references to the context, the movement and the causal, so all three must outlive it. The
// valuation is read once on construction, and the components of one bill therefore share it.
class Ledger {
public:
    Ledger(const DocumentContext& context, const MovimentoMagazzino& m, const CausaleMagazzino& k)
        : context_(context), m_(m), k_(k), valuation_(stockValuation(context.connection)) {}

    // For a "V" causal the value passed in is dropped and rebuilt from the unit cost: a quantity
    // of -5 at 2.40 gives -12.00. The cost is looked up before MoveItemBalance runs, so an average
    // cost does not yet include this movement.
    void moveItem(const QString& codArt, Decimal8 standardCost, Decimal8 quantity, Decimal8 value) {
        if (k_.TipoMov == QLatin1String("V"))
            value = multiply<8>(quantity, outgoingUnitCost(codArt, standardCost), Rounding::HalfUp);
        MoveItemBalance(context_, k_, {m_.Deposito, codArt, quantity, value, m_.Segno, date(), m_.c_Prz});
    }

    // The components of a bill of materials in place of the item.
    void moveComponents(Decimal8 quantity) {
        db::Connection& c = context_.connection;
        db::Recordset own;
        bool replacesBill = false;
        // ProgID 0 means the row has no components of its own; the recordset then stays unopened,
        // which ends the method after the first loop.
        if (m_.ProgID != 0) {
            own = c.query(QStringLiteral("SELECT e.Codice, e.sng1, e.flg1, a.CostoStd FROM MovimentiMagazzinoExt e "
                                         "LEFT JOIN Articoli a ON a.CodArt = e.Codice "
                                         "WHERE e.ProgID = ? AND e.Tipo = 'DB' ORDER BY e.Codice"),
                          {Value(m_.ProgID)});
            // One row with flg1 set is enough to switch the bill query below from variant 0 to
            // variant -999. The row's own components are moved in either case, by the second loop.
            for (own.moveFirst(); !own.eof(); own.moveNext())
                replacesBill = replacesBill || own.boolean(QStringLiteral("flg1"));
        }
        db::Recordset bill = c.query(
            QStringLiteral("SELECT d.CodSub, d.Qta, d.CostoUni, a.CostoStd FROM Distinta d "
                           "LEFT JOIN Articoli a ON a.CodArt = d.CodSub "
                           "WHERE d.Codice = ? AND d.Tipo = 'DB' AND d.Variante = ? ORDER BY d.CodSub"),
            {Value(m_.Articolo), Value(replacesBill ? -999 : 0)});
        // The LEFT JOIN keeps components that have no row in Articoli, so they are moved as well.
        // The value from CostoUni counts only when the causal is not "V", since moveItem replaces
        // it otherwise.
        for (bill.moveFirst(); !bill.eof(); bill.moveNext()) {
            const Decimal8 q = componentQuantity(bill.decimal(QStringLiteral("Qta")), quantity);
            moveItem(bill.text(QStringLiteral("CodSub")), bill.decimal(QStringLiteral("CostoStd")), q,
                     multiply<8>(bill.decimal(QStringLiteral("CostoUni")), q, Rounding::HalfUp));
        }
        if (!own.isOpen()) return;
        for (own.moveFirst(); !own.eof(); own.moveNext()) {
            const Decimal8 q = componentQuantity(own.decimal(QStringLiteral("sng1")), quantity);
            const Decimal8 cost = own.decimal(QStringLiteral("CostoStd"));
            moveItem(own.text(QStringLiteral("Codice")), cost, q, multiply<8>(cost, q, Rounding::HalfUp));
        }
    }

private:
    // Rounds to 8 decimals and then to 5: 0.333333 per unit for 2 units gives 0.666666, stored as
    // 0.66667. The sign of the movement comes in through the quantity.
    static Decimal8 componentQuantity(Decimal8 perUnit, Decimal8 quantity) {
        return multiply<8>(perUnit, quantity, Rounding::HalfUp).rounded(5, Rounding::HalfUp);
    }

    Decimal8 outgoingUnitCost(const QString& codArt, Decimal8 standardCost) const {
        if (valuation_ == kValueAtStandardCost) return standardCost;
        // A TipoValMag other than 0 or 1 gives a default Decimal8 and does not fall back to the
        // standard cost.
        if (valuation_ != kValueAtAverageCost) return {};
        // A zero average stands both for a missing balance row and for a row without a cost; in
        // both cases the standard cost steps in.
        const Decimal8 average = BalanceAverageCost(context_, m_.Deposito, codArt);
        return average.isZero() ? standardCost : average;
    }

    QDateTime date() const { return m_.DataDoc.isValid() ? m_.DataDoc : QDateTime(Today(), QTime(0, 0)); }

    const DocumentContext& context_;
    const MovimentoMagazzino& m_;
    const CausaleMagazzino& k_;
    int valuation_;
};

// Applies the sign once, here, so later steps must not multiply by Segno again: with segno -1, a
// row of 10 for 250.00 becomes -10 and -250.00. The recordset must hold the columns selected in
// moveRows.
MovimentoMagazzino movementOf(const db::Recordset& r, int segno) {
    MovimentoMagazzino m;
    m.Deposito = r.text(QStringLiteral("Deposito"));
    m.Articolo = r.text(QStringLiteral("Articolo"));
    m.Causale = r.text(QStringLiteral("Causale"));
    m.Contropartita = r.text(QStringLiteral("Contropartita"));
    m.UM = r.text(QStringLiteral("UM"));
    m.Quantita = r.decimal(QStringLiteral("Quantita")).timesInt(segno);
    m.UM2 = r.text(QStringLiteral("UM2"));
    m.Qta2 = r.decimal(QStringLiteral("Qta2")).timesInt(segno);
    m.c_Prz = r.decimal(QStringLiteral("c_Prz")).timesInt(segno);
    m.c_TotImp = r.money(QStringLiteral("c_TotImp")).timesInt(segno);
    m.ProgID = r.integer(QStringLiteral("ProgID"));
    m.Segno = segno;
    m.DataDoc = r.dateTime(QStringLiteral("DataDoc"));
    return m;
}

// Moves the rows the condition selects, in row order; the first non-zero result ends it.
// Rows without an item (services, descriptions) move nothing and are not read.
int moveRows(const DocumentContext& context, const QString& condition, const std::vector<Value>& params, int segno) {
    // The condition is joined into the SQL text and may use the aliases r and t; its values belong
    // in params, in the order of the placeholders. The inner join leaves out rows without a
    // header.
    db::Recordset rows = context.connection.query(
        QStringLiteral("SELECT r.Deposito, r.Articolo, r.Causale, t.Contropartita, r.UM, r.Quantita, r.UM2, r.Qta2, "
                       "r.c_Prz, r.c_TotImp, r.ProgID, t.DataDoc FROM MovimentiMagazzino r "
                       "INNER JOIN MovMagTestata t ON t.Esercizio = r.Esercizio AND t.Numero = r.Numero WHERE ") +
            condition + QStringLiteral(" AND r.Articolo <> '' ORDER BY r.NumRiga"),
        params);
    // Stopping early does not undo the rows already moved; that is left to the rollback of the
    // surrounding transaction.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        if (const int result = AggiornamentoSaldiMagazzino(context, movementOf(rows, segno)); result != 0) return result;
    return 0;
}

// Runs `body` in a transaction of its own, kept only when it answers 0.
// A failure is rolled back and then shown; inside a caller's transaction it
// goes on to the caller instead.
int inOwnTransaction(db::Connection& c, const QString& title, const std::function<int()>& body) {
    for (;;) {
        // Declared outside the transaction's block so that the rollback is over before MngError
        // shows the failure. No transaction of this function stays open while the user decides,
        // and a retry starts with a new one.
        std::optional<AppError> failure;
        {
            db::Transaction t = c.transaction();
            try {
                const int result = body();
                if (result == 0) t.commit();
                return result;
            } catch (const AppError& e) {
                // A level above 1 means a caller's transaction is open around this one. Retrying
                // only the inner part would be wrong there, so the caller decides.
                if (t.level() > 1) throw;
                failure = e;
            } catch (const std::exception& e) {
                if (t.level() > 1) throw;
                failure = AppError(0, QString::fromStdString(e.what()));
            }
        }
        // A result of 0 means success, so a failure without a number, such as a converted
        // std::exception, answers -1.
        if (MngError(*failure, title) != ErrAnswerRetry) return failure->number() != 0 ? int(failure->number()) : -1;
    }
}

}  // namespace

int AggiornamentoSaldiMagazzino(const DocumentContext& context, const MovimentoMagazzino& m) {
    if (m.Articolo.isEmpty()) return 0;
    const std::optional<Item> item = readItem(context.connection, m.Articolo);
    if (!item) return StockItemMissing;
    // Comes before the closing check, so items not kept in stock answer 0 even when the year's
    // stock is closed.
    if (item->NoMag) return 0;
    QDateTime closing;
    if (ControlloEsercizioChiuso(context, context.currentFiscalYear, true, closing)) return StockClosed;

    // An unknown causal comes back with zero signs and false flags, so the movement takes the
    // plain item path below.
    const CausaleMagazzino k = RecuperoCausaleMagazzino(context, m.Causale);
    const Decimal8 quantity = stockQuantity(*item, k, m);
    Ledger ledger(context, m, k);
    // With MovimentaDIBA only the components move; the balance of the item itself is not touched.
    if (k.MovimentaDIBA)
        ledger.moveComponents(quantity);
    else
        ledger.moveItem(m.Articolo, item->CostoStd, quantity, m.c_TotImp.to<8>(Rounding::HalfUp));
    return 0;
}

int DocAggiornaMagazzino(const DocumentContext& context, int esercizio, int64_t numero, int segno,
                         bool ownTransaction) {
    // Reads the rows anew on each run, so a retry works on the data as they then are.
    const auto body = [&] {
        return moveRows(context, QStringLiteral("r.Esercizio = ? AND r.Numero = ?"), {Value(esercizio), Value(numero)},
                        segno);
    };
    if (!ownTransaction) return body();
    return inOwnTransaction(context.connection, QStringLiteral("Aggiornamento movimenti documento"), body);
}

int DocAggiornaMagazzinoRiga(const DocumentContext& context, int esercizio, int64_t numero, int64_t numRiga,
                             int segno, bool ownTransaction) {
    // NumRiga narrows the selection to one row, which otherwise takes the same path through
    // moveRows as a whole document.
    const auto body = [&] {
        return moveRows(context, QStringLiteral("r.Esercizio = ? AND r.Numero = ? AND r.NumRiga = ?"),
                        {Value(esercizio), Value(numero), Value(numRiga)}, segno);
    };
    if (!ownTransaction) return body();
    return inOwnTransaction(context.connection, QStringLiteral("Aggiornamento magazzino per riga documento"), body);
}

void ShowStockClosedMessage() {
    ShowMessage(QStringLiteral("Impossibile aggiornare! Esercizio chiuso!"),
                QStringLiteral("Aggiornamento saldi di magazzino"), PromptIcon::Warning);
}

}  // namespace velmarp::documents
