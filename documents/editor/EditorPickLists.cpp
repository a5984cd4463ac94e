/*
 * Builds, for a field or grid cell key of the document editor, the SELECT of its pick list with
 * the columns to take, the fields to fill and the title. EditorPickList compares the lower-cased
 * key against each known key in turn and either writes the statement on the spot or hands over to
 * a helper where the window's state decides which list applies. State reaches the SQL as text or
 * integer literals of the connection's dialect, except accountList, which is itself a whole
 * statement. A company's own view, found by CustomQueryName, replaces the standard source of some
 * lists. A key that matches nothing ends in an unset list.
 */
#include "editor/EditorPickLists.h"

#include <QRegularExpression>

#include "browse/BrowseSql.h"
#include "db/Connection.h"

namespace velmarp::documents {

namespace {

// The fields and targets are comma-separated lists that run in parallel: "Serie,Numero" with
// "txt(5),txt(4)" puts Serie in txt(5) and Numero in txt(4). Keep their order and length in step.
forms::FieldList list(const QString& source, const QString& fields, const QString& targets, const QString& title) {
    return forms::FieldList{source, fields, targets, title, {}};
}

// Many small code tables share Tabelle and are told apart by Cat, so "MG" yields WHERE Cat = 'MG'.
// The column Desc is quoted by the dialect because DESC is an SQL keyword.
QString tabelle(const db::Dialect& d, const char* category) {
    return QStringLiteral("SELECT Cod AS Codice, %1 AS Descrizione FROM Tabelle WHERE Cat = %2 ORDER BY Cod")
        .arg(d.identifier(QStringLiteral("Desc")), d.textLiteral(QString::fromLatin1(category)));
}

// Lists the documents of the window's type and fiscal year, newest numbers first, unless the
// company has its own brDoc view.
forms::FieldList documentList(db::Connection& c, const PickListState& s) {
    const db::Dialect& d = c.dialect();
    // With the code "ABC" this looks for a view named ABCbrDoc. Such a view must supply TipoDoc
    // and Esercizio for the filter and Serie and Numero for the fields filled; its other columns
    // are shown as they come.
    const QString custom = CustomQueryName(c, s.codCustom, QStringLiteral("brDoc"));
    if (!custom.isEmpty())
        return list(QStringLiteral("SELECT * FROM %1 WHERE TipoDoc = %2 AND Esercizio = %3")
                        .arg(custom, d.textLiteral(s.tipoDoc), d.integerLiteral(s.esercizio)),
                    QStringLiteral("Serie,Numero"), QStringLiteral("txt(5),txt(4)"), QStringLiteral("Lista documenti"));
    // The test on Dest belongs to the join, not to WHERE: it picks the party's own row (Dest 0 or
    // null) among its destinations, so a document appears once per such row, and a document whose
    // party is not found still appears with an empty name. Moved to WHERE, it would work on the
    // joined result instead. The five values go in through one arg call, so a "%" inside a literal
    // is not taken for a further placeholder.
    const QString sql = QStringLiteral(
        "SELECT t.SerieDoc AS Serie, t.NumDoc AS Numero, t.DataDoc AS Data, t.Contropartita AS Controparte, "
        "a.%1 AS %2, t.Stato, t.Riferimento, t.Causale, t.Imponibile, t.CodAgente AS Agente "
        "FROM MovMagTestata t LEFT JOIN qry_Anagrafiche a ON a.TipoControparte = t.TipoControparte "
        "AND a.Codice = t.Contropartita AND %3 = 0 "
        "WHERE t.TipoDoc = %4 AND t.Esercizio = %5 ORDER BY t.SerieDoc DESC, t.NumDoc DESC, t.Numero DESC")
        .arg(d.identifier(QStringLiteral("ragione sociale")), d.identifier(QStringLiteral("Ragione Sociale")),
             d.coalesce(QStringLiteral("a.Dest"), QStringLiteral("0")), d.textLiteral(s.tipoDoc),
             d.integerLiteral(s.esercizio));
    return list(sql, QStringLiteral("Serie,Numero"), QStringLiteral("txt(5),txt(4)"), QStringLiteral("Lista documenti"));
}

// A list defined once for every window (clients, suppliers, services; see BrowseSql.h).
forms::FieldList registryList(db::Connection& c, const QString& key, const QString& targets, const PickListState& s) {
    // Passes the customisation code on, so the shared definition can take the company into
    // account.
    return registries::BrowseList(c, key, targets, s.codCustom);
}

// The causal's counterpart type picks the list: C clients, F suppliers, M or empty the warehouses,
// X parties of every type. Another type gets an unset list.
forms::FieldList partyList(db::Connection& c, const PickListState& s) {
    const db::Dialect& d = c.dialect();
    const QString type = s.tipoAnag.toUpper();
    if (type == QLatin1String("C") || type == QLatin1String("F"))
        return registryList(c, type == QLatin1String("C") ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI"),
                            QStringLiteral("txt(8)"), s);
    // An empty type counts as a warehouse here, the same rule IsWarehouseParty applies when the
    // party's data is read.
    if (type.isEmpty() || type == QLatin1String("M"))
        return list(tabelle(d, "MG"), QStringLiteral("Codice"), QStringLiteral("txt(8)"), QStringLiteral("Depositi"));
    if (type == QLatin1String("X")) {
        // Only the standard source filters on StatoAnag and sorts; a company's own view is read
        // whole, so its filter and order are up to the view.
        const QString custom = CustomQueryName(c, s.codCustom, QStringLiteral("qry_Anagrafiche"));
        const QString source = custom.isEmpty()
                                   ? QStringLiteral("SELECT * FROM qry_Anagrafiche WHERE StatoAnag = 0 "
                                                    "ORDER BY TipoControparte, Codice, Dest")
                                   : QStringLiteral("SELECT * FROM %1").arg(custom);
        // With X the causal leaves the party type open, so the chosen row must fill the document's
        // counterpart type, pnl(6), along with the code. The code alone could belong to parties of
        // several types.
        return list(source, QStringLiteral("TipoControparte,Codice"), QStringLiteral("pnl(6),txt(8)"),
                    QStringLiteral("Lista Anagrafiche"));
    }
    return {};
}

// Chooses between the company's own banks and the party's banks by payment type and direction.
// BankForPayment labels the field by the same split ("Banca ns." or "Banca app."), so a change to
// one needs the other checked.
forms::FieldList bankList(db::Connection& c, const PickListState& s) {
    const db::Dialect& d = c.dialect();
    // Whatever is not a client takes the supplier side below, an empty type included.
    const bool client = s.tipoControparte.toUpper() == QLatin1String("C");
    const QString payment = s.tipoPag.toUpper();
    const QString ownBanks = QStringLiteral(
        "SELECT Codice_Banca AS Codice, Descrizione_Banca AS Descrizione, Agenzia, BancaPropria FROM TabBanch "
        "WHERE BancaPropria = %1 ORDER BY Codice_Banca").arg(d.boolLiteral(true));
    // Reads the banks linked to the document's counterpart. The type is passed in rather than
    // taken from the state, so a "BO" document of a party that is not a client looks under 'F'.
    // The inner join drops links to a bank that TabBanch does not hold.
    auto partyBanks = [&](const char* tipo) {
        return QStringLiteral("SELECT b.Codice_Banca AS Codice, b.Descrizione_Banca AS Descrizione, b.Agenzia "
                              "FROM BancheCliFor k INNER JOIN TabBanch b ON b.Codice_Banca = k.CodBanca "
                              "WHERE k.Tipo = %1 AND k.CodAnag = %2 ORDER BY b.Codice_Banca")
            .arg(d.textLiteral(QString::fromLatin1(tipo)), d.textLiteral(s.controparte));
    };
    const QString code = QStringLiteral("Codice");
    const QString target = QStringLiteral("txt(16)");
    // The two payment types mirror each other. For RB a client's document offers the client's
    // banks and another party's the own banks; for BO it is the reverse.
    if (payment == QLatin1String("RB"))
        return client ? list(partyBanks("C"), code, target, QStringLiteral("Banche d'appoggio"))
                      : list(ownBanks, code, target, QStringLiteral("Banche proprie"));
    if (payment == QLatin1String("BO"))
        return client ? list(ownBanks, code, target, QStringLiteral("Banche proprie"))
                      : list(partyBanks("F"), code, target, QStringLiteral("Banche d'appoggio"));
    // Payment types other than RB and BO, an empty one included, offer every bank, with
    // BancaPropria shown to tell the own ones apart.
    return list(QStringLiteral("SELECT Codice_Banca AS Codice, Descrizione_Banca AS Descrizione, Agenzia, "
                               "BancaPropria FROM TabBanch ORDER BY Codice_Banca"),
                code, target, QStringLiteral("Banche"));
}

}  // namespace

// The name goes into the SQL as an identifier, which cannot be bound as a parameter, so it is
// returned only after the pattern test and a match among the database's views. An empty result
// tells the caller to use its standard list.
QString CustomQueryName(db::Connection& connection, const QString& codCustom, const QString& suffix) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The pattern needs at least one character, so a company without a customisation code leaves
    // here before the views are read.
    if (!safe.match(codCustom).hasMatch()) return {};
    const QString name = codCustom + suffix;
    // The comparison ignores case, but the name returned is the one put together from the code and
    // suffix, not the spelling of the view found.
    for (const QString& view : connection.viewNames())
        if (view.compare(name, Qt::CaseInsensitive) == 0) return connection.dialect().identifier(name);
    return {};
}

