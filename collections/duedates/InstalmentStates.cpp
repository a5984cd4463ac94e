/*
 * Classifies instalments by reading their ScadRighe rows, without writing to the database. One
 * path judges a single row, where the first matching test decides the code; the other counts all
 * the rows of a registration, where one row may add to several counters. Those counters feed both
 * the warning for a document and the question asked before its due dates are generated again, and
 * the two texts share the same heading and lines. The prompt itself is shown only when there is
 * something to ask.
 */
#include "duedates/InstalmentStates.h"

#include <QDate>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "duedates/DueDateRecords.h"
#include "records/NoteInstalmentsOwed.h"

namespace velmarp::collections {

namespace {

// Indexed like ConteggioStati and like the flags in VerificaScadenzeDoc: the three orders must
// change together, or a count gets another state's phrase.
const char* const kPhrases[4] = {
    " scadenze risultano Saldate o modificate",
    " scadenze (RIBA) risultano emesse in definitiva",
    " scadenze (RIBA) risultano appoggiate e pronte per l'emissione",
    " scadenze (RIBA) risultano stampate in definitiva su una distinta di presentazione",
};

const QString kWarningHead =
    QStringLiteral("Attenzione: verificare lo stato attuale delle scadenze esistenti per il documento:\n");

// The heading and one line per counter above 0.
QString CountLines(const ConteggioStati& counts) {
    // Counts {2, 0, 1, 0} give the heading, a line with 2 settled or modified and a line with 1
    // domiciled; counters at 0 leave no line.
    QString text = kWarningHead;
    for (int i = 0; i < 4; ++i)
        if (counts[i] > 0)
            text +=
                QStringLiteral("- n. ") + QString::number(counts[i]) + QLatin1String(kPhrases[i]) + QLatin1Char('\n');
    return text;
}

// An instalment is issued once DataEmissione holds a date: none, or the zero
// date older archives stored for none (30/12/1899), means not issued.
bool Issued(const Value& dataEmissione) {
    return !dataEmissione.isNull() && dataEmissione.toDateTime().date() != QDate(1899, 12, 30);
}

}  // namespace

// The order of the tests is the priority of the states, so moving one changes the answers. A
// settled bank receipt that was also issued and posted answers 11, because flg1 is looked at
// before the rest.
QString GetStatoRata(const documents::DocumentContext& context, long long idRec) {
    db::Recordset rs = context.connection.query(
        QStringLiteral(
            "SELECT flg1, Tipo, DataEmissione, DataPag, RifNumReg, BancaAppoggio FROM ScadRighe WHERE IDRec = ?"),
        {Value(idRec)});
    if (rs.isEmpty()) return QStringLiteral("10;Rata non esistente.");
    const bool bankReceipt = rs.text("Tipo") == PaymentTypeBankReceipt;
    const bool issued = Issued(rs.value("DataEmissione"));
    if (rs.boolean("flg1")) return QStringLiteral("11;Rata saldata.");
    // Must come before the RifNumReg test: an issued receipt with a DataPag answers 16 even when
    // it has a registration.
    if (bankReceipt && issued && !rs.value("DataPag").isNull()) return QStringLiteral("16;Rata Ri.Ba. emessa");
    if (rs.integer("RifNumReg") != 0) return QStringLiteral("14;Rata contabilizzata.");
    // Reached only by issued receipts with no DataPag and no registration.
    if (bankReceipt && issued) return QStringLiteral("15;Rata RI.BA. emessa.");
    // Only receipts not yet issued get this far. The code is below 10, so callers still treat the
    // instalment as open.
    if (bankReceipt && !rs.text("BancaAppoggio").isEmpty()) return QStringLiteral("01;Rata RI.BA. appoggiata.");
    return QStringLiteral("00");
}

int ContaStatiScadenze(const documents::DocumentContext& context, int esercizio, long long numReg, long long numRegMag,
                       ConteggioStati& counts) {
    counts = {0, 0, 0, 0};
    // Only the column name is pasted into the SQL, picked from two fixed texts; the values stay
    // bound parameters.
    const QString by = numReg != 0 ? QStringLiteral("s.NumReg") : QStringLiteral("s.NumRegMag");
    db::Recordset rs = context.connection.query(
        QStringLiteral("SELECT r.IDRec, r.flg1, r.Flg2, r.DataEmissione, r.Tipo, r.BancaAppoggio, r.DistNumero "
                       "FROM Scadenze s LEFT JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
                       "WHERE s.Esercizio = ? AND %1 = ? ORDER BY s.Numero, r.NRata, r.IDRec")
            .arg(by),
        {Value(esercizio), Value(numReg != 0 ? numReg : numRegMag)});
    int additions = 0;
    const auto add = [&](int counter) {
        ++counts[counter];
        ++additions;
    };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.value("IDRec").isNull()) continue;  // a header without instalments
        // The tests are not exclusive: an unissued receipt with flg1 set, a BancaAppoggio and
        // DistNumero 5 adds to counters 0, 2 and 3, and so counts 3 in the answer.
        if (rs.boolean("flg1") || rs.boolean("Flg2")) add(0);
        // Issue splits the remaining states: an issued instalment goes to counter 1 and is not
        // looked at for domiciliation or list.
        if (!Issued(rs.value("DataEmissione"))) {
            if (rs.text("Tipo") != PaymentTypeBankTransfer && !rs.text("BancaAppoggio").isEmpty()) add(2);
            if (rs.integer("DistNumero") > 0) add(3);
        } else {
            add(1);
        }
    }
    return additions;
}

int VerificaScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numReg, long long numRegMag,
                        QString& text) {
    ConteggioStati counts;
    if (ContaStatiScadenze(context, esercizio, numReg, numRegMag, counts) <= 0) return 0;
    const int flags[4] = {StatoSaldateModificate, StatoRibaEmesse, StatoRibaAppoggiate, StatoRibaInDistinta};
    int answer = 0;
    // Each flag is a different power of two, so the sum can be taken apart again: counts {1, 0, 2,
    // 0} answer 1 + 4 = 5.
    for (int i = 0; i < 4; ++i)
        if (counts[i] > 0) answer += flags[i];
    text = CountLines(counts);
    return answer;
}

QString DomandaRigenerazioneScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag) {
    ConteggioStati counts;
    // The 0 passed as numReg makes the count search by NumRegMag.
    if (ContaStatiScadenze(context, esercizio, 0, numRegMag, counts) < 1) return {};
    return CountLines(counts) +
           QStringLiteral(
               "Si consiglia di rigenerare le scadenze solo per effettiva necessità (ad esempio in caso di "
               "variazione importi).\nProcedere comunque con la rigenerazione delle scadenze?");
}

bool ConfermaRigenerazioneScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag) {
    // Comes first so that no question is put for a document whose answer is false whatever its
    // instalments hold.
    if (documents::DueDatesAskedElsewhere(context.connection, esercizio, numRegMag, false)) return false;
    const QString question = DomandaRigenerazioneScadenze(context, esercizio, numRegMag);
    if (question.isEmpty()) return true;
    PromptRequest request;
    request.text = question;
    request.icon = PromptIcon::Question;
    request.buttons = PromptButtons::YesNo;
    // Leaving the prompt with Escape counts as No, so the due dates are not generated again by
    // accident.
    request.escapeAnswer = PromptAnswer::No;
    return CurrentPrompter().ask(request) == PromptAnswer::Yes;
}

}  // namespace velmarp::collections
