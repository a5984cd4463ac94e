/*
 * Moves a client's code through the tables that name it, either as a rename or as a merge into an
 * existing client. CambiaCodiceCliente opens one operation, in which Cascade first locks and
 * rechecks the client rows, then updates table after table, and last renames or cancels the old
 * row. Each table's count goes into the shared report string, and writeAudit stores the start of
 * that text in the same transaction. The functions before it are for the caller, which normalises
 * and checks the typed code and looks up whether it is taken.
 */
#include "codechange/ClientCodeChange.h"

#include "core/Clock.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "text/ValueFormat.h"

namespace velmarp::registries {

namespace {

constexpr int kClientCodeLength = 16;

// Leaves the transaction without a message: the cascade found the codes changed since the question.
struct CodesChangedMeanwhile {};

// A client's own price list is keyed by its code, so code ROSSI has list "C.ROSSI" and a code
// change has to rename the list too.
QString ownList(const QString& code) { return QStringLiteral("C.") + code; }

// The first column of the first row; Null when there is none.
Value firstValue(db::Connection& c, const QString& sql, const std::vector<Value>& params) {
    db::Recordset rows = c.query(sql, params);
    if (rows.isEmpty()) return Value::null();
    rows.moveFirst();
    return rows.value(0);
}

// Holds references to the connection, the report and the step callback, so it must not outlive
// them; CambiaCodiceCliente uses it as a temporary. The codes and the merge flag are const copies,
// fixed for the whole run.
class Cascade {
public:
    Cascade(db::Connection& c, const ClientCodeChange& change, QString& report, const CodeChangeStep& stepDone)
        : c_(c), old_(change.oldCode), new_(change.newCode), merge_(change.merge), report_(report),
          stepDone_(stepDone) {}