// Keys are compared in lower case, while keyText keeps the caller's spelling where it becomes the
// target field.
forms::FieldList EditorPickList(db::Connection& c, const QString& keyText, const PickListState& s) {
    const db::Dialect& d = c.dialect();
    const QString key = keyText.toLower();
    const QString code = QStringLiteral("Codice");
    // Covers the common case of a field that is filled from the Codice column of its own list;
    // statements used with it must therefore name a column Codice.
    auto self = [&](const QString& source, const QString& title) { return list(source, code, keyText, title); };
    if (key == QLatin1String("txt(4)")) return documentList(c, s);
    if (key == QLatin1String("txt(6)")) {
        // A causal is allowed when "|code|" occurs in the type's list.
        const QString bar = d.textLiteral(QStringLiteral("|"));
        // The usual roles are swapped: the type's list is the text searched and each row's code
        // makes the pattern. With "|A|B|" the code A gives '%|A|%' and matches, while AB gives
        // '%|AB|%' and does not. Without the bars a code that is only part of another would pass.
        // A type with no causals listed gets an empty pick list.
        return self(QStringLiteral("SELECT Codice, Descrizione FROM TabCauMagaz WHERE %1 LIKE %2 ORDER BY Codice")
                        .arg(d.textLiteral(s.cauAmmesse), d.concat({QStringLiteral("'%'"), bar, QStringLiteral("Codice"),
                                                                    bar, QStringLiteral("'%'")})),
                    QStringLiteral("Causali di magazzino"));
    }
    if (key == QLatin1String("txt(23)"))
        return self(QStringLiteral("SELECT CodCauCont AS Codice, DesCauCont AS Descrizione FROM TabCauCont "
                                   "ORDER BY CodCauCont"),
                    QStringLiteral("Causali contabili"));
    // Register type and protocol series identify a register together, so both fields open the same
    // list and either one fills both, which keeps the pair consistent.
    if (key == QLatin1String("txt(24)") || key == QLatin1String("txt(25)"))
        return list(QStringLiteral("SELECT poquale AS %1, poprotocollo AS Serie, podescrizione AS Descrizione "
                                   "FROM ProtContatIVA WHERE poanno = %2 ORDER BY poquale, poprotocollo")
                        .arg(d.identifier(QStringLiteral("Tipo registro")), d.integerLiteral(s.esercizio)),
                    QStringLiteral("Tipo registro,Serie"), QStringLiteral("txt(24),txt(25)"),
                    QStringLiteral("Registri I.V.A."));
    if (key == QLatin1String("txt(7)")) return self(tabelle(d, "MG"), QStringLiteral("Depositi"));
    if (key == QLatin1String("txt(8)")) return partyList(c, s);
    // Both fields share one list and fill code and destination together. From txt(9) it shows the
    // addresses of all parties of the document's counterpart type; from txt(27) it is narrowed to
    // the party already in txt(9).
    if (key == QLatin1String("txt(9)") || key == QLatin1String("txt(27)")) {
        QString where = QStringLiteral("TipoControparte = %1").arg(d.textLiteral(s.tipoControparte.toUpper()));
        if (key == QLatin1String("txt(27)"))
            where += QStringLiteral(" AND Codice = %1").arg(d.textLiteral(s.recapito.toUpper()));
        // The dialect quotes these names because they hold a space or an accented letter. The
        // aliases differ from the columns only in the capital letter, which is what the list shows
        // as heading.
        return list(QStringLiteral("SELECT Codice, Dest, %1 AS %2, Indirizzo, %3 AS %4, Nazione FROM qry_Anagrafiche "
                                   "WHERE %5 ORDER BY Codice, Dest")
                        .arg(d.identifier(QStringLiteral("ragione sociale")),
                             d.identifier(QStringLiteral("Ragione sociale")), d.identifier(QStringLiteral("località")),
                             d.identifier(QStringLiteral("Località")), where),
                    QStringLiteral("Codice,Dest"), QStringLiteral("txt(9),txt(27)"), QStringLiteral("Destinazioni"));
    }
    // Nr = 0 keeps one kind of row per administrator, since Anagrafiche can hold several rows for
    // a code, told apart by Nr.
    if (key == QLatin1String("txt(37)"))
        return self(QStringLiteral("SELECT CodAnag AS Codice, RagSoc AS Nominativo, Ind AS Indirizzo, Loc AS %1, Prov "
                                   "FROM Anagrafiche WHERE TipoAnag = 'A' AND Nr = 0 ORDER BY CodAnag")
                        .arg(d.identifier(QStringLiteral("Località"))),
                    QStringLiteral("Amministratori"));
    if (key == QLatin1String("txt(15)")) return self(tabelle(d, "CP"), QStringLiteral("Condizioni di pagamento"));
    if (key == QLatin1String("txt(16)")) return bankList(c, s);
    // This view calls its code column Listino, not Codice, so the helper for the common case does
    // not fit.
    if (key == QLatin1String("txt(14)"))
        return list(QStringLiteral("SELECT Listino, Descrizione, ValidoDal, ValidoAl FROM qry_brListini ORDER BY Listino"),
                    QStringLiteral("Listino"), keyText, QStringLiteral("Listini"));
    // Contracts are rows of the price list table TabLis marked by flgContratto.
    if (key == QLatin1String("txt(34)"))
        return self(QStringLiteral("SELECT Codice, Descrizione, ValidoDal, ValidoAl FROM TabLis WHERE flgContratto = %1 "
                                   "ORDER BY Codice").arg(d.boolLiteral(true)),
                    QStringLiteral("Contratti"));
    if (key == QLatin1String("txt(10)"))
        return self(QStringLiteral("SELECT Codice_Valuta AS Codice, Descrizione FROM TabValut ORDER BY Codice_Valuta"),
                    QStringLiteral("Valute"));
    // Agents are kept among the suppliers and picked out by a flag; the carriers of txt(20) below
    // come from the same table by another flag.
    if (key == QLatin1String("txt(12)"))
        return self(QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Nominativo FROM TbFornitori "
                                   "WHERE cmfoFlagAgente = %1 ORDER BY cmfocodfor").arg(d.boolLiteral(true)),
                    QStringLiteral("Agenti"));
    if (key == QLatin1String("txt(13)"))
        return self(QStringLiteral("SELECT Codice_Zona AS Codice, Descrizione_Zona AS Descrizione FROM TabZone "
                                   "ORDER BY Codice_Zona"),
                    QStringLiteral("Zone"));
    if (key == QLatin1String("txt(17)")) return self(tabelle(d, "AB"), QStringLiteral("Aspetto dei beni"));
    if (key == QLatin1String("txt(20)"))
        return self(QStringLiteral("SELECT cmfoCodFor AS Codice, cmforagsoc AS Nominativo, cmfocitta AS %1, "
                                   "SPAutista AS Autista, SPTarga AS %2 FROM TbFornitori "
                                   "WHERE cmfoFlagSpedizioniere = %3 ORDER BY cmfoCodFor")
                        .arg(d.identifier(QStringLiteral("Località")), d.identifier(QStringLiteral("Targa veicolo")),
                             d.boolLiteral(true)),
                    QStringLiteral("Spedizionieri/Vettori"));
    // Starts from the documents, so only practices already used on one are offered, each once
    // thanks to DISTINCT. The left join keeps a practice that has no row in Pratiche, with an
    // empty description.
    if (key == QLatin1String("txt(38)"))
        return list(QStringLiteral("SELECT DISTINCT t.Pratica, p.Descrizione FROM MovMagTestata t "
                                   "LEFT JOIN Pratiche p ON p.Codice = t.Pratica "
                                   "WHERE t.Pratica IS NOT NULL AND t.Pratica <> '' ORDER BY t.Pratica"),
                    QStringLiteral("Pratica"), keyText, QStringLiteral("Pratiche"));
    if (key == QLatin1String("txt(39)")) return self(tabelle(d, "TFAT"), QStringLiteral("Tipi fatturazione"));
    // Opened for one counterpart, it fills the same series and number fields as the list of
    // txt(4), so the document chosen is identified in the same way.
    if (key == QLatin1String("txtdoccli"))
        return list(QStringLiteral("SELECT SerieDoc AS Serie, NumDoc AS Numero, DataDoc AS Data, Riferimento, Stato, "
                                   "Causale, CodPag, Totale, Deposito FROM MovMagTestata WHERE TipoDoc = %1 "
                                   "AND Esercizio = %2 AND Contropartita = %3 "
                                   "ORDER BY SerieDoc DESC, NumDoc DESC, Numero DESC")
                        .arg(d.textLiteral(s.tipoDoc), d.integerLiteral(s.esercizio), d.textLiteral(s.controparte)),
                    QStringLiteral("Serie,Numero"), QStringLiteral("txt(5),txt(4)"),
                    QStringLiteral("Lista documenti per Cliente/Fornitore"));
    // Grid cells: the chosen code goes into the cell itself.
    if (key == QLatin1String("vfx:articolo")) return registryList(c, QStringLiteral("ARTICOLI"), {}, s);
    // Both unit columns of the grid draw on the same codes. The empty target stands for the cell
    // that opened the list.
    if (key == QLatin1String("vfx:um") || key == QLatin1String("vfx:um2"))
        return list(tabelle(d, "UM"), code, {}, QStringLiteral("Unità di misura"));
    if (key == QLatin1String("vfx:codiva"))
        return list(QStringLiteral("SELECT Codice_IVA AS Codice, Descrizione, Aliquota FROM TabIVA ORDER BY Codice_IVA"),
                    code, {}, QStringLiteral("Codici I.V.A."));
    // Written out instead of using tabelle because it needs a third column, the rate held in Sng1.
    if (key == QLatin1String("vfx:codrit"))
        return list(QStringLiteral("SELECT Cod AS Codice, %1 AS Descrizione, Sng1 AS Aliquota FROM Tabelle "
                                   "WHERE Cat = 'RI' ORDER BY Cod").arg(d.identifier(QStringLiteral("Desc"))),
                    code, {}, QStringLiteral("Codici ritenute"));
    if (key == QLatin1String("vfx:codnc")) return list(tabelle(d, "NC"), code, {}, QStringLiteral("Codici Non conformità"));
    // The left join keeps an article code whose supplier has no row in TbFornitori; the supplier's
    // name is then empty.
    if (key == QLatin1String("vfx:codartfor"))
        return list(QStringLiteral("SELECT f.cmforagsoc AS Fornitore, q.CodArtFor AS Codice, q.Costo FROM qry_CodArtFor q "
                                   "LEFT JOIN TbFornitori f ON f.cmfocodfor = q.CodFor ORDER BY q.Idx, q.CodFor"),
                    code, {}, QStringLiteral("Codici presso fornitori"));
    // The statement comes ready from the session and must return a column named Unione. While it
    // is empty the test fails and the cell falls through to the unset list.
    if (key == QLatin1String("vfx:contropartita") && !s.accountList.isEmpty())
        return list(s.accountList, QStringLiteral("Unione"), {}, QStringLiteral("Piano dei Conti"));
    return {};
}

}  // namespace velmarp::documents
