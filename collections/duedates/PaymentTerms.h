#pragma once
// Payment terms (coded table 'CP') as the schedule reads them, and the
// uncollected rows of a payment plan.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

struct TerminiPagamento {
    QString Codice;
    QString Tipo;                     // payment type of every instalment
    int NRate = 1;                    // 0 reads as 1
    bool DataFissaPrimaRata = false;  // else days from the document date
    int Inizio = 0;                   // days to the first instalment
    QDate DataFissa;
    int Distanza = 0;  // days between instalments
    bool FineMese = false;
    bool IvaPrimaRata = false;
    int ggPosticipo = 0;
    int ggPostAgosto = 0;         // days added to a due date on 31 August
    int ggPostDicembre = 0;       // days added to a due date on 31 December
    bool PianoPagamento = false;  // the terms expect a payment plan
};

// The terms of `codice`; nullopt when there are none.
std::optional<TerminiPagamento> LeggiTerminiPagamento(const documents::DocumentContext& context, const QString& codice);

struct RigaPianoPagamento {
    QString TipoPag;
    QDate DataScad;
    Money Importo;
};

// The rows of plan `numero` not yet collected, in row order.
std::vector<RigaPianoPagamento> LeggiPianoPagamento(const documents::DocumentContext& context, long long numero);

}  // namespace velmarp::collections
