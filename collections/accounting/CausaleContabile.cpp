/*
 * Reduces a causal's many yes/no columns to one kind code by walking a table of column and kind
 * pairs. The VAT register is then worked out from that kind alone, with no further read. The
 * default bank lookup stands apart and shares only the context's connection.
 */
#include "accounting/CausaleContabile.h"

#include "db/Connection.h"

namespace velmarp::collections {

namespace {

struct KindFlag {
    const char* column;
    int kind;
};

// In order: a later flag that is set overrides an earlier one.
const KindFlag kKindFlags[] = {
    {"ckemfattura", 0},
    {"ckemnotaaccreditocliente", 1},
    {"ckemnotaaddebitocliente", 2},
    {"ckemnotaaccreditofornitore", 18},
    {"ckemnotaaddebitofornitore", 19},
    {"ckemricevutabancaria", 3},
    {"ckembonifico", 4},
    {"ckemassegno", 5},
    {"ckeminsoluto", 6},
    {"ckempagamentoacconto", 7},
    {"ckrifattura", 8},
    {"ckrinotaaccreditofornitore", 9},
    {"ckrinotaaddebitofornitore", 10},
    {"ckrinotaaccreditocliente", 20},
    {"ckrinotaaddebitocliente", 21},
    {"ckriricevutabancaria", 11},
    {"ckribonifico", 12},
    {"ckriassegno", 13},
    {"ckriinsoluto", 14},
    {"ckripagamentoacconto", KindReceivedAdvance},
    {"ckvapagamentofattura", 16},
    {"ckvaincassofattura", 17},
    {"ckvalibero", 22},
    {"FAVenINTRA", 30},
    {"NCVenINTRA", 31},
};

}  // namespace

CausaleContabile GetCausaleContabile(const documents::DocumentContext& context, const QString& codCauCont) {
    db::Recordset rs =
        context.connection.query(QStringLiteral("SELECT * FROM TabCauCont WHERE CodCauCont = ?"), {Value(codCauCont)});
    CausaleContabile record;
    // CodCauCont stays empty here, which tells a missing causal from a real one of kind 0.
    if (rs.isEmpty()) return record;
    record.CodCauCont = rs.text("CodCauCont");
    record.DesCauCont = rs.text("DesCauCont");
    // The scan goes on after a match: with ckemfattura and ckvaincassofattura both set, Tipo
    // becomes 0 and ends as 17.
    for (const KindFlag& flag : kKindFlags)
        if (rs.boolean(QLatin1String(flag.column))) record.Tipo = flag.kind;
    return record;
}

QString GetTipoRegistroIva(int kind) {
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 18:
        case 19:
        case 30: return QStringLiteral("E");
        case 8:
        case 9:
        case 10:
        case 20:
        case 21: return QStringLiteral("R");
        default: return {};
    }
}

// Comparing with "<> false" accepts whatever non-false value the flag holds, while a NULL flag
// does not match. Ordering by ID before the limit keeps the choice stable when several rows are
// flagged.
QString GetBancaPredefinita(const documents::DocumentContext& context, const QString& tipo, const QString& codAnag) {
    db::Recordset rs = context.connection.query(
        context.connection.dialect().limit(
            QStringLiteral("SELECT CodBanca FROM BancheCliFor WHERE Tipo = ? AND CodAnag = ? AND Predefinita <> ? "
                           "ORDER BY ID"),
            1),
        {Value(tipo.toUpper()), Value(codAnag), Value(false)});
    return rs.isEmpty() ? QString() : rs.text("CodBanca");
}

}  // namespace velmarp::collections
