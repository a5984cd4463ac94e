/*
 * Brings the Features table in line with the menu tables compiled in here and gives profiles their
 * rights on new keys. In one transaction it first notes whether Features already had rows, deletes
 * the retired keys and collects the other profiles; then write() handles one row at a time,
 * inserting or updating it by ID and adding what is missing in Rights and NewFeatures. Rights
 * already stored are left alone, so it can be run again. A row dropped from the tables stays in
 * Features unless its key is listed as retired.
 */
#include "seeds/MenuCatalogueSeed.h"

#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/RowView.h"

namespace velmarp::schema {

namespace {

// One row of Features as shipped; the fields are written to its columns at every run, so changes
// made to them in the database do not last.
struct MenuRow {
    // The ID decides between insert and update. An entry given another number would be taken for a
    // row not yet there, and its old row would stay.
    int id;              // the row's identifier and order, stable across versions
    const char* name;    // heading: the band of its entries
    const char* parent;  // band the row belongs to; empty: never shown
    // Empty on headings. An empty key skips every step on Rights and NewFeatures; otherwise the
    // key ties the row to the rights of the profiles.
    const char* key;
    // An ampersand marks the access key, as in C&ontatti; in a key, as in moduli\zaru&contab, it
    // is an ordinary character.
    const char* caption;
    bool beginGroup;
    bool onToolbar;
    const char* image;
};

// In menu order; each heading comes directly before its first entry.
const MenuRow kMenu[] = {
    {10, "mnufile", "mnumain", "", "&File", false, false, ""},
    {20, "", "mnufile", "tools\\cambia_azienda", "Cambia &azienda...", false, false, "foldercp"},
    {30, "", "mnufile", "tools\\nuovo_esercizio", "&Nuovo esercizio...", true, false, "calendar"},
    {40, "", "mnufile", "tools\\cambia_esercizio", "Cambia &esercizio...", false, false, "calendar2"},
    {50, "", "mnufile", "app\\setupprinter", "Imposta &stampante...", true, false, "printer"},
    {60, "", "mnufile", "app\\setupfont", "Imposta &carattere...", false, false, "props"},
    {70, "", "mnufile", "app\\logoff", "&Disconnetti", true, false, "user"},
    {80, "", "mnufile", "app\\quit", "&Esci", true, true, "shtdwn"},

    {90, "mnumodifica", "mnumain", "", "&Modifica", false, false, ""},
    {100, "", "mnumodifica", "pop\\cut", "&Taglia", false, false, "pop\\cut"},
    {110, "", "mnumodifica", "pop\\copy", "&Copia", false, false, "pop\\copy"},
    {120, "", "mnumodifica", "pop\\paste", "&Incolla", false, false, "pop\\paste"},

    {130, "mnuanag", "mnumain", "", "&Anagrafiche", false, false, ""},
    {140, "", "mnuanag", "archivi\\clienti", "&Clienti...", false, true, "cli"},
    {150, "", "mnuanag", "archivi\\anag_a", "&Amministratori...", false, false, "anag2"},
    {160, "", "mnuanag", "archivi\\anag_x", "C&ontatti (rubrica)...", false, true, "rub"},
    {170, "", "mnuanag", "archivi\\anag_o", "O&peratori...", false, false, "ope"},
    {180, "", "mnuanag", "archivi\\dest", "&Destinazioni...", false, false, "book2"},
    {190, "", "mnuanag", "archivi\\cambiocodice\\cli", "Cam&bio codice cliente...", true, false, "props"},
    {200, "mnuprtanag", "mnuanag", "", "&Stampe", true, false, "printer"},
    {210, "", "mnuprtanag", "archivi\\stampaclienti", "Stampa &clienti...", false, false, "printer"},
    {220, "", "mnuprtanag", "archivi\\stampafornitori", "Stampa &fornitori...", false, false, "printer"},
    {230, "", "mnuprtanag", "archivi\\stampaagenti", "Stampa &agenti...", false, false, "printer"},
    {240, "", "mnuanag", "archivi\\azienda", "Dati a&zienda...", true, false, "props"},
    {250, "", "mnuanag", "tabelle\\generali", "&Tabelle generali...", false, false, "tabelle"},

    {260, "mnuservizi", "mnumain", "", "&Servizi", false, false, ""},
    {270, "", "mnuservizi", "zaru\\servizi\\0", "&Registro servizi...", false, true, "servizi"},
    {280, "", "mnuservizi", "zaru\\serviziauto", "Servizi &periodici...", false, false, "calendar"},
    {290, "", "mnuservizi", "zaru\\importentratel", "Importa da &Entratel...", false, false, "termdownld"},
    {300, "", "mnuservizi", "zaru\\utilita", "&Utilità e opzioni...", false, false, "utilities"},
    {305, "", "mnuservizi", "view\\Servizi", "&Elenco servizi...", false, false, "servizi"},
    {310, "", "mnuservizi", "zaru\\anagservizi", "&Anagrafica servizi...", true, true, "anagservizi"},
    {320, "", "mnuservizi", "magazzino\\grmer", "&Gruppi merceologici...", false, false, "groups"},
    {330, "", "mnuservizi", "magazzino\\listini", "&Listini...", false, false, "sheets"},
    {340, "", "mnuservizi", "zaru\\updlistini", "Aggiorna&mento prezzi listini...", false, false, "sheet3"},
    {350, "", "mnuservizi", "zaru\\updiva", "Sostituzione codice &IVA...", true, false, "utilities"},
    {360, "", "mnuservizi", "zaru\\updcpa", "Sostituzione codice &C.P.A. ...", false, false, "utilities"},
    {370, "", "mnuservizi", "magazzino\\prtarticoli", "S&tampa servizi...", true, false, "printer"},

    {380, "mnudoc", "mnumain", "", "&Documenti", false, false, ""},
    {390, "", "mnudoc", "documenti\\0", "Documenti", false, false, "docs"},

    {400, "mnuvendite", "mnumain", "", "&Parcellazione", false, false, ""},
    {410, "", "mnuvendite", "vendite\\docauto", "&Genera documenti da servizi...", false, true, "newdocpf"},
    {420, "", "mnuvendite", "vendite\\docmgr", "Gestione &documenti...", false, true, "docmg"},
    {430, "", "mnuvendite", "zaru\\docpdf", "&Invio documenti PDF per e-mail...", false, false, "sendto"},
    {440, "", "mnuvendite", "vendite\\docprt", "&Stampa documenti...", true, false, "printer"},
    {450, "", "mnuvendite", "zaru\\docprtprof", "Elenco &proforma da incassare...", false, false, "printer"},
    {460, "", "mnuvendite", "vendite\\statistiche", "S&tatistiche...", true, false, "sheetxp"},
    {470, "", "mnuvendite", "vendite\\provvigioni", "Pro&vvigioni...", false, false, "sheetxp"},
    {480, "", "mnuvendite", "vendite\\tipidoc", "Tipi d&ocumento...", true, false, "props"},
    {490, "", "mnuvendite", "magazzino\\numerazione", "&Numerazione movimenti...", false, false, "props"},

    {500, "mnuincassi", "mnumain", "", "&Incassi", false, false, ""},
    {510, "", "mnuincassi", "zaru\\servizi\\1", "&Documenti e incassi...", false, true, "mny02"},
    {520, "", "mnuincassi", "contab\\scadview\\c", "Scadenzario &clienti...", false, false, "calendar"},
    {530, "", "mnuincassi", "contab\\scadview\\f", "Scadenzario &fornitori...", false, false, "calendar"},
    {540, "", "mnuincassi", "zaru\\gestioneincassi\\rptincassiriepilogo", "Stampa scadenzario clienti (&totali)...",
     true, false, "printer"},
    {550, "", "mnuincassi", "zaru\\gestioneincassi\\rptincassiriepilogo2", "Stampa scadenzario clienti (d&ettaglio)...",
     false, false, "printer"},
    {560, "", "mnuincassi", "contab\\numregriba", "Numerazione distinte &RIBA...", true, false, "props"},
    {570, "", "mnuincassi", "contab\\numregass", "Numerazione &assegni...", false, false, "props"},

    {580, "mnuritenute", "mnumain", "", "&Ritenute", false, false, ""},
    {590, "", "mnuritenute", "contab\\modf24", "&Prepara dati per mod. F24...", false, false, "pnota"},
    {600, "", "mnuritenute", "contab\\regf24", "&Registra versamenti per mod. F24...", false, false, "pnota"},
    {610, "", "mnuritenute", "contab\\certificazioni", "Stampa &certificazioni...", true, false, "printer"},
    {620, "", "mnuritenute", "zaru\\certif", "Stampa &auto-certificazioni...", false, false, "printer"},

    {630, "mnustrumenti", "mnumain", "", "S&trumenti", false, false, ""},
    {640, "", "mnustrumenti", "contab\\parametri", "&Parametri azienda...", false, false, "props"},
    {650, "", "mnustrumenti", "tools\\memo", "&Memo azienda...", false, false, "memo"},
    {660, "", "mnustrumenti", "tools\\usrmgr", "&Utenti e profili...", true, false, "users"},
    {670, "", "mnustrumenti", "tools\\controlpanel", "Pannello di &controllo...", false, false, "utilities"},
    {680, "", "mnustrumenti", "tools\\config_archivi", "Configurazione a&rchivi...", false, false, "foldercp"},
    {690, "mnutools", "mnustrumenti", "", "&Manutenzione", true, false, "utilities"},
    {700, "", "mnutools", "manutenzione\\compact", "&Compattazione archivio...", false, false, ""},
    {710, "", "mnutools", "manutenzione\\repair", "&Ripristino archivio...", false, false, ""},
    {720, "", "mnutools", "manutenzione\\backup", "&Backup archivio...", false, false, ""},
    {730, "", "mnutools", "manutenzione\\senddb", "&Invia copia dell'archivio all'assistenza...", false, false,
     "webconn"},
    {740, "", "mnutools", "manutenzione\\deletetmp", "Rimozione &tabelle temporanee...", true, false, ""},

    {750, "mnuwindow", "mnumain", "", "Fi&nestre", false, false, ""},
    {760, "", "mnuwindow", "window\\0", "&1 Finestra principale", false, false, ""},

    {770, "mnuhelp", "mnumain", "", "&?", false, false, ""},
    {780, "", "mnuhelp", "help\\guida", "&Guida in linea...", false, false, "help"},
    {790, "", "mnuhelp", "help\\velmarupdate", "&Aggiornamenti via Internet...", false, false, "webconn"},
    {800, "", "mnuhelp", "help\\about", "&Informazioni su...", true, false, "info"},

    // Commands sent by windows, the task panel and extensions.
    {810, "", "", "app\\memo", "Memo azienda", false, false, ""},
    {820, "", "", "app\\search", "Ricerca in rubrica", false, false, ""},
    {830, "", "", "archivi\\fornitori", "Fornitori", false, false, ""},
    {840, "", "", "archivi\\rub2anag", "Contatto in cliente", false, false, ""},
    {850, "", "", "contab\\scadenzeexec", "Azioni sulle scadenze", false, false, ""},
    {860, "", "", "zaru\\servizibyid", "Servizio effettuato", false, false, ""},
    {870, "", "", "zaru\\servizi", "Registro servizi", false, false, ""},
    {880, "", "", "vendite\\doccambianumero", "Cambio numero documento", false, false, ""},
    {890, "", "", "vendite\\bloccadettaglio", "Blocco documento", false, false, ""},
    {900, "", "", "vendite\\sbloccadettaglio", "Sblocco documento", false, false, ""},
    {910, "", "", "vendite\\docinviato", "Documento inviato", false, false, ""},
    {920, "", "", "sys\\loadmnudocs", "Menu documenti", false, false, ""},
    {930, "", "", "app\\duplicaticlifor", "Partita IVA o codice fiscale duplicati", false, false, ""},
};

// Module switches: rows without a band whose right, given by the office to a
// profile, opens a part of the program (the accounting link lets collections
// post their movements). Written like every shipped row, but the
// administrators are not given them: the office grants them.
const MenuRow kModules[] = {
    {99003, "", "", "moduli\\zaru&contab", "Collegamento a contabilità", false, false, ""},
};

// Keys this version no longer offers: their rows go at every update.
const char* const kRetiredKeys[] = {"zaru\\listini"};

}  // namespace

// Expects the Features, Profiles, Rights and NewFeatures tables to exist. fullRightsProfile is the
// profile that receives 'full' on the menu keys; it is kept out of the list of other profiles.
void SeedMenuCatalogue(db::Connection& base, const QString& fullRightsProfile) {
    // One transaction covers all rows, so the menu and the rights that belong to it are committed
    // together.
    db::Transaction tx = base.transaction();
    // An update (not the first start) records the entries it adds, for the
    // next administrator who logs on.
    const bool update =
        !base.query(base.dialect().limit(QStringLiteral("SELECT ID FROM Features ORDER BY ID"), 1)).isEmpty();
    // Runs after the test for an update, so that the deletion cannot make a filled table look
    // empty. Rights rows of a retired key are not touched.
    for (const char* key : kRetiredKeys)
        base.execute(QStringLiteral("DELETE FROM Features WHERE Chiave = ?"), {Value(key)});
    std::vector<QString> otherProfiles;
    // Without the exclusion, the module keys below, which are written with administrators false,
    // would get a 'none' row for the full-rights profile too; as it is, that profile gets no row
    // for them here.
    base.forEachRow(QStringLiteral("SELECT Profilo FROM Profiles WHERE Profilo <> ? ORDER BY Profilo"),
                    {Value(fullRightsProfile)}, [&](const db::RowView& row) {
                        otherProfiles.push_back(row.value(0).toText());
                        return true;
                    });
    // Only the presence of a row counts, not its Abilitazione: a profile set to 'none' has a row
    // as well, so neither insert below overrides what was chosen for it.
    auto hasRight = [&](const QString& profile, const char* key) {
        return !base.query(QStringLiteral("SELECT Chiave FROM Rights WHERE Profilo = ? AND Chiave = ?"),
                           {Value(profile), Value(key)})
                    .isEmpty();
    };
    // The order matters: newKey has to be read before the row is written, since afterwards the key
    // would always be found. Take app\quit: on an empty database it is new, is inserted with ID 80
    // and gets 'full'; on the next run it is found, row 80 is updated and no right is added.
    auto write = [&](const MenuRow& m, bool administrators) {
        // A key this version adds stays closed to every other profile until
        // the office opens it.
        const bool newKey = *m.key && base.query(QStringLiteral("SELECT ID FROM Features WHERE Chiave = ?"),
                                                 {Value(m.key)})
                                          .isEmpty();
        // ID comes last because the one list serves both statements: it is the last column of the
        // INSERT and the WHERE value of the UPDATE. A new column must go in at the same place in
        // both.
        const std::vector<Value> values{Value(m.name),       Value(m.parent),    Value(m.key),   Value(m.caption),
                                        Value(m.beginGroup), Value(m.onToolbar), Value(m.image), Value(m.id)};
        // The lookup is by ID, whereas newKey looks by Chiave. A shipped row whose key is changed
        // is therefore updated in place, yet its key counts as new and goes through the rights
        // steps again.
        if (base.query(QStringLiteral("SELECT ID FROM Features WHERE ID = ?"), {Value(m.id)}).isEmpty())
            base.execute(QStringLiteral("INSERT INTO Features (mnuName, mnuParent, Chiave, Descrizione, BeginGroup, "
                                        "OnToolbar, ImageID, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         values);
        else
            base.execute(QStringLiteral("UPDATE Features SET mnuName = ?, mnuParent = ?, Chiave = ?, Descrizione = ?, "
                                        "BeginGroup = ?, OnToolbar = ?, ImageID = ? WHERE ID = ?"),
                         values);
        // Not limited to new keys: a full-rights profile lacking a row for any menu key gets it at
        // the next run, while one holding 'none' keeps it. Headings have no key and are skipped.
        if (administrators && *m.key && !hasRight(fullRightsProfile, m.key))
            base.execute(QStringLiteral("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, ?, 'full')"),
                         {Value(fullRightsProfile), Value(m.key)});
        // On a first start every key is new, so without the update test the whole menu would be
        // announced. The lookup keeps a key from being listed twice.
        if (newKey && update && administrators &&
            base.query(QStringLiteral("SELECT Chiave FROM NewFeatures WHERE Chiave = ?"), {Value(m.key)}).isEmpty())
            base.execute(QStringLiteral("INSERT INTO NewFeatures (Chiave) VALUES (?)"), {Value(m.key)});
        // Holds for modules as well, and on a first start if profiles are already there. With two
        // other profiles that have no row for it yet, a new module key adds two 'none' rows, no
        // 'full' row and no entry in NewFeatures. For a known key nothing is added, so a profile
        // without a row stays without one.
        if (newKey)
            for (const QString& profile : otherProfiles)
                if (!hasRight(profile, m.key))
                    base.execute(QStringLiteral("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, ?, 'none')"),
                                 {Value(profile), Value(m.key)});
    };
    for (const MenuRow& m : kMenu) write(m, true);
    // With administrators false the module rows are still written and closed to other profiles,
    // but neither granted nor announced.
    for (const MenuRow& m : kModules) write(m, false);
    tx.commit();
}

}  // namespace velmarp::schema