    // The order matters: lockClients comes before the first write, destinations fills the count
    // that is reported further down, and the client row itself is changed last.
    void run(const QString& clientAccount) {
        lockClients();
        destinations();
        line("- Cliente abituale su articoli: ",
             update("Articoli", "UPDATE Articoli SET ClienteAbit = ? WHERE ClienteAbit = ?"), false);
        // A line of MovCoDetConti names the client on one side and the control account on the
        // other. The extra parameter restricts the match to that pairing, so an equal code
        // standing against a different account is left alone. The next statement does the same
        // with the sides swapped.
        update("MovCoDetConti", "UPDATE MovCoDetConti SET DTCContoDare = ? WHERE DTCContoDare = ? AND DTCContoAvere = ?",
               {Value(clientAccount)});
        update("MovCoDetConti", "UPDATE MovCoDetConti SET DTCContoAvere = ? WHERE DTCContoAvere = ? AND DTCContoDare = ?",
               {Value(clientAccount)});
        line("- testate regitrazioni contabili modificate: ",
             update("MovCoTestata", "UPDATE MovCoTestata SET MCCodCliFor = ? WHERE MCCodCliFor = ? AND MCTipCliFor = 'C'"),
             false);
        line("- Movimenti contabili modificati: ",
             update("MovimentiContabili",
                    "UPDATE MovimentiContabili SET MovCodiceConto = ? WHERE MovCodiceConto = ? AND MOVTipoConto = 'C'"),
             false);
        line("- Testate documenti modificate: ",
             update("MovMagTestata",
                    "UPDATE MovMagTestata SET Contropartita = ? WHERE Contropartita = ? AND TipoControparte = 'C'"),
             true);
        // The count was gathered by destinations() near the start and is only printed here, below
        // the document headers.
        line("- Destinazioni su Testate documenti modificate: ", documentDestinations_, true);
        line("- Testate scadenze modificate: ",
             update("Scadenze", "UPDATE Scadenze SET CodAnag = ? WHERE CodAnag = ? AND Tipo = 'C'"), false);
        banks();
        line("- Servizi modificati: ", update("Servizi", "UPDATE Servizi SET Codice = ? WHERE Codice = ? AND Tipo = 'C'"),
             true);
        line("- Pagamenti servizi modificati: ",
             update("ServiziPag", "UPDATE ServiziPag SET CodAnag = ? WHERE CodAnag = ? AND TipoAnag = 'C'"), true);
        ownPriceList();
        extensionRows();
        // A client billed to itself follows its own change; on a merge the cancelled row stays as it was.
        line("- Clienti fatturati al codice modificati: ",
             merge_ ? update("TbClient", "UPDATE TbClient SET codiceFatt = ? WHERE codiceFatt = ? AND cmclcodcli <> ?",
                             {Value(old_)})
                    : update("TbClient", "UPDATE TbClient SET codiceFatt = ? WHERE codiceFatt = ?"),
             false);
        // Balances are only looked up, never moved: when the old code has some, the report tells
        // the user to recalculate them in the accounting program.
        if (count("SELECT SCCodiceConto FROM TbSaldCont WHERE SCTipoConto = 'C' AND SCCodiceConto = ?", {Value(old_)}) > 0)
            report_ += QStringLiteral("- Il vecchio codice ha saldi contabili: ricalcolare i saldi nel programma di "
                                      "contabilità.\n");
        // A merge keeps the old row under its old code and sets state -2, since the new code
        // already has a row. A rename changes the key of the one existing row, so its other
        // columns stay with the client.
        if (merge_) {
            c_.execute(QStringLiteral("UPDATE TbClient SET Stato = -2 WHERE cmclcodcli = ?"), {Value(old_)});
            report_ += QStringLiteral("Il vecchio codice %1 è stato unito correttamente al nuovo codice %2").arg(old_, new_);
        } else {
            c_.execute(QStringLiteral("UPDATE TbClient SET cmclcodcli = ? WHERE cmclcodcli = ?"),
                       {Value(new_), Value(old_)});
            report_ += QStringLiteral("Il vecchio codice %1 è stato sostituito correttamente.").arg(old_);
        }
        step("TbClient");
    }

private:
    // Both client rows locked (PostgreSQL; SQLite holds the write lock from
    // the transaction's start), then the state the user agreed to checked.
    void lockClients() {
        // The fixed order by code makes two workstations that change the same pair ask for the row
        // locks in the same sequence, which keeps them from each holding one row and waiting for
        // the other.
        db::Recordset rows = c_.query(
            QStringLiteral("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli IN (?, ?) ORDER BY cmclcodcli") +
                c_.dialect().forUpdate(),
            {Value(old_), Value(new_)});
        bool oldThere = false, newThere = false;
        for (rows.moveFirst(); !rows.isEmpty() && !rows.eof(); rows.moveNext()) {
            const QString code = rows.value(0).toText();
            if (code.compare(old_, Qt::CaseInsensitive) == 0) oldThere = true;
            if (code.compare(new_, Qt::CaseInsensitive) == 0) newThere = true;
        }
        // The old client must still exist, and the new code must exist exactly when a merge was
        // agreed. With merge_ false, a new code created since the question makes newThere true and
        // stops the run; with merge_ true, a target that has vanished does. Nothing has been
        // written at this point.
        if (!oldThere || newThere != merge_) throw CodesChangedMeanwhile{};
    }

    // The new client's destinations stay; the old client's follow them,
    // renumbered after its highest, and the documents that name them follow.
    void destinations() {
        // MAX over no rows gives Null, which becomes 0 and means that the new code has no
        // destinations to avoid.
        const long long highest =
            firstValue(c_, QStringLiteral("SELECT MAX(CodDest) FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = ?"),
                       {Value(new_)})
                .tryInt()
                .value_or(0);
        // The test is on the rows found, not on merge_, so destinations already stored under the
        // new code are respected on a rename as well. With a highest number of 3, the old client's
        // destination 2 becomes 5, and a document naming number 2 is changed to 5 along with it.
        if (highest > 0) {
            // In MovMagTestata CodDest holds the party's code and NrDest the destination number,
            // while in Destinazioni CodDest is the number. Code and number change in one
            // statement, so a shifted document no longer matches the old code and cannot be
            // shifted twice.
            documentDestinations_ +=
                c_.execute(QStringLiteral("UPDATE MovMagTestata SET CodDest = ?, NrDest = NrDest + ? WHERE CodDest = ? "
                                          "AND TipoControparte = 'C' AND NrDest > 0"),
                           {Value(new_), Value(highest), Value(old_)});
            c_.execute(QStringLiteral("UPDATE Destinazioni SET CodAnag = ?, CodDest = CodDest + ? WHERE CodAnag = ? AND "
                                      "TipoAnag = 'C'"),
                       {Value(new_), Value(highest), Value(old_)});
            step("Destinazioni");
            // Number 0 points to no numbered destination, so these documents get the new code
            // without the shift.
            documentDestinations_ +=
                update("MovMagTestata",
                       "UPDATE MovMagTestata SET CodDest = ? WHERE CodDest = ? AND TipoControparte = 'C' AND NrDest = 0");
            return;
        }
        // With no numbers to collide with, the destinations keep theirs and only the code changes,
        // here and in the documents.
        line("- Destinazioni modificate: ",
             update("Destinazioni", "UPDATE Destinazioni SET CodAnag = ? WHERE CodAnag = ? AND TipoAnag = 'C'"), true);
        documentDestinations_ +=
            update("MovMagTestata", "UPDATE MovMagTestata SET CodDest = ? WHERE CodDest = ? AND TipoControparte = 'C'");
    }

