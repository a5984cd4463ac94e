#pragma once
// The instalment record that the schedule computes, the generation stores and
// the single-instalment payment takes, and the payment-type codes the
// due-date engine treats specially.

#include <QDate>
#include <QString>

#include "core/FixedDecimal.h"

namespace velmarp::collections {

// Payment-type codes (coded table 'TP').
inline const QString PaymentTypeBankReceipt = QStringLiteral("RB");
inline const QString PaymentTypeBankTransfer = QStringLiteral("BO");
inline const QString PaymentTypeDirect = QStringLiteral("RD");
inline const QString PaymentTypeWriteOff = QStringLiteral("AB");
inline const QString PaymentTypeAlreadyPaid = QStringLiteral("PA");

// Counter of due-date registrations (Contatori.CTQuale).
inline const QString CounterDueDateRegistrations = QStringLiteral("SCAD");

// The company-currency twin (`c_` column) of an amount at `cambio`.
inline Money InCompanyCurrency(Money amount, Decimal8 cambio) { return multiply<4>(amount, cambio, Rounding::HalfUp); }

struct RataScadenza {
    int Esercizio = 0;
    long long Numero = 0;
    int NRata = 0;
    QString CodPag;  // filled by the plan path only
    QString Tipo;    // payment type code
    QDate DataScad;
    Money Importo;  // amount due, document currency
    QDate DataPag;  // invalid when not paid
    Money Pagato;   // amount paid, document currency
    QString CodVal;
    Decimal8 Cambio;  // 0: the header's rate (generation) or looked up (payment)
    int Sollecito = 0;
    bool flg1 = false;  // settled
    bool Flg2 = false;  // modified
    bool flg3 = false;  // suspended
    QString Note;
    bool Flg4 = false;         // settled as an advance with a balance instalment
    int Mode = 0;              // audit mode to store; 0 keeps the stamp's own
    Decimal8 CambioPagamento;  // rate of the payment's currency when it differs; 0 when the same
    Money Residuo;             // residual left open, document currency
    bool Insoluta = false;     // returned unpaid
};

}  // namespace velmarp::collections
