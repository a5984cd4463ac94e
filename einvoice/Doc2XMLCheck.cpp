/*
 * Collects what would stop a document from being exported and returns it as one string for the
 * user. Doc2XMLCheck drives it in stages: company data first, then the facts without which the
 * document can't be judged, then client, VAT natures and withholding. The company stage and the
 * last three checks gather their messages in a Messages object, so the user sees the faults of a
 * stage together, while CheckDocumento stops at its first refusal. A message may also be a mere
 * notice that leaves the result at "1;".
 */
#include "Doc2XMLCheck.h"

#include <QSet>

#include "FatturaSchemaTypes.h"
#include "text/NaturaIVA.h"
#include "text/Checks.h"

namespace velmarp {
namespace {

const QString kEnd = QStringLiteral("\r\n");

struct Messages {
    QString text;
    bool refused = false;
    // With `counts` false the text is added but `refused` keeps its value, which gives a warning:
    // the result can then be "1;" followed by a message. A later call can't undo an earlier
    // refusal.
    void add(const QString& message, bool counts = true) {
        text += message + kEnd;
        refused = refused || counts;
    }
    QString result() const { return (refused ? QStringLiteral("0;") : QStringLiteral("1;")) + text; }
};

// Each message added here counts as a refusal. Doc2XMLCheck relies on that: when `refused` is
// false there is no company text to carry over, and it drops the object.
void CheckAzienda(const PrecheckAzienda& a, Messages& m) {
    const QString tail = QStringLiteral(", verificare i dati in anagrafica Azienda.");
    if (a.CodNaz != QLatin1String("IT")) m.add(QStringLiteral("Codice nazione IVA non corretto,deve essere IT") + tail);
    const FatturaSchemaTypes& schema = FatturaSchemaTypes::Shipped();
    if (a.CF.isEmpty()) m.add(QStringLiteral("Codice Fiscale non impostato") + tail);
    else if (!schema.accepts(QStringLiteral("CodiceFiscaleType"), a.CF))
        m.add(QStringLiteral("Codice Fiscale non valido") + tail);
    if (a.PIVA.isEmpty()) m.add(QStringLiteral("Partita IVA non impostata") + tail);
    // The REA number and its province go together: both empty is accepted, one without the other
    // is refused.
    if (a.NumREA.isEmpty() && !a.PrvREA.isEmpty()) m.add(QStringLiteral("Codice REA non impostato") + tail);
    if (a.PrvREA.isEmpty() && !a.NumREA.isEmpty()) m.add(QStringLiteral("Codice provincia REA non impostato") + tail);
    if (a.Email.isEmpty()) m.add(QStringLiteral("Email aziendale non impostata") + tail);
    else if (!schema.accepts(QStringLiteral("EmailContattiType"), a.Email))
        m.add(QStringLiteral("Email aziendale non valida") + tail);
    // An empty postcode also goes through the schema type, so one message covers both cases.
    if (!schema.accepts(QStringLiteral("CAPType"), a.Cap)) m.add(QStringLiteral("CAP non impostato o non valido") + tail);
    if (a.RegimeFiscale.isEmpty()) m.add(QStringLiteral("Regime fiscale azienda non impostato") + tail);
    if (a.RegimeFiscale == QLatin1String("RF03"))
        m.add(QStringLiteral("Regime fiscale azienda RF03 non più ammesso nella fattura elettronica") + tail);
}

// The first refusal of the document itself, or nothing.
std::optional<QString> CheckDocumento(const std::optional<PrecheckDocumento>& d) {
    // This test must stay first, since the lines below dereference `d`.
    if (!d || d->Categoria.isEmpty()) return QStringLiteral("0;Documento non esistente.");
    static const QSet<QString> exported = {QStringLiteral("FA"), QStringLiteral("NC"), QStringLiteral("PA")};
    if (!exported.contains(d->Categoria)) return QStringLiteral("0;Documento non elaborabile.");
    // A client that was not found leaves the nation empty, so it is refused by the same test as a
    // foreign one, with nation and client code blank in the message.
    const QString naz = d->ClienteTrovato ? d->cmclcodnaz : QString();
    if (naz != QLatin1String("IT"))
        return QStringLiteral("0;Documento non elaborabile: codice nazione IVA %1 non valido. Codice cliente: %2")
            .arg(naz, d->ClienteTrovato ? d->cmclcodcli : QString());
    if (!d->HaRighe) return QStringLiteral("0;Il documento non ha righe.");
    return std::nullopt;
}

void CheckCliente(const PrecheckDocumento& d, Messages& m) {
    const FatturaSchemaTypes& schema = FatturaSchemaTypes::Shipped();
    if (d.cmclcfiscale.isEmpty() && d.cmclpiva.isEmpty())
        m.add(QStringLiteral("Partita IVA e Codice fiscale non specificati per il cliente, codice cliente: ") +
              d.cmclcodcli);
    // Trimmed before the test because the builder, too, trims the client's tax code before writing
    // it.
    if (!d.cmclcfiscale.isEmpty() && !schema.accepts(QStringLiteral("CodiceFiscaleType"), d.cmclcfiscale.trimmed()))
        m.add(QStringLiteral("Codice fiscale del cliente non valido, codice cliente: ") + d.cmclcodcli);
    if (!schema.accepts(QStringLiteral("CAPType"), ExportedCap(d.cmclcap)))
        m.add(QStringLiteral("CAP del cliente non valido, codice cliente: ") + d.cmclcodcli);
    // An empty recipient code is judged as seven zeros, so it passes the length test below and
    // leads on to the certified mail tests.
    const QString destinatario = d.CodUfficioPA.isEmpty() ? QStringLiteral("0000000") : d.CodUfficioPA;
    if (destinatario.size() != 6 && destinatario.size() != 7)
        m.add(QStringLiteral("Codice destinatario cliente non correttamente codificato, codice cliente: ") +
              d.cmclcodcli);
    // The certified mail goes into the file when the client has no recipient code.
    const QString pec = d.PEC.trimmed();
    // A certified mail address that is present but malformed is a refusal when there is no
    // recipient code. The branch after it handles seven zeros for a client that is not a natural
    // person, where a missing address gives just a warning.
    if (d.CodUfficioPA.trimmed().isEmpty() && !pec.isEmpty() && !schema.accepts(QStringLiteral("EmailType"), pec))
        m.add(QStringLiteral("PEC destinatario non valida. Verificare l'anagrafica cliente, codice: ") + d.cmclcodcli);
    else if (destinatario == QLatin1String("0000000") && !d.cmclpersfis && !IsEmailAddress(d.PEC))
        m.add(QStringLiteral("PEC destinatario non impostata o non valida. Verificare l'anagrafica cliente, codice: ") +
                  d.cmclcodcli,
              false);
}

// Natures the exchange system would refuse; one message per code and fault.
void CheckNature(const PrecheckDocumento& d, Messages& m) {
    const QString tail = QStringLiteral(", verificare la tabella dei codici IVA.");
    QSet<QString> said;
    // Compares whole messages, so ten rows with the same code and fault give one message, while
    // the same nature under two VAT codes gives two.
    auto once = [&](const QString& message) {
        if (!said.contains(message)) {
            said.insert(message);
            m.add(message);
        }
    };
    for (const PrecheckIvaUso& u : d.IvaUsi) {
        // An empty nature is a fault at rate zero alone; at 22% it passes without a message.
        if (u.Natura.isEmpty()) {
            if (u.Aliquota.isZero())
                once(QStringLiteral("Natura IVA non impostata per il codice IVA %1 ad aliquota zero").arg(u.CodIVA) +
                     tail);
        } else if (!IsNaturaFattura(u.Natura)) {
            once(QStringLiteral("Natura IVA %1 del codice IVA %2 non valida").arg(u.Natura, u.CodIVA) + tail);
        } else if (IsNaturaGenerica(u.Natura) && d.DataDoc >= NatureGenericheRifiutateDal()) {
            // The placeholder %1 is used three times: for a nature N6 the hint reads N6.1, N6.2.
            once(QStringLiteral("Natura IVA generica %1 del codice IVA %2 non più ammessa dal %3: impostare la "
                                "natura dettagliata (%1.1, %1.2, ...)")
                     .arg(u.Natura, u.CodIVA, NatureGenericheRifiutateDal().toString(QStringLiteral("dd/MM/yyyy"))) +
                 tail);
        }
    }
}

// A row with a withholding code at rate zero in a document without
// withholding: it asks for a withholding that can never be, and the file
// would mark it so with no withholding data, which the exchange system
// refuses. A code with a rate whose withholding rounds to nothing is sound.
void CheckRitenuta(const PrecheckDocumento& d, Messages& m) {
    if (d.HaRitenuta || d.CodiciRitenuta.isEmpty()) return;
    m.add(QStringLiteral("Il documento non ha ritenuta d'acconto, ma le sue righe indicano il codice ritenuta %1: "
                         "la fattura elettronica le dichiarerebbe soggette a ritenuta senza i dati della ritenuta, "
                         "e il Sistema di Interscambio la scarterebbe (codice 00411). Togliere il codice ritenuta "
                         "dalle righe o usarne uno con aliquota maggiore di zero.")
              .arg(d.CodiciRitenuta.join(QStringLiteral(", "))));
}

}  // namespace

// A shorter postcode is kept whole and "20121-MI" becomes "20121". CheckCliente tests this form,
// so characters past the fifth don't cause a refusal.
QString ExportedCap(const QString& cmclcap) { return cmclcap.left(5).toUpper(); }

QString Doc2XMLCheck(const PrecheckAzienda& azienda,
                     const std::function<std::optional<PrecheckDocumento>()>& leggiDocumento) {
    Messages company;
    CheckAzienda(azienda, company);
    if (company.refused) return company.result();

    const std::optional<PrecheckDocumento> doc = leggiDocumento();
    // An empty `doc` ends here, which is what allows the three checks below to dereference it.
    if (const auto refused = CheckDocumento(doc)) return *refused;

    // The three checks don't depend on one another; their order sets the order of the messages.
    Messages m;
    CheckCliente(*doc, m);
    CheckNature(*doc, m);
    CheckRitenuta(*doc, m);
    return m.result();
}

}  // namespace velmarp
