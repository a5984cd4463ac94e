#include "payments/PaymentSpreading.h"

#include "calc/Currencies.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "duedates/DueDateRecords.h"
#include "duedates/InstalmentSchedule.h"

namespace velmarp::collections {

namespace {

struct OpenInstalment {
    long long idRec = 0;
    int esercizio = 0;
    long long numero = 0;
    int nRata = 0;
    Money importo, companyImporto;
    Decimal8 cambio;
    QString codVal;
};

std::vector<OpenInstalment> OpenInstalments(db::Connection& c, int esercizio, long long numRegMag) {
    db::Recordset rs =
        c.query(QStringLiteral(
                    "SELECT r.IDRec, r.Esercizio, r.Numero, r.NRata, r.Importo, r.c_Importo, r.Cambio, r.CodVal "
                    "FROM ScadRighe r WHERE r.Esercizio = ? AND r.Numero IN "
                    "(SELECT s.Numero FROM Scadenze s WHERE s.Esercizio = ? AND s.NumRegMag = ?) "
                    "AND (r.Pagato = 0 OR r.Pagato IS NULL) AND r.flg1 = ? "
                    "ORDER BY r.Numero, r.NRata, r.IDRec"),
                {Value(esercizio), Value(esercizio), Value(numRegMag), Value(false)});
    std::vector<OpenInstalment> open;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        open.push_back({rs.integer("IDRec"), int(rs.integer("Esercizio")), rs.integer("Numero"),
                        int(rs.integer("NRata")), rs.money("Importo"), rs.money("c_Importo"), rs.decimal("Cambio"),
                        rs.text("CodVal")});
    return open;
}

// The share of an instalment's own-currency amount that `companyPart` pays.
Money InInstalmentCurrency(const documents::DocumentContext& context, const OpenInstalment& r, Money companyPart) {
    if (r.cambio.isZero() || r.cambio == Decimal8::fromInt(1)) return companyPart;
    const int decimals = documents::ReadCurrencyFormat(context, r.codVal).decimals;
    return RoundToDecimals(divide<4>(companyPart, r.cambio, Rounding::HalfUp), decimals);
}

// Cuts the instalment to the part paid and inserts the open rest after it.
void Split(const documents::DocumentContext& context, const OpenInstalment& r, Money paid, Money paidCompany) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    c.execute(QStringLiteral("UPDATE ScadRighe SET Importo = ?, c_Importo = ? WHERE IDRec = ?"),
              {Value(paid), Value(paidCompany), Value(r.idRec)});
    c.execute(QStringLiteral("UPDATE ScadRighe SET NRata = NRata + 1 WHERE Esercizio = ? AND Numero = ? AND NRata > ?"),
              {Value(r.esercizio), Value(r.numero), Value(r.nRata)});
    const QStringList copied{"Esercizio", "Numero",      "Tipo", "DataScad",      "CodVal", "Cambio",
                             "Sollecito", "DtSollecito", "Note", "BancaAppoggio", "Lng1"};
    db::Recordset source = c.query(
        QStringLiteral("SELECT %1 FROM ScadRighe WHERE IDRec = ?").arg(d.identifiers(copied)), {Value(r.idRec)});
    QStringList columns = copied;
    std::vector<Value> values;
    for (int i = 0; i < copied.size(); ++i) values.push_back(source.value(i));
    columns << "NRata"
            << "Importo"
            << "c_Importo"
            << "Pagato"
            << "c_Pagato"
            << "User"
            << "Time"
            << "Mode";
    values.insert(values.end(),
                  {Value(r.nRata + 1), Value(r.importo - paid), Value(r.companyImporto - paidCompany), Value(Money()),
                   Value(Money()), Value(context.userName.left(20)), Value(Now()), Value(2)});
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    c.execute(QStringLiteral("INSERT INTO ScadRighe (%1) VALUES (%2)").arg(d.identifiers(columns), marks.join(", ")),
              values);
}

}  // namespace

int RipartisciPagamento(const documents::DocumentContext& context, int esercizio, long long numRegMag, Money importo,
                        const QDate& dataPag, int flags, long long lng1, const QString& note, Money* remainder) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    db::Transaction tx = c.transaction();
    const std::vector<OpenInstalment> open = OpenInstalments(c, esercizio, numRegMag);
    if (remainder) *remainder = importo;
    if (open.empty()) return PaymentNoOpenInstalments;

    Money left = importo;
    for (const OpenInstalment& r : open) {
        if (left.isZero()) break;
        const Money due = r.companyImporto;
        if (!due.isZero() && due.isNegative() != left.isNegative()) continue;
        Money paid = r.importo, paidCompany = due;
        if (left.abs() < due.abs()) {
            paidCompany = left;
            paid = InInstalmentCurrency(context, r, left);
            Split(context, r, paid, paidCompany);
        }
        QString sql = QStringLiteral(
                          "UPDATE ScadRighe SET Pagato = ?, c_Pagato = ?, DataPag = ?, flg1 = ?, Lng1 = ?, "
                          "%1 = ?, %2 = ?, Mode = 1")
                          .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")));
        std::vector<Value> values{Value(paid), Value(paidCompany), Value(dataPag),
                                  Value(true), Value(lng1),        Value(context.userName.left(20)),
                                  Value(Now())};
        if (flags & PaymentFlagWriteOff) {
            sql += QStringLiteral(", Tipo = ?");
            values.emplace_back(PaymentTypeWriteOff);
        }
        if (!note.isEmpty()) {
            sql += QStringLiteral(", Note = ?");
            values.emplace_back(note);
        }
        values.emplace_back(r.idRec);
        c.execute(sql + QStringLiteral(" WHERE IDRec = ?"), values);
        left -= paidCompany;
    }
    tx.commit();
    if (remainder) *remainder = left;
    return 0;
}

}  // namespace velmarp::collections