    // On a merge the new client's default account stays its default.
    void banks() {
        // The old client's default flags are cleared before its accounts move, because afterwards
        // the two sets could not be told apart and two defaults would remain. If the new client
        // has no default, the old one's flag travels with its account.
        if (merge_ && count(QStringLiteral("SELECT ID FROM BancheCliFor WHERE Tipo = 'C' AND CodAnag = ? AND "
                                           "Predefinita = ") +
                                c_.dialect().boolLiteral(true),
                            {Value(new_)}) > 0)
            c_.execute(QStringLiteral("UPDATE BancheCliFor SET Predefinita = ? WHERE Tipo = 'C' AND CodAnag = ?"),
                       {Value(false), Value(old_)});
        line("- Banche cliente modificate: ",
             update("BancheCliFor", "UPDATE BancheCliFor SET CodAnag = ? WHERE CodAnag = ? AND Tipo = 'C'"), false);
    }

    // The own list "C." + code: renamed on a change; on a merge its rows join
    // the new client's list, whose header is made when missing.
    void ownPriceList() {
        // The new list's key is at index 0 and the old one's at index 1, matching the SET and
        // WHERE placeholders of the Listini update.
        const std::vector<Value> lists{Value(ownList(new_)), Value(ownList(old_))};
        const bool oldHeader = count("SELECT Codice FROM TabLis WHERE Codice = ?", {lists[1]}) > 0;
        const bool newHeader = count("SELECT Codice FROM TabLis WHERE Codice = ?", {lists[0]}) > 0;
        const int64_t rows = c_.execute(QStringLiteral("UPDATE Listini SET CodLis = ? WHERE CodLis = ?"), lists);
        // Both headers were looked up before the rows moved. An old header alone is renamed; when
        // both exist, the old one is deleted and the new one stays; moved rows with no header on
        // either side get a new one. Without old header or rows, nothing is written.
        if (oldHeader && !newHeader)
            c_.execute(QStringLiteral("UPDATE TabLis SET Codice = ?, Descrizione = ? WHERE Codice = ?"),
                       {lists[0], Value(QStringLiteral("Listino personalizzato ") + new_), lists[1]});
        else if (oldHeader)
            c_.execute(QStringLiteral("DELETE FROM TabLis WHERE Codice = ?"), {lists[1]});
        else if (rows > 0 && !newHeader)
            c_.execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione, Tipo) VALUES (?, ?, 1)"),
                       {lists[0], Value(QStringLiteral("Listino personalizzato ") + new_)});
        // On a merge the surviving client's row may not yet have cmcllistinoadhoc set, so it is
        // switched on once a list has been joined to it. A rename needs no such step, as the
        // client row keeps its own value.
        if (merge_ && (rows > 0 || oldHeader))
            c_.execute(QStringLiteral("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = ?"),
                       {Value(true), Value(new_)});
        step("Listini");
        line("- Righe listino personalizzato modificate: ", rows, false);
    }

    // Rows whose key the new code already has stay with the old client and are counted.
    void extensionRows() {
        // The extra parameter feeds the subquery: a row moves only if the new code has none with
        // the same Tipo and CodSub. What the second count finds under the old code is therefore
        // what was held back by such a match.
        line("- Estensioni anagrafiche modificate: ",
             update("AnagraficheExt",
                    "UPDATE AnagraficheExt SET CodAnag = ? WHERE CodAnag = ? AND TipoAnag = 'C' AND NOT EXISTS (SELECT "
                    "e.CodAnag FROM AnagraficheExt e WHERE e.TipoAnag = 'C' AND e.CodAnag = ? AND e.Tipo = "
                    "AnagraficheExt.Tipo AND e.CodSub = AnagraficheExt.CodSub)",
                    {Value(new_)}),
             false);
        line("- Estensioni anagrafiche rimaste al vecchio codice perché già presenti nel nuovo: ",
             count("SELECT CodAnag FROM AnagraficheExt WHERE TipoAnag = 'C' AND CodAnag = ?", {Value(old_)}), false);
    }

