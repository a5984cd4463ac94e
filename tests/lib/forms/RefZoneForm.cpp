/*
 * Supplies a small zone archive and a record form over it. CreateZoneTables makes the two tables
 * and hands the connection a catalogue describing them, so it has to run before the insert
 * functions. The form itself is almost all data: ZoneSetup lists the fields, their checks,
 * bindings and layout, RecordForm receives that list, and RefZoneForm adds one rule and a log of
 * browse requests.
 */
#include "RefZoneForm.h"

#include "db/SchemaModel.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/ValidationCodes.h"

namespace velmarp::test {

using namespace forms;

namespace {

// Built on the first call and kept until the program ends, because connections are given its
// address and not a copy.
const db::SchemaCatalogue& ZoneCatalogue() {
    static const db::SchemaCatalogue catalogue = [] {
        using namespace db;
        SchemaCatalogue c;
        TableDef zone;
        zone.name = "Zone";
        // The first flag is false just for Codice and Attiva, the key and the column created NOT
        // NULL. Names here must follow the CREATE TABLE texts below, and the sizes of Codice and
        // Descrizione, 4 and 30, are also the limits their fields check.
        zone.columns = {
            {"Codice", adVarWChar, 4, false, false, {}, {}},
            {"Descrizione", adVarWChar, 30, true, false, {}, {}},
            {"CodAgente", adVarWChar, 4, true, false, {}, {}},
            {"Provvigione", adDouble, 0, true, false, {}, {}},
            {"DataInizio", adDate, 0, true, false, {}, {}},
            {"OraApertura", adVarWChar, 8, true, false, {}, {}},
            {"CodiceEAN", adVarWChar, 13, true, false, {}, {}},
            {"Attiva", adBoolean, 0, false, false, {}, {}},
            {"Note", adVarWChar, 0, true, false, {}, {}},
            {"User", adVarWChar, 20, true, false, {}, {}},
            {"Time", adDate, 0, true, false, {}, {}},
            {"Mode", adInteger, 0, true, false, {}, {}},
        };
        zone.indexes = {{"PrimaryKey", {"Codice"}, true, true}};
        c.tables.push_back(zone);
        TableDef agents;
        agents.name = "Agenti";
        agents.columns = {{"Codice", adVarWChar, 4, false, false, {}, {}},
                          {"Nome", adVarWChar, 40, true, false, {}, {}},
                          {"Provvigione", adDouble, 0, true, false, {}, {}}};
        agents.indexes = {{"PrimaryKey", {"Codice"}, true, true}};
        c.tables.push_back(agents);
        return c;
    }();
    return catalogue;
}

}  // namespace

// Both branches must create the same columns, since one catalogue describes them for either
// engine. Text that is searched compares without regard to case, through NOCASE in SQLite and
// citext otherwise.
void CreateZoneTables(db::Connection& c) {
    const db::Dialect& d = c.dialect();
    if (c.engine() == db::Engine::SQLite) {
        // User, Time and Mode go through the dialect because such names can clash with SQL words;
        // USER is reserved in PostgreSQL.
        c.execute(QStringLiteral("CREATE TABLE Zone (Codice TEXT COLLATE NOCASE PRIMARY KEY, Descrizione TEXT "
                                 "COLLATE NOCASE, CodAgente TEXT COLLATE NOCASE, Provvigione INTEGER, DataInizio "
                                 "TEXT, OraApertura TEXT, CodiceEAN TEXT, Attiva INTEGER NOT NULL DEFAULT 0, Note "
                                 "TEXT, %1 TEXT COLLATE NOCASE, %2 TEXT, %3 INTEGER) STRICT")
                      .arg(d.identifier("User"), d.identifier("Time"), d.identifier("Mode")));
        c.execute("CREATE TABLE Agenti (Codice TEXT COLLATE NOCASE PRIMARY KEY, Nome TEXT COLLATE NOCASE, "
                  "Provvigione INTEGER) STRICT");
    } else {
        // The citext type comes from a PostgreSQL extension, which must be present in the database
        // beforehand.
        c.execute(QStringLiteral("CREATE TABLE Zone (Codice citext PRIMARY KEY, Descrizione citext, CodAgente "
                                 "citext, Provvigione bigint, DataInizio timestamp, OraApertura citext, CodiceEAN "
                                 "citext, Attiva boolean NOT NULL DEFAULT false, Note citext, %1 citext, "
                                 "%2 timestamp, %3 integer)")
                      .arg(d.identifier("User"), d.identifier("Time"), d.identifier("Mode")));
        c.execute("CREATE TABLE Agenti (Codice citext PRIMARY KEY, Nome citext, Provvigione bigint)");
    }
    // Set once both tables exist, as the catalogue describes the two together.
    c.setCatalogue(&ZoneCatalogue());
}

void InsertAgents(db::Connection& c) {
    // The commissions cover a whole number, a fraction and zero; each must be text that
    // Decimal8::parse accepts, as its result is dereferenced at once.
    const char* rows[][3] = {{"0001", "Rossi Mario", "5"}, {"0002", "Bianchi Anna", "7.5"}, {"0003", "Verdi Luca", "0"}};
    for (const auto& r : rows)
        c.execute("INSERT INTO Agenti (Codice, Nome, Provvigione) VALUES (?, ?, ?)",
                  {Value(r[0]), Value(r[1]), Value(*Decimal8::parse(r[2]))});
}

// The tables declare no foreign key, so the agent need not exist: a zone may name 0099. Columns
// not listed stay null, except Attiva, which takes its default.
void InsertZone(db::Connection& c, const QString& code, const QString& description, const QString& agent) {
    c.execute("INSERT INTO Zone (Codice, Descrizione, CodAgente) VALUES (?, ?, ?)",
              {Value(code), Value(description), Value(agent)});
}

namespace {

// The keys in rows and in fields have to agree: the ten controls laid out are the ten described.
RecordFormSetup ZoneSetup() {
    RecordFormSetup s;
    s.formName = QStringLiteral("frmRefZone");
    s.title = QStringLiteral("Zone");
    s.table = QStringLiteral("Zone");
    s.source = QStringLiteral("zone");
    s.keyColumn = QStringLiteral("Codice");
    // The key field and the key column must name the same pair, here txt(0), which is bound to
    // Codice below.
    s.keyField = QStringLiteral("txt(0)");
    s.codeMask = QStringLiteral("0000");
    s.hookPrefix = QStringLiteral("Zone");
    // Each entry is one line of the window, and a bar separates controls that share it.
    s.rows = {"txt(0)", "txt(1)", "txt(2)|pnl(0)", "txt(3)|txt(4)|txt(5)", "txt(6)|chk(0)", "txt(7)"};
    // The columns of the agent look-up pair by position with its targets: for agent 0002, "Bianchi
    // Anna" goes to pnl(0) and 7.5 to txt(3). The panel has no binding, so the name is only shown
    // and not saved with the zone.
    s.fields = {
        FieldSpec("txt(0)", "Codice").checked(CheckText, 4).mandatory().bound("Codice"),
        FieldSpec("txt(1)", "Descrizione").checked(CheckText, 30).mandatory().bound("Descrizione"),
        FieldSpec("txt(2)", "Agente")
            .checked(CheckText, 4)
            .bound("CodAgente")
            .formatted("0000")
            .lookedUp("SELECT Nome, Provvigione FROM Agenti WHERE Codice = ?", "Nome, Provvigione",
                      "pnl(0), #txt(3)")
            .hinted("Codice dell'agente della zona"),
        FieldSpec("pnl(0)", "Nome agente", FieldWidget::Panel),
        FieldSpec("txt(3)", "Provvigione %").checked(CheckNumber).bound("Provvigione").formatted("0.00"),
        FieldSpec("txt(4)", "Data inizio").checked(CheckDate).bound("DataInizio"),
        FieldSpec("txt(5)", "Ora apertura").checked(CheckTime).bound("OraApertura"),
        FieldSpec("txt(6)", "Codice EAN").checked(CheckEan13).bound("CodiceEAN"),
        FieldSpec("chk(0)", "Attiva", FieldWidget::Check).bound("Attiva"),
        FieldSpec("txt(7)", "Note").checked(CheckText).bound("Note"),
    };
    return s;
}

}  // namespace

RefZoneForm::RefZoneForm(db::Connection& connection, const QString& userName, QWidget* parent)
    : RecordForm(connection, ZoneSetup(), userName, parent) {}

// Refuses an asterisk in the description, so "Nord*" gets FieldSpecialCharacters. In all other
// cases the code is left as it came, so a value set by the caller survives.
void RefZoneForm::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString&) {
    if (field.key == QLatin1String("txt(1)") && DisplayText(ControlValue(control)).contains(QLatin1Char('*')))
        errorCode = FieldSpecialCharacters;
}

// Opens nothing: it notes the control's key, so a test can see which fields asked to browse, in
// order and with repeats.
void RefZoneForm::browseField(QWidget* control, int, int) { browsed << ControlKey(control); }

}  // namespace velmarp::test
