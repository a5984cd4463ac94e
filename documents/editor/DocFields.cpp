/*
 * Describes the document editor's controls as data: one table says what each control is, with its
 * check, format, header column and lookup, and a second list says where it goes. Keys such as
 * "txt(6)" tie everything together, since the lookups name their targets by key and the layout
 * rows name the controls by key. The small builders at the top give the common kinds of field
 * their shared settings. Both lists are built on first use and then shared, read-only, by all
 * callers. A control added, renamed or removed has to be changed in the table, in the layout and
 * in each lookup that targets it.
 */
#include "editor/DocFields.h"

#include "forms/CheckField.h"

namespace velmarp::documents {

namespace {

using forms::FieldSpec;
using W = forms::FieldWidget;

// Display format given to each field made by text(). Free text such as the reference, driver and
// plate is built from FieldSpec directly and so goes without it.
const QString Upper = QStringLiteral(">");

// Keys and column names are read as Latin-1 and captions as UTF-8, so accented letters belong only
// in captions. Without a column the field stays unbound.
FieldSpec text(const char* key, const char* caption, int length, const char* column = nullptr) {
    FieldSpec f(QString::fromLatin1(key), QString::fromUtf8(caption));
    f.checked(forms::CheckText, length).formatted(Upper);
    if (column) f.bound(QString::fromLatin1(column));
    return f;
}

// A panel has no caption of its own. Most are left without a column and show what a lookup puts in
// them, such as the description beside a code.
FieldSpec panel(const char* key, const char* column = nullptr) {
    FieldSpec f(QString::fromLatin1(key), QString(), W::Panel);
    if (column) f.bound(QString::fromLatin1(column));
    return f;
}

// `fields` and `targets` run in parallel: the first field goes to the first target, and so on, so
// both lists must keep the same length and order. The query takes the typed code as its one
// parameter. It may select more columns than `fields` names.
FieldSpec coded(FieldSpec f, const QString& sql, const char* fields, const char* targets) {
    f.lookedUp(sql, QString::fromLatin1(fields), QString::fromLatin1(targets));
    return f;
}

// The category is written into the SQL text itself, so pass only fixed literals without quotes, as
// the callers below do; the code stays a bound parameter. "desc" is quoted because DESC is a
// reserved word. For "CP" the condition reads Cat = 'CP' AND Cod = ?.
QString tabelle(const char* category) {
    return QStringLiteral("SELECT Cod, \"desc\" FROM Tabelle WHERE Cat = '%1' AND Cod = ?").arg(QLatin1String(category));
}

forms::FieldTable buildTable() {
    const QString hintParty = QStringLiteral("Digita il codice cliente o premi F8 per aprire la lista clienti");
    forms::FieldTable t;
    // Header strip.
    t.push_back(coded(FieldSpec("txtAnno", "Anno/Serie/N°").checked(forms::CheckNumeric).mandatory().formatted("0000"),
                      QStringLiteral("SELECT escznum, esczanno FROM TbEsercizi WHERE esczanno = ? ORDER BY escznum"),
                      "escznum,esczanno", "pnlEsercizio,txtAnno"));
    t.push_back(text("txt(5)", "", 1, "SerieDoc"));
    t.push_back(FieldSpec("txt(4)", "").checked(forms::CheckNumeric).mandatory().formatted("0").bound("NumDoc"));
    t.push_back(FieldSpec("txt(3)", "Data").checked(forms::CheckDate).mandatory().formatted("general date").bound("DataDoc"));
    // One lookup fills six controls. Besides the description it sets pnlTipoAnag, the warehouse
    // code in txt(7) and the hidden pnl(15) and pnl(16), so a change to the selected columns
    // reaches well beyond this field.
    t.push_back(coded(text("txt(6)", "Causale", 10, "Causale").mandatory(),
                      QStringLiteral("SELECT Codice, Descrizione, TipoControparte, Deposito, Visualizza, ValoreProp "
                                     "FROM TabCauMagaz WHERE Codice = ?"),
                      "Codice,Descrizione,TipoControparte,Deposito,Visualizza,ValoreProp",
                      "txt(6),pnl(0),pnlTipoAnag,#txt(7),pnl(15),pnl(16)"));
    t.push_back(panel("pnl(0)"));
    t.push_back(FieldSpec("txtStato", "Stato", W::Panel));
    t.push_back(FieldSpec("txt(1)", "Numero di registrazione", W::Panel));
    // Filled by the lookup of txtAnno rather than typed.
    t.push_back(FieldSpec("pnlEsercizio", "Esercizio", W::Panel).bound("Esercizio"));
    t.push_back(FieldSpec("txt(2)", "").checked(forms::CheckDate).bound("DataReg"));
    // Accounting strip.
    t.push_back(coded(text("txt(23)", "Causale cont.", 10, "CauCont"),
                      QStringLiteral("SELECT CodCauCont, DesCauCont FROM TabCauCont WHERE CodCauCont = ?"),
                      "CodCauCont,DesCauCont", "txt(23),pnl(25)"));
    t.push_back(panel("pnl(25)"));
    t.push_back(text("txt(24)", "Registro I.V.A.", 1, "RegIVA"));
    t.push_back(text("txt(25)", "", 1, "ProtSerie"));
    t.push_back(panel("pnl(26)"));
    // Page "Documento".
    t.push_back(FieldSpec("pnl(4)", "", W::Label));
    // Has no lookup in this table, unlike most codes on the page; the hint tells the user about
    // the F8 list instead.
    t.push_back(text("txt(8)", "", 16, "Contropartita").hinted(hintParty));
    t.push_back(panel("pnl(6)", "TipoControparte"));
    t.push_back(panel("pnl(2)"));
    t.push_back(text("txt(9)", "Recapito", 16, "CodDest"));
    t.push_back(FieldSpec("txt(27)", "").checked(forms::CheckNumeric).formatted("0").bound("NrDest"));
    t.push_back(panel("pnl(3)"));
    t.push_back(FieldSpec("txt(26)", "Riferimento").checked(forms::CheckText, 60).bound("Riferimento"));
    // The lookup only confirms that the code exists and writes it back; there is no description to
    // show.
    t.push_back(coded(text("txt(38)", "Pratica", 20, "Pratica"),
                      QStringLiteral("SELECT Codice FROM Pratiche WHERE Codice = ?"), "Codice", "txt(38)"));
    t.push_back(coded(text("txt(15)", "Pagamento", 10, "CodPag"), tabelle("CP"), "Cod,desc", "txt(15),pnl(18)"));
    t.push_back(panel("pnl(18)"));
    // Bound to its own header column, unlike pnl(18) before it, which only shows the description
    // looked up for the payment code.
    t.push_back(panel("pnl(32)", "DesPag"));
    // Declared with the payment fields but placed among the hidden controls by DocFieldRows.
    t.push_back(panel("pnlPianoPag", "PianoPag"));
    t.push_back(coded(text("txt(16)", "Banca", 10, "CodBanca"),
                      QStringLiteral("SELECT Codice_Banca, Descrizione_Banca FROM TabBanch WHERE Codice_Banca = ?"),
                      "Codice_Banca,Descrizione_Banca", "txt(16),pnl(19)"));
    t.push_back(panel("pnl(19)"));
    t.push_back(coded(text("txt(14)", "Listino", 10, "CodLis"),
                      QStringLiteral("SELECT Listino, Descrizione FROM qry_brListini WHERE Listino = ?"),
                      "Listino,Descrizione", "txt(14),pnl(12)"));
    t.push_back(panel("pnl(12)"));
    // The description is selected but not listed among the fields, so only the code is written
    // back.
    t.push_back(coded(text("txt(10)", "Valuta", 10, "CodVal").mandatory(),
                      QStringLiteral("SELECT Codice_Valuta, Descrizione FROM TabValut WHERE Codice_Valuta = ?"),
                      "Codice_Valuta", "txt(10)"));
    // Goes into the header's Cambio, the value BilledRowsKept.cpp reads to decide which stored
    // amount is in the document's own currency.
    t.push_back(FieldSpec("txt(28)", "Cambio").checked(forms::CheckNumber).mandatory().formatted("general number")
                    .bound("Cambio"));
    t.push_back(coded(text("txt(34)", "Contratto", 10, "Contratto"),
                      QStringLiteral("SELECT Codice, Descrizione FROM TabLis WHERE Codice = ?"), "Codice,Descrizione",
                      "txt(34),pnl(33)"));
    t.push_back(panel("pnl(33)"));
    // Only suppliers flagged as agents are found. Their commission goes to the hidden pnl(27),
    // apart from the zone's commission in pnl(28).
    t.push_back(coded(text("txt(12)", "Agente", 16, "CodAgente"),
                      QStringLiteral("SELECT cmfocodfor, cmforagsoc, pctprovv FROM TbFornitori WHERE "
                                     "cmfoFlagAgente = TRUE AND cmfocodfor = ?"),
                      "cmfocodfor,cmforagsoc,pctprovv", "txt(12),pnl(13),pnl(27)"));
    t.push_back(panel("pnl(13)"));
    // Restricted to type 'A' and Nr = 0, so that a code is matched only against those entries of
    // Anagrafiche.
    t.push_back(coded(text("txt(37)", "Amministratore", 16, "CodAdmin"),
                      QStringLiteral("SELECT CodAnag, RagSoc FROM Anagrafiche WHERE TipoAnag = 'A' AND Nr = 0 "
                                     "AND CodAnag = ?"),
                      "CodAnag,RagSoc", "txt(37),pnl(5)"));
    t.push_back(panel("pnl(5)"));
    t.push_back(coded(text("txt(39)", "Tipo fatturazione", 10, "TipoFatt"), tabelle("TFAT"), "Cod,desc",
                      "txt(39),pnl(34)"));
    t.push_back(panel("pnl(34)"));
    // Page "Trasporto".
    t.push_back(FieldSpec("cbo(0)", "Porto", W::EditableCombo).checked(forms::CheckText, 20).bound("Porto"));
    t.push_back(FieldSpec("cbo(1)", "Trasporto a mezzo", W::EditableCombo).checked(forms::CheckText, 20)
                    .bound("Trasporto"));
    t.push_back(coded(text("txt(17)", "Aspetto dei beni", 10, "Aspetto"), tabelle("AB"), "Cod,desc", "txt(17),pnl(22)"));
    t.push_back(panel("pnl(22)"));
    // Reads the same table as the agent in txt(12) but without the agent flag, so any supplier
    // code is accepted as a carrier.
    t.push_back(coded(text("txt(20)", "Vettore", 10, "Vettore"),
                      QStringLiteral("SELECT cmfocodfor, cmforagsoc, cmfoindirizzo FROM TbFornitori "
                                     "WHERE cmfocodfor = ?"),
                      "cmfocodfor,cmforagsoc,cmfoindirizzo", "txt(20),pnl(23),pnl(24)"));
    t.push_back(panel("pnl(23)"));
    t.push_back(panel("pnl(24)"));
    t.push_back(FieldSpec("txt(32)", "Autista").checked(forms::CheckText, 50).bound("Autista"));
    t.push_back(FieldSpec("txt(31)", "Targa").checked(forms::CheckText, 20).bound("Targa"));
    t.push_back(FieldSpec("txt(21)", "Data trasporto").checked(forms::CheckDate).formatted("dd/mm/yyyy")
                    .bound("DataTrasporto"));
    // Names no header column, unlike the other entry fields of this page, so binding alone does
    // not load or store the hour.
    t.push_back(FieldSpec("txt(22)", "Ora").checked(forms::CheckTime).formatted("hh:mm"));
    t.push_back(FieldSpec("txt(18)", "Colli").checked(forms::CheckNumeric).formatted("0").bound("NumColli"));
    t.push_back(FieldSpec("txt(19)", "Peso lordo").checked(forms::CheckNumber).bound("PesoLordo"));
    t.push_back(FieldSpec("txt(33)", "Peso netto").checked(forms::CheckNumber).bound("PesoNetto"));
    // Page "Note".
    t.push_back(FieldSpec("txt(11)", "Note al documento", W::MultiLineText).bound("Note"));
    // Limited to 255 characters, while the document's notes above carry no length check.
    t.push_back(FieldSpec("txt(40)", "Note interne", W::MultiLineText).checked(forms::CheckText, 255).bound("NoteInt"));
    // Carried values.
    t.push_back(coded(text("txt(7)", "", 10, "Deposito"), tabelle("MG"), "Cod", "txt(7)"));
    // The zone's commission, for the rows of a document without an agent's:
    // a quoted lower-case name reads the column on both engines.
    t.push_back(coded(text("txt(13)", "Zona", 4, "CodZona"),
                      QStringLiteral("SELECT Codice_Zona, Descrizione_Zona, \"% provvigione 1\" AS PctZona "
                                     "FROM TabZone WHERE Codice_Zona = ?"),
                      "Codice_Zona,Descrizione_Zona,PctZona", "txt(13),pnl(14),pnl(28)"));
    t.push_back(panel("pnl(14)"));
    t.push_back(FieldSpec("chkIVAInc", "Gestione prezzi IVA inclusa", W::Check).bound("flgIVAIncl"));
    // Four unbound amounts sharing one check and format; the empty caption fits, as DocFieldRows
    // places them all among the hidden controls.
    for (const char* key : {"txt(29)", "txt(30)", "txt(35)", "txt(36)"})
        t.push_back(FieldSpec(key, "").checked(forms::CheckNumber).formatted("0.00"));
    t.push_back(panel("pnlID"));
    t.push_back(panel("pnlTotQta", "TotQta"));
    t.push_back(FieldSpec("txtDocCli", ""));
    // Unbound panels that hold values for other code. The lookup of txt(6) fills pnl(15), pnl(16)
    // and pnlTipoAnag, that of txt(12) fills pnl(27) and that of txt(13) fills pnl(28); no lookup
    // in this table fills the others.
    for (const char* key : {"pnl(15)", "pnl(16)", "pnl(17)", "pnl(27)", "pnl(28)", "pnl(30)", "pnl(31)",
                            "pnlflgacconto", "pnlflgPianoPag", "pnlTipoPag", "pnlTipoAnag"})
        t.push_back(panel(key));
    t.push_back(FieldSpec("chkSconti", "applica sconti", W::Check));
    t.push_back(FieldSpec("chkNoRit", "", W::Check));
    return t;
}

}  // namespace

// Built on the first call and kept for the life of the program, so references to it stay valid. Do
// not call it while another source file's globals are being initialised: Upper may not be
// constructed yet.
const forms::FieldTable& DocFieldTable() {
    static const forms::FieldTable table = buildTable();
    return table;
}

// Places each key of DocFieldTable exactly once, the hidden ones included. Several rows may share
// an area; their order here is the order within it.
const std::vector<DocFieldRow>& DocFieldRows() {
    using A = DocArea;
    static const std::vector<DocFieldRow> rows{
        {A::Header, {"txtAnno", "txt(5)", "txt(4)", "txt(3)", "txt(6)", "pnl(0)"}},
        {A::Header, {"txtStato", "txt(1)", "pnlEsercizio"}},
        {A::Accounting, {"txt(23)", "pnl(25)", "txt(24)", "txt(25)", "pnl(26)"}},
        {A::Documento, {"pnl(4)", "txt(8)", "pnl(6)", "pnl(2)"}},
        {A::Documento, {"txt(9)", "txt(27)", "pnl(3)", "txt(26)", "txt(38)"}},
        {A::Documento, {"txt(15)", "pnl(18)", "pnl(32)", "txt(16)", "pnl(19)"}},
        {A::Documento, {"txt(14)", "pnl(12)", "txt(10)", "txt(28)", "txt(34)", "pnl(33)"}},
        {A::Documento, {"txt(12)", "pnl(13)", "txt(37)", "pnl(5)", "txt(39)", "pnl(34)"}},
        {A::Trasporto, {"cbo(0)", "cbo(1)", "txt(17)", "pnl(22)"}},
        {A::Trasporto, {"txt(20)", "pnl(23)", "pnl(24)"}},
        {A::Trasporto, {"txt(32)", "txt(31)", "txt(21)", "txt(22)"}},
        {A::Trasporto, {"txt(18)", "txt(19)", "txt(33)"}},
        {A::Note, {"txt(11)"}},
        {A::Note, {"txt(40)"}},
        {A::Hidden, {"txt(2)", "txt(7)", "txt(13)", "pnl(14)", "chkIVAInc", "txt(29)", "txt(30)", "txt(35)", "txt(36)",
                     "pnlID", "pnlTotQta", "txtDocCli", "pnl(15)", "pnl(16)", "pnl(17)", "pnl(27)", "pnl(28)",
                     "pnl(30)", "pnl(31)", "pnlflgacconto", "pnlflgPianoPag", "pnlTipoPag", "pnlTipoAnag", "chkSconti",
                     "chkNoRit", "pnlPianoPag"}},
    };
    return rows;
}

}  // namespace velmarp::documents