    // Sets the new code where the old one stands: the statement's first two parameters.
    int64_t update(const char* table, const char* sql, std::vector<Value> more = {}) {
        std::vector<Value> params{Value(new_), Value(old_)};
        params.insert(params.end(), more.begin(), more.end());
        const int64_t n = c_.execute(QString::fromLatin1(sql), params);
        step(QString::fromLatin1(table));
        return n;
    }

    long long count(const QString& sql, const std::vector<Value>& params) {
        return c_.query(sql, params).recordCount();
    }
    long long count(const char* sql, const std::vector<Value>& params) { return count(QString::fromLatin1(sql), params); }

    // With `always` set, a count of 0 is printed too; otherwise an empty result leaves no line in
    // the report.
    void line(const char* text, int64_t n, bool always) {
        if (always || n > 0) report_ += QString::fromUtf8(text) + QString::number(n) + QLatin1Char('\n');
    }

    void step(const QString& table) {
        if (stepDone_) stepDone_(table);
    }

    db::Connection& c_;
    const QString old_, new_;
    const bool merge_;
    QString& report_;
    const CodeChangeStep& stepDone_;
    int64_t documentDestinations_ = 0;
};

// Texts are cut to 20, 30 and 200 characters, so a long report reaches the audit row only in part,
// while the caller's string stays whole. Running inside the operation ties the row to the change:
// one is not committed without the other.
void writeAudit(db::Connection& c, const CodeChangeStamp& stamp, const QString& report) {
    const db::Dialect& d = c.dialect();
    c.execute(QStringLiteral("INSERT INTO %1 (Data, utente, PCName, Tipo, Operazione, %2) VALUES (?, ?, ?, ?, ?, ?)")
                  .arg(d.identifier(QStringLiteral("LOG")), d.identifier(QStringLiteral("log"))),
              {Value(Now()), Value(stamp.userName.left(20)), Value(stamp.workstation.left(30)),
               Value(QStringLiteral("ANAGCLI")), Value(QStringLiteral("Cambio codice")), Value(report.left(200))});
}

}  // namespace

std::optional<QString> StoredClientCode(db::Connection& company, const QString& code) {
    if (code.trimmed().isEmpty()) return std::nullopt;
    const Value stored =
        firstValue(company, QStringLiteral("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = ? ORDER BY cmclcodcli"),
                   {Value(code.trimmed())});
    if (stored.isBlank()) return std::nullopt;
    return stored.toText();
}

QString ClientName(db::Connection& company, const QString& code) {
    return firstValue(company, QStringLiteral("SELECT cmclragsoc FROM TbClient WHERE cmclcodcli = ?"), {Value(code)})
        .toText();
}

// Blank input returns before the mask is applied, so it stays empty and the caller can read it as
// no answer.
QString NormalisedClientCode(const QString& typed, const QString& mask) {
    const QString code = typed.trimmed();
    if (code.isEmpty()) return code;
    return (mask.isEmpty() ? code : FormatValue(code, mask)).toUpper();
}

// Sixteen characters pass and seventeen are refused. The comparison ignores case, so changing only
// the case of letters counts as the same code.
QString NewClientCodeRefusal(const QString& oldCode, const QString& newCode) {
    if (newCode.size() > kClientCodeLength)
        return QStringLiteral("Il codice cliente può contenere al massimo %1 caratteri.").arg(kClientCodeLength);
    if (newCode.compare(oldCode, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Il nuovo codice coincide con il vecchio!");
    return QString();
}

CodeChangeResult CambiaCodiceCliente(db::Connection& company, const ClientCodeChange& change,
                                     const CodeChangeStamp& stamp, QString& report, const CodeChangeStep& stepDone) {
    try {
        const bool done = db::RunOperation(company, QStringLiteral("Cambio codice cliente"), [&] {
            // Assigning instead of appending discards whatever the caller's string held before.
            report = QStringLiteral("Modifica cod. cliente %1 in %2:\n").arg(change.oldCode, change.newCode);
            Cascade(company, change, report, stepDone).run(stamp.clientAccount);
            writeAudit(company, stamp, report);
        });
        return done ? CodeChangeResult::Done : CodeChangeResult::Failed;
    } catch (const CodesChangedMeanwhile&) {
        return CodeChangeResult::Stale;
    }
}

}  // namespace velmarp::registries
