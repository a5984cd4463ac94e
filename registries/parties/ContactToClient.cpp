/*
 * Turns a contact (type X) into a client by copying its main row into TbClient, re-pointing the
 * rows that name it and deleting it. ContattoInCliente is the dialogue: it checks type, rights and
 * main row, settles a code with the user, then hands contact and code to ConvertContact, which
 * does all the writing in one transaction. The two refusal functions return a message, or empty
 * text when there is no objection. ConvertContact checks neither rights nor the new code, so a
 * caller has to do that first.
 */
#include "parties/ContactToClient.h"

#include "ProgramHost.h"
#include "RecordRights.h"
#include "clients/ClientRules.h"
#include "codechange/ClientCodeChange.h"
#include "codechange/CodeChangeCommand.h"
#include "core/InputBox.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "errors/ErrorReporter.h"

namespace velmarp::registries {

namespace {

const QString kTitle = QStringLiteral("Trasformazione contatto");
const QString kContactsKey = QStringLiteral("archivi\\anag_x");
const QString kConversionKey = QStringLiteral("archivi\\rub2anag");

// Leaves the transaction: the contact's main row was not there to copy.
struct NoSingleMainRow {};

// TbClient column and the contact's column it takes, in the order of the copy.
const char* const kMapping[][2] = {
    {"Stato", "Stato"},
    {"cmclragsoc", "RagSoc"},
    {"cmclindirizzo", "Ind"},
    {"cmclcap", "CAP"},
    {"cmclcitta", "Loc"},
    {"cmclcodprov", "Prov"},
    {"cmclcodnaz", "CodNaz"},
    {"cmclpiva", "PIVA"},
    {"cmclcfiscale", "CF"},
    {"cmcltelef1", "Tel1"},
    {"cmcltelef2", "Tel2"},
    {"cmclfax", "Fax"},
    {"cellulare", "Cellulare"},
    {"Internet", "Internet"},
    {"cmclemail", "EMail"},
    {"Riferimento", "Riferimento"},
    {"cmclpersfis", "PersFisica"},
    {"cmclsesso", "Sesso"},
    {"cmcldatanas", "DtNascita"},
    {"cmcllunasc", "LocNascita"},
    {"cmclcoprovnas", "ProvNascita"},
    {"cmclcobanc", "CodBanca"},
    {"cmclcococo", "Contropartita"},
    {"cmclcoagent", "CodAge"},
    {"codSA", "CodSA"},
    {"CodZona", "CodZona"},
    {"cmclcocopa", "CodPag"},
    {"CodCat", "CodCat"},
    {"CodTipo", "CodTipo"},
    {"CmClCoSpedi", "CodSped"},
    {"cmclcolist", "CodList"},
    {"cmclcoval", "CodVal"},
    {"cmclcoivdf", "CodIva"},
    {"scinc1", "scinc1"},
    {"scinc2", "scinc2"},
    {"cmclscont1", "scriga1"},
    {"cmclscont2", "scriga2"},
    {"cmclgiornovisita", "GGVisita"},
    {"cmclgiornoconsegna", "GGConsegna"},
    {"NoRitenuta", "NoRitenuta"},
    {"cmclnote", "Note"},
    {"DescAgg1", "DescAgg1"},
    {"DescAgg2", "DescAgg2"},
    {"Intento", "Intento"},
    {"NonSoggettoIva", "NonSoggettoIva"},
    {"Codice2", "Codice2"},
    {"dftCodProc", "dftCodProc"},
    {"RaggruppaRiBa", "RaggruppaRiBa"},
    {"contratto", "Contratto"},
    {"Porto", "Porto"},
    {"Trasporto", "Trasporto"},
    {"Aspetto", "Aspetto"},
    {"codiceFatt", "CodiceFatt"},
    {"CodAdmin", "CodiceAdmin"},
    {"User", "User"},
    {"Time", "Time"},
    {"Mode", "Mode"},
};

// The contact's yes/no columns: a missing value is a no.
bool isFlag(const QString& column) {
    // These are names of the contact's columns, the right-hand side of kMapping: cmclpersfis is
    // recognised through its source PersFisica.
    static const QStringList flags{"PersFisica", "NoRitenuta", "NonSoggettoIva", "RaggruppaRiBa"};
    return flags.contains(column, Qt::CaseInsensitive);
}

// Targets and sources grow in step, so the nth target takes the nth source. The pair
// cmclpersfis/PersFisica adds the target cmclpersfis and the source PersFisica coalesced to false,
// while cmclcap simply takes CAP. The statement has two placeholders: the new client code in the
// select list, then the contact's code in the condition.
QString insertClientSql(const db::Dialect& d) {
    QStringList targets{QStringLiteral("cmclcodcli")}, sources{QStringLiteral("?")};
    for (const auto& pair : kMapping) {
        const QString source = QString::fromLatin1(pair[1]);
        targets << d.identifier(QString::fromLatin1(pair[0]));
        sources << (isFlag(source) ? d.coalesce(source, d.boolLiteral(false)) : d.identifier(source));
    }
    return QStringLiteral("INSERT INTO TbClient (%1) SELECT %2 FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = ? "
                          "AND Nr = 0")
        .arg(targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")));
}

// Counts the rows the query returns, so the SQL must select rows rather than an aggregate, which
// would always count as one.
long long count(db::Connection& c, const QString& sql, const std::vector<Value>& params) {
    return c.query(sql, params).recordCount();
}

}  // namespace

// The length is tested before the database is asked: 16 characters pass, 17 are refused without a
// look-up.
QString NewClientRefusal(db::Connection& company, const QString& code) {
    if (code.size() > 16) return QStringLiteral("Il codice cliente può contenere al massimo 16 caratteri.");
    if (StoredClientCode(company, code)) return QStringLiteral("Il codice cliente '%1' è già esistente!").arg(code);
    return QString();
}

// Both no main row and several are refused. Contacts may share a code, and with two rows at Nr 0
// there would be no telling which one to copy.
QString ContactMainRowRefusal(db::Connection& company, const QString& contact) {
    if (count(company, QStringLiteral("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = ? AND Nr = 0"),
              {Value(contact)}) == 1)
        return QString();
    return QStringLiteral("Impossibile trasformare il contatto '%1' in cliente: il contatto non ha un recapito "
                          "principale univoco.")
        .arg(contact);
}

bool ConvertContact(db::Connection& company, const QString& contact, const QString& newCode) {
    try {
        return db::RunOperation(company, kTitle, [&] {
            // The new code comes first because each statement using this pair has its placeholder
            // for the new value ahead of the one for the contact.
            const std::vector<Value> codes{Value(newCode), Value(contact)};
            // The number of inserted rows repeats the main row check inside the transaction, where
            // it counts: the contact may have changed since the user was asked. With 0 or 2 rows
            // the exception leaves the body before anything else is moved.
            if (company.execute(insertClientSql(company.dialect()), codes) != 1) throw NoSingleMainRow{};
            company.execute(QStringLiteral("UPDATE AnagraficheExt SET TipoAnag = 'C', CodAnag = ? WHERE TipoAnag = 'X' "
                                           "AND CodAnag = ?"),
                            codes);
            // The documents' recipient and due dates name the contact too: they move with them.
            company.execute(QStringLiteral("UPDATE MovMagTestata SET CodDest = ? WHERE TipoControparte = 'X' AND "
                                           "Contropartita = ? AND CodDest = ?"),
                            {Value(newCode), Value(contact), Value(contact)});
            // Has to follow the recipient update above, which finds its documents by type X and
            // the contact's code. Once this has run they carry type C and the new code, and that
            // condition would match none of them.
            company.execute(QStringLiteral("UPDATE MovMagTestata SET TipoControparte = 'C', Contropartita = ? WHERE "
                                           "TipoControparte = 'X' AND Contropartita = ?"),
                            codes);
            company.execute(QStringLiteral("UPDATE Scadenze SET Tipo = 'C', CodAnag = ? WHERE Tipo = 'X' AND CodAnag = ?"),
                            codes);
            company.execute(QStringLiteral("UPDATE BancheCliFor SET Tipo = 'C', CodAnag = ? WHERE Tipo = 'X' AND "
                                           "CodAnag = ?"),
                            codes);
            company.execute(QStringLiteral("UPDATE Servizi SET Tipo = 'C', Codice = ? WHERE Tipo = 'X' AND Codice = ?"),
                            codes);
            company.execute(QStringLiteral("UPDATE ServiziPag SET TipoAnag = 'C', CodAnag = ? WHERE TipoAnag = 'X' AND "
                                           "CodAnag = ?"),
                            codes);
            // Comes after the insert, which reads the main row from this table. There is no
            // condition on Nr, so every row under the contact's code goes, not just the main row
            // that was copied.
            company.execute(QStringLiteral("DELETE FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = ?"),
                            {Value(contact)});
        });
    } catch (const NoSingleMainRow&) {
        // The check is run again here, outside the operation, only to word the message.
        ShowMessage(ContactMainRowRefusal(company, contact), kTitle, PromptIcon::Warning);
        return false;
    }
}

// Returns a code only after a completed conversion; a wrong type, a missing right, a refusal, a
// cancelled question and an error all give nullopt.
std::optional<QString> ContattoInCliente(db::Connection& company, const QString& type, const QString& contactCode) {
    const QString contact = contactCode.trimmed().toUpper();
    if (type.trimmed().toUpper() != QLatin1String("C")) return std::nullopt;
    // The right to delete contacts is checked only when the right to save clients is held, so a
    // user lacking both meets one check.
    if (!CheckSaveRight(kClientRightsKey, kTitle, kConversionKey) ||
        !CheckDeleteRight(kContactsKey, kTitle, kConversionKey))
        return std::nullopt;
    const QString mask = host::Host().Context().MaskCli;
    QString proposal;
    try {
        // Asked before any question, so the user does not choose a code for a contact that cannot
        // be converted.
        const QString refusal = ContactMainRowRefusal(company, contact);
        if (!refusal.isEmpty()) {
            ShowMessage(refusal, kTitle, PromptIcon::Warning);
            return std::nullopt;
        }
        if (!AskYesNo(QStringLiteral("Trasformare il contatto '%1' in nuovo cliente?").arg(contact), kTitle))
            return std::nullopt;
        // The client card's proposal, so both offer the same next code.
        proposal = ProposeClientCode(company, mask).proposed;
        // Repeats until a code is accepted or the user gives up. The entry overwrites the
        // proposal, so after a refusal the box opens again with the rejected code, ready to be
        // corrected.
        for (;;) {
            // The entry is normalised with the same mask that shaped the proposal, so the checks
            // and the insert below see one form of the code. A cancelled box becomes empty text
            // and takes the same way out as a cleared field.
            proposal = NormalisedClientCode(
                InputBox(QStringLiteral("Specificare un nuovo codice cliente oppure confermare quello proposto dal "
                                        "sistema:"),
                         QStringLiteral("Nuovo codice cliente:"), proposal)
                    .value_or(QString()),
                mask);
            if (proposal.isEmpty()) return std::nullopt;
            const QString taken = NewClientRefusal(company, proposal);
            if (taken.isEmpty()) break;
            ShowMessage(taken, kTitle, PromptIcon::Warning);
        }
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return std::nullopt;
    }
    // Stands outside the try block above: the conversion shows its own errors, so a false result
    // needs no further message.
    if (!ConvertContact(company, contact, proposal)) return std::nullopt;
    ShowMessage(QStringLiteral("Il contatto è stato trasformato correttamente nel cliente con cod. ") + proposal, kTitle);
    return proposal;
}

}  // namespace velmarp::registries
