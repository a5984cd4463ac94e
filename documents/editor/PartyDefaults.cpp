#include "editor/PartyDefaults.h"

#include "db/Connection.h"
#include "db/Recordset.h"
#include "lookups/PartyState.h"

namespace velmarp::documents {

namespace {

// The first column of the first row, empty when there is none.
QString firstText(const db::Recordset& r) { return r.isEmpty() ? QString() : r.value(0).toText(); }

}  // namespace

std::optional<ClientDefaults> ReadClientDefaults(const DocumentContext& context, const QString& code) {
    const db::Recordset r = context.connection.query(
        QStringLiteral("SELECT c.cmclcoval, c.cmclcocopa, c.cmclcolist, c.cmclcoagent, c.CodZona, c.contratto, "
                       "c.cmclcoivdf, c.cmclscont1, c.cmclscont2, c.scinc1, c.scinc2, c.NoRitenuta, i.Aliquota "
                       "FROM TbClient c LEFT JOIN TabIVA i ON i.Codice_IVA = c.cmclcoivdf WHERE c.cmclcodcli = ?"),
        {Value(code)});
    if (r.isEmpty()) return std::nullopt;
    ClientDefaults d;
    d.currency = r.text(QStringLiteral("cmclcoval"));
    d.payment = r.text(QStringLiteral("cmclcocopa"));
    d.priceList = r.text(QStringLiteral("cmclcolist"));
    d.agent = r.text(QStringLiteral("cmclcoagent"));
    d.zone = r.text(QStringLiteral("CodZona"));
    d.contract = r.text(QStringLiteral("contratto"));
    d.vatCode = r.text(QStringLiteral("cmclcoivdf"));
    d.vatRate = r.decimal(QStringLiteral("Aliquota"));
    d.discount1 = r.decimal(QStringLiteral("cmclscont1"));
    d.discount2 = r.decimal(QStringLiteral("cmclscont2"));
    d.amountDiscount1 = r.decimal(QStringLiteral("scinc1"));
    d.amountDiscount2 = r.decimal(QStringLiteral("scinc2"));
    d.noWithholding = r.boolean(QStringLiteral("NoRitenuta"));
    return d;
}

QString PartyStateQuestion(const DocumentContext& context, const QString& partyType, const QString& code) {
    QString state;
    if (RecuperoStatoAnagrafica(context, partyType, code, state) == PartyActive) return {};
    return QStringLiteral("Attenzione: il codice anagrafico risulta %1! Proseguire ugualmente?").arg(state);
}

QString PaymentType(const DocumentContext& context, const QString& paymentCode) {
    return firstText(context.connection.query(QStringLiteral("SELECT str1 FROM Tabelle WHERE Cat = 'CP' AND Cod = ?"),
                                              {Value(paymentCode)}));
}

BankField BankForPayment(const DocumentContext& context, const QString& partyType, const QString& partyCode,
                         const QString& paymentCode, const QString& paymentType, const QString& currentBank) {
    db::Connection& c = context.connection;
    const QString kind = paymentType.trimmed().toUpper();
    const bool client = partyType.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    BankField f;
    if (!client) {
        if (kind == QLatin1String("BO") || kind == QLatin1String("RB")) {
            f.enabled = true;
            f.label = kind == QLatin1String("BO") ? QStringLiteral("Banca app.") : QStringLiteral("Banca ns.");
        } else {
            f.clear = true;
        }
        return f;
    }
    if (kind == QLatin1String("BO")) {
        // A transfer goes to one of the company's own banks.
        f.enabled = true;
        f.label = QStringLiteral("Banca ns.");
        if (!currentBank.isEmpty()) {
            const db::Recordset own = c.query(
                QStringLiteral("SELECT BancaPropria FROM TabBanch WHERE Codice_Banca = ?"), {Value(currentBank)});
            f.clear = own.isEmpty() || !own.boolean(QStringLiteral("BancaPropria"));
        }
        if (currentBank.isEmpty() || f.clear) {
            f.proposed = firstText(
                c.query(QStringLiteral("SELECT str10 FROM Tabelle WHERE Cat = 'CP' AND Cod = ?"), {Value(paymentCode)}));
            f.decode = true;
        }
    } else if (kind == QLatin1String("RB") || kind == QLatin1String("RI")) {
        // Receipts and direct debits are drawn on the client's own bank.
        f.enabled = true;
        f.label = QStringLiteral("Banca app.");
        if (currentBank.isEmpty())
            f.proposed = firstText(c.query(c.dialect().limit(QStringLiteral("SELECT CodBanca FROM BancheCliFor WHERE "
                                                                            "Tipo = 'C' AND CodAnag = ? AND Predefinita = ? "
                                                                            "ORDER BY CodBanca"),
                                                             1),
                                           {Value(partyCode), Value(true)}));
    } else {
        f.clear = true;
    }
    return f;
}

}  // namespace velmarp::documents
