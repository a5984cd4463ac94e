#pragma once
// One instalment as the instalment editor shows and stores it: read with its
// state and party name, checked, and saved in one transaction that re-reads
// the row under lock and refuses to overwrite what another workstation
// changed since it was read.

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

struct InstalmentEdit {
    long long IDRec = 0;
    int Esercizio = 0;
    long long Numero = 0;
    int NRata = 0;
    QString Stato;    // GetStatoRata's text
    QString RagSoc;   // the party's name
    QString Tipo;     // payment type
    QString CodVal;
    Decimal8 Cambio;
    QDate DataScad;
    Money Importo;
    QDate DataPag;
    Money Pagato;
    bool flg1 = false;  // settled
    bool flg3 = false;  // suspended
    int Sollecito = 0;
    QDateTime DtSollecito;
    QString Note;
    QString BancaAppoggio;
    int DistEsercizio = 0;
    long long DistNumero = 0;
    QDateTime DataEmissione;
    long long RifNumReg = 0;
    QDateTime Time;  // the audit time as read, to tell another workstation's change

    // Locks the editor applies when it shows the instalment.
    bool closed() const;            // suspended, or a state from "10;" on
    bool settledByAccounting() const { return flg1 && RifNumReg > 0; }
};

// Reads the instalment; false when there is none (or its header is missing).
bool LoadInstalmentEdit(const documents::DocumentContext& context, long long idRec, InstalmentEdit& edit);

inline constexpr int InstalmentSaved = 0;
inline constexpr int InstalmentChangedElsewhere = -4;
inline constexpr int InstalmentGone = -5;
inline constexpr int InstalmentRefused = -6;  // the profile may not change instalments

// Stores the edited fields with Flg2 = `changed`, User and Time, the rate
// (none counts as 1) and the company-currency twins at that rate; with `remind` records one
// more reminder. `loaded` is the instalment as it was read: when the stored
// row's payment, settled flag or audit time differ from it, nothing is saved
// and the user is told. When what the instalment counts as collected changes
// (settled by hand, a payment typed) and the instalment belongs to a client's
// document of the category the company records collections on (the proforma
// notes by default), that document's state is restored from its collections
// in the same transaction; any other document keeps its state, a lock or a
// printed mark included. The profile's right to change instalments is read
// here, at the write (it may have been lowered since the editor opened): when
// refused, the user is told and nothing is saved. Answers InstalmentSaved,
// InstalmentChangedElsewhere, InstalmentGone, InstalmentRefused, or the number
// of the error that ended the write.
int SaveInstalmentEdit(const documents::DocumentContext& context, const InstalmentEdit& loaded,
                       const InstalmentEdit& edited, bool changed, bool remind);

}  // namespace velmarp::collections
