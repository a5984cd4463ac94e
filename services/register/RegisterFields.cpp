/*
 * Declares the controls of the window as data: name, caption and widget kind, then through chained
 * calls the value check, format, pick list, lookup, hint and bound column. No query runs here; the
 * SQL texts are just stored in the specs. The bound columns are those of Servizi, which
 * ServiceEditing reads and writes, so renaming one means changing both places. Header, period and
 * filter controls carry no bound column, and neither does the recurrence combo cbo(1).
 */
#include "register/RegisterFields.h"

#include "forms/CheckField.h"

namespace velmarp::services {

// Builds a new table on every call. Controls have to be told apart by name, because captions
// repeat: "Dalla data" belongs to both txt(11) and txt(25), "alla data" to both txt(12) and
// txt(26). The 255 given with the checks of Des and Note is also the length at which
// FillServicesSheet cuts these texts for the print.
forms::FieldTable RegisterFieldTable() {
    using namespace forms;
    // Shared by the six date fields: the two periods, the service's date and the end of its
    // recurrence.
    const QString date = QStringLiteral("General Date");
    // Used for the party, service, unit and VAT codes. The last three are also trimmed and put in
    // upper case by writeService, so what is stored does not depend on this format alone.
    const QString upper = QStringLiteral(">");
    // Stands where other fields pass a SELECT for their pick list; the column argument beside it
    // stays empty, as there is no result column to take.
    const QString calendar = QStringLiteral("CALENDAR");
    // A lookup names its result columns and its target controls in the same order: for the VAT
    // code, Codice_IVA goes with txt(13) and Aliquota with txtAliquota, so a column added to one
    // list needs its partner in the other. Tabelle holds several categories, hence the Cat = 'UM'
    // condition in both the lookup and the list of units. Its column "desc" is quoted because the
    // word is reserved in SQL.
    return {
        FieldSpec("cbotipo", "Tipo", FieldWidget::Combo),
        FieldSpec("txt(0)", "Cliente").checked(CheckText, 16).mandatory().formatted(upper),
        FieldSpec("pnl(0)", "", FieldWidget::Panel),
        FieldSpec("pnl(8)", "Tipo fatturazione", FieldWidget::Panel),
        FieldSpec("chk(1)", "Listino personalizzato", FieldWidget::Check),
        FieldSpec("txt(11)", "Dalla data").checked(CheckDate).formatted(date).listed(calendar, {}),
        FieldSpec("txt(12)", "alla data").checked(CheckDate).formatted(date).listed(calendar, {}),
        FieldSpec("pnl(2)", "Totale servizi", FieldWidget::Panel),
        FieldSpec("pnl(6)", "Totale scoperto", FieldWidget::Panel),
        FieldSpec("txt(1)", "Data")
            .checked(CheckDate)
            .mandatory()
            .formatted(date)
            .listed(calendar, {})
            .bound("Data")
            .hinted("Specificare la data di effettuazione del servizio. Premere F8 per il calendario.."),
        FieldSpec("txt(2)", "Codice servizio (F8)")
            .checked(CheckText, 20)
            .formatted(upper)
            .bound("CodArt")
            .lookedUp(QStringLiteral("SELECT CodArt FROM Articoli WHERE CodArt = ?"), QStringLiteral("CodArt"),
                      QStringLiteral("txt(2)"))
            .hinted("Premere F8 per selezionare il servizio effettuato"),
        FieldSpec("cbo(2)", "Tipologia", FieldWidget::Combo).bound("TipoZaru"),
        FieldSpec("txt(3)", "Descrizione")
            .checked(CheckText, 255)
            .mandatory()
            .bound("Des")
            .hinted("Digitare la descrizione oppure premere invio per mantenere quella proposta"),
        FieldSpec("txt(4)", "U.M")
            .checked(CheckText, 10)
            .formatted(upper)
            .bound("UM")
            .lookedUp(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'UM' AND Cod = ?"), QStringLiteral("Cod"),
                      QStringLiteral("txt(4)"))
            .listed(QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'UM' "
                                   "ORDER BY Cod"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Unità di misura"))
            .hinted("Specificare un'unità di misura; premi F8"),
        FieldSpec("txt(9)", "dalle ore").checked(CheckTime).formatted(QStringLiteral("hh:mm")).bound("HRInizio"),
        FieldSpec("txt(10)", "alle ore").checked(CheckTime).formatted(QStringLiteral("hh:mm")).bound("HRFine"),
        FieldSpec("txt(5)", "Q.tà")
            .checked(CheckNumeric)
            .bound("Qta")
            .hinted("indicare il totale quantità espresso in unità di misura"),
        FieldSpec("txt(6)", "Prezzo")
            .checked(CheckNumber)
            .bound("Prz")
            .hinted("digitare il prezzo unitario (IVA esclusa) per il servizio"),
        FieldSpec("txt(13)", "Cod. IVA")
            .checked(CheckText, 10)
            .mandatory()
            .formatted(upper)
            .bound("CodIVA")
            .lookedUp(QStringLiteral("SELECT Codice_IVA, Aliquota FROM TabIVA WHERE Codice_IVA = ?"),
                      QStringLiteral("Codice_IVA,Aliquota"), QStringLiteral("txt(13),txtAliquota"))
            .listed(QStringLiteral("SELECT Codice_IVA AS Codice, Descrizione, Aliquota FROM TabIVA ORDER BY Codice_IVA"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Codici I.V.A."))
            .hinted("Specificare il codice IVA per il servizio; premere F8 per cercare un codice IVA valido"),
        FieldSpec("txt(7)", "Note agg.").checked(CheckText, 255).bound("Note").hinted("Inserire qui eventuali note aggiuntive"),
        FieldSpec("cbo(1)", "Ricorrenza", FieldWidget::Combo)
            .hinted("Selezionare un'eventuale ricorrenza automatica per il servizio"),
        FieldSpec("txt(8)", "Fino al")
            .checked(CheckDate)
            .formatted(date)
            .listed(calendar, {})
            .bound("DtFine")
            .hinted("digitare la data di termine ricorrenza"),
        FieldSpec("txt(24)", "Riferimento")
            .checked(CheckText, 50)
            .bound("Riferimento")
            .hinted("Inserire un riferimento libero opzionale"),
        FieldSpec("cbo(0)", "Stato", FieldWidget::Combo).bound("Stato"),
        FieldSpec("chk(0)", "Servizio sospeso", FieldWidget::Check)
            .bound("Sospeso")
            .hinted("Spuntare la casella per sospendere temporaneamente il servizio."),
        FieldSpec("chk(2)", "Filtra date", FieldWidget::Check),
        FieldSpec("txt(25)", "Dalla data").checked(CheckDate).formatted(date).listed(calendar, {}),
        FieldSpec("txt(26)", "alla data").checked(CheckDate).formatted(date).listed(calendar, {}),
        FieldSpec("chk(3)", "Escludi documenti totalmente incassati (con relativi incassi)", FieldWidget::Check),
    };
}

}  // namespace velmarp::services
