#include "seeds/MenuCatalogueSeed.h"

#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct MenuRow {
    const char* name;    // heading: the band of its entries
    const char* parent;  // band the row belongs to; empty: never shown
    const char* key;
    const char* caption;
    bool beginGroup;
    bool onToolbar;
    const char* image;
};

// In menu order; each heading comes directly before its first entry.
const MenuRow kMenu[] = {
    {"mnufile", "mnumain", "", "&File", false, false, ""},
    {"", "mnufile", "tools\\cambia_azienda", "Cambia &azienda...", false, false, "foldercp"},
    {"", "mnufile", "tools\\nuovo_esercizio", "&Nuovo esercizio...", true, false, "calendar"},
    {"", "mnufile", "tools\\cambia_esercizio", "Cambia &esercizio...", false, false, "calendar2"},
    {"", "mnufile", "app\\setupprinter", "Imposta &stampante...", true, false, "printer"},
    {"", "mnufile", "app\\setupfont", "Imposta &carattere...", false, false, "props"},
    {"", "mnufile", "app\\logoff", "&Disconnetti", true, false, "user"},
    {"", "mnufile", "app\\quit", "&Esci", true, true, "shtdwn"},

    {"mnumodifica", "mnumain", "", "&Modifica", false, false, ""},
    {"", "mnumodifica", "pop\\cut", "&Taglia", false, false, "pop\\cut"},
    {"", "mnumodifica", "pop\\copy", "&Copia", false, false, "pop\\copy"},
    {"", "mnumodifica", "pop\\paste", "&Incolla", false, false, "pop\\paste"},

    {"mnuanag", "mnumain", "", "&Anagrafiche", false, false, ""},
    {"", "mnuanag", "archivi\\clienti", "&Clienti...", false, true, "cli"},
    {"", "mnuanag", "archivi\\anag_a", "&Amministratori...", false, false, "anag2"},
    {"", "mnuanag", "archivi\\anag_x", "C&ontatti (rubrica)...", false, true, "rub"},
    {"", "mnuanag", "archivi\\anag_o", "O&peratori...", false, false, "ope"},
    {"", "mnuanag", "archivi\\dest", "&Destinazioni...", false, false, "book2"},
    {"", "mnuanag", "archivi\\cambiocodice\\cli", "Cam&bio codice cliente...", true, false, "props"},
    {"mnuprtanag", "mnuanag", "", "&Stampe", true, false, "printer"},
    {"", "mnuprtanag", "archivi\\stampaclienti", "Stampa &clienti...", false, false, "printer"},
    {"", "mnuprtanag", "archivi\\stampafornitori", "Stampa &fornitori...", false, false, "printer"},
    {"", "mnuprtanag", "archivi\\stampaagenti", "Stampa &agenti...", false, false, "printer"},
    {"", "mnuanag", "archivi\\azienda", "Dati a&zienda...", true, false, "props"},
    {"", "mnuanag", "tabelle\\generali", "&Tabelle generali...", false, false, "tabelle"},

    {"mnuservizi", "mnumain", "", "&Servizi", false, false, ""},
    {"", "mnuservizi", "zaru\\servizi\\0", "&Registro servizi...", false, true, "servizi"},
    {"", "mnuservizi", "zaru\\serviziauto", "Servizi &periodici...", false, false, "calendar"},
    {"", "mnuservizi", "zaru\\importentratel", "Importa da &Entratel...", false, false, "termdownld"},
    {"", "mnuservizi", "zaru\\utilita", "&Utilità e opzioni...", false, false, "utilities"},
    {"", "mnuservizi", "zaru\\anagservizi", "&Anagrafica servizi...", true, true, "anagservizi"},
    {"", "mnuservizi", "magazzino\\grmer", "&Gruppi merceologici...", false, false, "groups"},
    {"", "mnuservizi", "magazzino\\listini", "&Listini...", false, false, "sheets"},
    {"", "mnuservizi", "zaru\\updlistini", "Aggiorna&mento prezzi listini...", false, false, "sheet3"},
    {"", "mnuservizi", "zaru\\updiva", "Sostituzione codice &IVA...", true, false, "utilities"},
    {"", "mnuservizi", "zaru\\updcpa", "Sostituzione codice &C.P.A. ...", false, false, "utilities"},
    {"", "mnuservizi", "magazzino\\prtarticoli", "S&tampa servizi...", true, false, "printer"},

    {"mnudoc", "mnumain", "", "&Documenti", false, false, ""},
    {"", "mnudoc", "documenti\\0", "Documenti", false, false, "docs"},

    {"mnuvendite", "mnumain", "", "&Parcellazione", false, false, ""},
    {"", "mnuvendite", "vendite\\docauto", "&Genera documenti da servizi...", false, true, "newdocpf"},
    {"", "mnuvendite", "vendite\\docmgr", "Gestione &documenti...", false, true, "docmg"},
    {"", "mnuvendite", "zaru\\docpdf", "&Invio documenti PDF per e-mail...", false, false, "sendto"},
    {"", "mnuvendite", "vendite\\docprt", "&Stampa documenti...", true, false, "printer"},
    {"", "mnuvendite", "zaru\\docprtprof", "Elenco &proforma da incassare...", false, false, "printer"},
    {"", "mnuvendite", "vendite\\statistiche", "S&tatistiche...", true, false, "sheetxp"},
    {"", "mnuvendite", "vendite\\provvigioni", "Pro&vvigioni...", false, false, "sheetxp"},
    {"", "mnuvendite", "vendite\\tipidoc", "Tipi d&ocumento...", true, false, "props"},
    {"", "mnuvendite", "magazzino\\numerazione", "&Numerazione movimenti...", false, false, "props"},

    {"mnuincassi", "mnumain", "", "&Incassi", false, false, ""},
    {"", "mnuincassi", "zaru\\servizi\\1", "&Documenti e incassi...", false, true, "mny02"},
    {"", "mnuincassi", "contab\\scadview\\c", "Scadenzario &clienti...", false, false, "calendar"},
    {"", "mnuincassi", "contab\\scadview\\f", "Scadenzario &fornitori...", false, false, "calendar"},
    {"", "mnuincassi", "zaru\\gestioneincassi\\rptincassiriepilogo", "Stampa scadenzario clienti (&totali)...", true,
     false, "printer"},
    {"", "mnuincassi", "zaru\\gestioneincassi\\rptincassiriepilogo2", "Stampa scadenzario clienti (d&ettaglio)...",
     false, false, "printer"},
    {"", "mnuincassi", "contab\\numregriba", "Numerazione distinte &RIBA...", true, false, "props"},
    {"", "mnuincassi", "contab\\numregass", "Numerazione &assegni...", false, false, "props"},

    {"mnuritenute", "mnumain", "", "&Ritenute", false, false, ""},
    {"", "mnuritenute", "contab\\modf24", "&Prepara dati per mod. F24...", false, false, "pnota"},
    {"", "mnuritenute", "contab\\regf24", "&Registra versamenti per mod. F24...", false, false, "pnota"},
    {"", "mnuritenute", "contab\\certificazioni", "Stampa &certificazioni...", true, false, "printer"},
    {"", "mnuritenute", "zaru\\certif", "Stampa &auto-certificazioni...", false, false, "printer"},

    {"mnustrumenti", "mnumain", "", "S&trumenti", false, false, ""},
    {"", "mnustrumenti", "contab\\parametri", "&Parametri azienda...", false, false, "props"},
    {"", "mnustrumenti", "tools\\memo", "&Memo azienda...", false, false, "memo"},
    {"", "mnustrumenti", "tools\\usrmgr", "&Utenti e profili...", true, false, "users"},
    {"", "mnustrumenti", "tools\\controlpanel", "Pannello di &controllo...", false, false, "utilities"},
    {"", "mnustrumenti", "tools\\config_archivi", "Configurazione a&rchivi...", false, false, "foldercp"},
    {"mnutools", "mnustrumenti", "", "&Manutenzione", true, false, "utilities"},
    {"", "mnutools", "manutenzione\\compact", "&Compattazione archivio...", false, false, ""},
    {"", "mnutools", "manutenzione\\repair", "&Ripristino archivio...", false, false, ""},
    {"", "mnutools", "manutenzione\\backup", "&Backup archivio...", false, false, ""},
    {"", "mnutools", "manutenzione\\senddb", "&Invia copia dell'archivio all'assistenza...", false, false, "webconn"},
    {"", "mnutools", "manutenzione\\deletetmp", "Rimozione &tabelle temporanee...", true, false, ""},

    {"mnuwindow", "mnumain", "", "&Finestre", false, false, ""},
    {"", "mnuwindow", "window\\0", "&1 Finestra principale", false, false, ""},

    {"mnuhelp", "mnumain", "", "&?", false, false, ""},
    {"", "mnuhelp", "help\\guida", "&Guida in linea...", false, false, "help"},
    {"", "mnuhelp", "help\\velmarupdate", "&Aggiornamenti via Internet...", false, false, "webconn"},
    {"", "mnuhelp", "help\\about", "&Informazioni su...", true, false, "info"},

    // Commands sent by windows, the task panel and extensions.
    {"", "", "app\\memo", "Memo azienda", false, false, ""},
    {"", "", "app\\search", "Ricerca in rubrica", false, false, ""},
    {"", "", "archivi\\fornitori", "Fornitori", false, false, ""},
    {"", "", "archivi\\rub2anag", "Contatto in cliente", false, false, ""},
    {"", "", "contab\\scadenzeexec", "Azioni sulle scadenze", false, false, ""},
    {"", "", "zaru\\servizibyid", "Servizio effettuato", false, false, ""},
    {"", "", "zaru\\servizi", "Registro servizi", false, false, ""},
    {"", "", "vendite\\doccambianumero", "Cambio numero documento", false, false, ""},
    {"", "", "vendite\\bloccadettaglio", "Blocco documento", false, false, ""},
    {"", "", "vendite\\sbloccadettaglio", "Sblocco documento", false, false, ""},
    {"", "", "vendite\\docinviato", "Documento inviato", false, false, ""},
    {"", "", "sys\\loadmnudocs", "Menu documenti", false, false, ""},
};

}  // namespace

void SeedMenuCatalogue(db::Connection& base, const QString& fullRightsProfile) {
    db::Transaction tx = base.transaction();
    int id = 0;
    for (const MenuRow& m : kMenu) {
        id += 10;
        base.execute(QStringLiteral("INSERT INTO Features (ID, mnuName, mnuParent, Chiave, Descrizione, BeginGroup, "
                                    "OnToolbar, ImageID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {Value(id), Value(m.name), Value(m.parent), Value(m.key), Value(m.caption),
                      Value(m.beginGroup), Value(m.onToolbar), Value(m.image)});
        if (*m.key)
            base.execute(QStringLiteral("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, ?, 'full')"),
                         {Value(fullRightsProfile), Value(m.key)});
    }
    tx.commit();
}

}  // namespace velmarp::schema
