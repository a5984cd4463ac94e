/*
 * Reads the schema catalogue from text files, one definition per line, and checks that it holds
 * together. ParseCatalogue walks the lines: an unindented one opens a table or view or states a
 * relation, and indented ones add columns, indexes or SQL to what is open. LineParser splits a
 * line into tokens, which parseColumn, parseIndex and parseRelation consume from left to right.
 * checkCatalogue runs once everything is read, so definitions may refer to ones in later files.
 * Errors are thrown as CatalogueTextError, and the first one ends the reading.
 */
#include "db/schema/CatalogueText.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "core/LocalDateTime.h"

namespace velmarp::db {

namespace {

// The text of a quoted token is held without its quotes, so only the kind tells "5" from 5.
// Keywords and defaults depend on that difference.
struct Token {
    enum Kind { Word, Quoted, Punct } kind;
    QString text;
};

// A cursor over the tokens of one line. The accept methods move on only when they match and
// otherwise leave the position alone, so alternatives can be tried in turn. The other reading
// methods throw with file and line when the expected token is not there.
class LineParser {
public:
    LineParser(const QString& file, int line, const QString& text) : file_(file), line_(line) {
        tokenize(text);
    }

    [[noreturn]] void fail(const QString& what) const {
        throw CatalogueTextError(QStringLiteral("%1, riga %2: %3").arg(file_).arg(line_).arg(what));
    }

    bool atEnd() const { return pos_ >= tokens_.size(); }
    // Null at the end of the line. The pointer refers into the token list, which does not change
    // after construction.
    const Token* peek() const { return atEnd() ? nullptr : &tokens_[pos_]; }

    QString word(const char* what) {
        if (atEnd() || tokens_[pos_].kind != Token::Word)
            fail(QStringLiteral("atteso %1").arg(QLatin1String(what)));
        return tokens_[pos_++].text;
    }
    // Consumes the word when it comes next (case-insensitive).
    bool accept(const char* keyword) {
        // Only bare words count as keywords, so a quoted "index" or "not" stays an ordinary text.
        if (atEnd() || tokens_[pos_].kind != Token::Word ||
            tokens_[pos_].text.compare(QLatin1String(keyword), Qt::CaseInsensitive) != 0)
            return false;
        ++pos_;
        return true;
    }
    void expectPunct(const char* p) {
        if (atEnd() || tokens_[pos_].kind != Token::Punct || tokens_[pos_].text != QLatin1String(p))
            fail(QStringLiteral("atteso \"%1\"").arg(QLatin1String(p)));
        ++pos_;
    }
    bool acceptPunct(const char* p) {
        if (atEnd() || tokens_[pos_].kind != Token::Punct || tokens_[pos_].text != QLatin1String(p))
            return false;
        ++pos_;
        return true;
    }
    QString quoted(const char* what) {
        if (atEnd() || tokens_[pos_].kind != Token::Quoted)
            fail(QStringLiteral("atteso %1 tra virgolette").arg(QLatin1String(what)));
        return tokens_[pos_++].text;
    }
    // "(a, b, c)"
    QStringList nameList() {
        QStringList names;
        expectPunct("(");
        // At least one name is required, so "()" fails, and so does a comma with nothing after it.
        do names << word("un nome di colonna"); while (acceptPunct(","));
        expectPunct(")");
        return names;
    }
    // The next token whatever its kind, for default values.
    Token any(const char* what) {
        if (atEnd()) fail(QStringLiteral("atteso %1").arg(QLatin1String(what)));
        return tokens_[pos_++];
    }
    void expectEnd() {
        if (!atEnd()) fail(QStringLiteral("testo inatteso \"%1\"").arg(tokens_[pos_].text));
    }

private:
    void tokenize(const QString& text) {
        int i = 0;
        const int n = int(text.size());
        while (i < n) {
            const QChar c = text[i];
            if (c.isSpace()) { ++i; continue; }
            if (c == '(' || c == ')' || c == ',') {
                tokens_.push_back({Token::Punct, QString(c)});
                ++i;
            } else if (c == '-' && i + 1 < n && text[i + 1] == '>') {
                // Recognised only where a token starts. A minus followed by anything else goes to
                // the word branch, which keeps -5 whole. That branch does not stop at a minus
                // either, so a->b without blanks is a single word; after a closing parenthesis the
                // arrow needs no blank.
                tokens_.push_back({Token::Punct, QStringLiteral("->")});
                i += 2;
            } else if (c == '"' || c == '\'') {
                QString s;
                ++i;
                for (;;) {
                    if (i >= n) fail(QStringLiteral("virgolette non chiuse"));
                    if (text[i] == c) {
                        // A doubled quote stands for one: 'l''uso' gives l'uso. The other kind of
                        // quote needs no doubling inside the text.
                        if (i + 1 < n && text[i + 1] == c) { s += c; i += 2; continue; }
                        ++i;
                        break;
                    }
                    s += text[i++];
                }
                tokens_.push_back({Token::Quoted, s});
            } else {
                // The branches above have taken every character this loop stops at, so it advances
                // by at least one and the outer loop cannot stall.
                const int start = i;
                while (i < n && !text[i].isSpace() && text[i] != '(' && text[i] != ')' &&
                       text[i] != ',' && text[i] != '"' && text[i] != '\'')
                    ++i;
                tokens_.push_back({Token::Word, text.mid(start, i - start)});
            }
        }
    }

    QString file_;
    int line_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

// One type name of the text form. A sized type must be followed by a length in parentheses, and
// autoIncrement is what separates COUNTER from LONG, as both have the same type code.
struct TypeWord {
    const char* word;
    int type;
    bool sized;
    bool autoIncrement;
};

constexpr TypeWord kTypeWords[] = {
    {"SHORT", adSmallInt, false, false},   {"LONG", adInteger, false, false},
    {"BIGINT", adBigInt, false, false},    {"BYTE", adUnsignedTinyInt, false, false},
    {"COUNTER", adInteger, false, true},   {"SINGLE", adSingle, false, false},
    {"DOUBLE", adDouble, false, false},    {"DECIMAL", adNumeric, false, false},
    {"CURRENCY", adCurrency, false, false}, {"DATE", adDate, false, false},
    {"BIT", adBoolean, false, false},      {"TEXT", adVarWChar, true, false},
    {"MEMO", adLongVarWChar, false, false}, {"GUID", adGUID, false, false},
    {"BINARY", adLongVarBinary, false, false},
};

[[noreturn]] void badDefault(const LineParser& p, const Token& t, const ColumnDef& column) {
    p.fail(QStringLiteral("valore predefinito \"%1\" non valido per la colonna %2")
               .arg(t.text, column.name));
}

// Reads the token after "default" as the column's storage kind demands: bare words for numbers and
// flags, quoted text for dates and texts. The column's type must therefore be set before this is
// called.
Value parseDefault(LineParser& p, const ColumnDef& column) {
    const Token t = p.any("un valore predefinito");
    const auto bad = [&] { badDefault(p, t, column); };
    // Dereferenced without a test, so each type in kTypeWords must have a storage kind in
    // StorageOf.
    switch (*StorageOf(column.type)) {
    case StorageKind::Integer: {
        bool ok = false;
        const qlonglong v = t.text.toLongLong(&ok);
        // The kind is tested as well as the number, so default "5" between quotes is refused for a
        // whole number column.
        if (t.kind != Token::Word || !ok) bad();
        return Value(v);
    }
    case StorageKind::Money: {
        auto m = Money::parse(t.text.toStdString());
        if (t.kind != Token::Word || !m) bad();
        return Value(*m);
    }
    case StorageKind::Decimal8: {
        auto d = Decimal8::parse(t.text.toStdString());
        if (t.kind != Token::Word || !d) bad();
        return Value(*d);
    }
    case StorageKind::Boolean:
        if (t.kind == Token::Word && t.text.compare("true", Qt::CaseInsensitive) == 0) return Value(true);
        if (t.kind == Token::Word && t.text.compare("false", Qt::CaseInsensitive) == 0) return Value(false);
        // Called directly and not through bad(), because the lambda is not marked noreturn and the
        // compiler would see this case run on into the next one.
        badDefault(p, t, column);
    case StorageKind::DateTime: {
        const QDateTime dt = ParseStoredDateTime(t.text);
        // The quotes also hold the date and the time together, since a blank between them would
        // otherwise split the token.
        if (t.kind != Token::Quoted || !dt.isValid()) bad();
        return Value(dt);
    }
    case StorageKind::Text:
        if (t.kind != Token::Quoted) bad();
        return Value(t.text);
    // Binary columns take no default: whatever token follows is refused below.
    case StorageKind::Bytes:
        break;
    }
    badDefault(p, t, column);
}

// Reads what follows a column's name: the type, a length for sized types, then the options in any
// order. In "Nome TEXT(50) not null default 'x'" the size becomes 50, nullable false and the
// default the text x. An option given twice keeps the last value.
ColumnDef parseColumn(LineParser& p, const QString& name) {
    ColumnDef column;
    column.name = name;
    const QString typeWord = p.word("un tipo di colonna");
    const TypeWord* type = nullptr;
    for (const auto& tw : kTypeWords)
        if (typeWord.compare(QLatin1String(tw.word), Qt::CaseInsensitive) == 0) type = &tw;
    if (!type) p.fail(QStringLiteral("tipo di colonna sconosciuto \"%1\"").arg(typeWord));
    column.type = type->type;
    column.autoIncrement = type->autoIncrement;
    if (type->sized) {
        p.expectPunct("(");
        bool ok = false;
        column.size = p.word("una lunghezza").toInt(&ok);
        if (!ok || column.size <= 0) p.fail(QStringLiteral("lunghezza non valida"));
        p.expectPunct(")");
    }
    // Counters and yes/no columns are never nullable, whether or not the line says "not null".
    if (column.autoIncrement || column.type == adBoolean) column.nullable = false;
    while (!p.atEnd()) {
        if (p.accept("not")) {
            if (!p.accept("null")) p.fail(QStringLiteral("atteso \"null\""));
            column.nullable = false;
        } else if (p.accept("default")) {
            column.defaultValue = parseDefault(p, column);
        } else if (p.accept("description")) {
            column.description = p.quoted("una descrizione");
        } else {
            // Tokens remain whenever this is reached, so it always throws, naming the word that is
            // no known option.
            p.expectEnd();
        }
    }
    // Done after the options so that a stated default wins. A yes/no column without one gets
    // false, since it cannot be Null.
    if (column.type == adBoolean && column.defaultValue.isEmpty()) column.defaultValue = Value(false);
    return column;
}

// Reads a name, the flags and the column list, as in "PK primary (Anno, Numero)". The flags may
// come in any order, and primary sets unique as well.
IndexDef parseIndex(LineParser& p) {
    IndexDef index;
    index.name = p.word("il nome dell'indice");
    for (;;) {
        if (p.accept("primary")) { index.primary = true; index.unique = true; }
        else if (p.accept("unique")) index.unique = true;
        else break;
    }
    index.columns = p.nameList();
    p.expectEnd();
    return index;
}

// Reads a line such as "R1 Righe (IdDoc) -> Documenti (Id) cascade update cascade delete". Each
// action needs its own "cascade", and an unstated one stays as RelationDef sets it.
RelationDef parseRelation(LineParser& p) {
    RelationDef rel;
    rel.name = p.word("il nome della relazione");
    rel.table = p.word("una tabella");
    rel.columns = p.nameList();
    p.expectPunct("->");
    rel.relatedTable = p.word("la tabella collegata");
    rel.relatedColumns = p.nameList();
    // Columns are paired by position, so both lists must have the same length. Whether they exist
    // is checked later, when all tables are known.
    if (rel.columns.size() != rel.relatedColumns.size())
        p.fail(QStringLiteral("la relazione %1 collega un numero diverso di colonne").arg(rel.name));
    while (p.accept("cascade")) {
        if (p.accept("update")) rel.cascadeUpdate = true;
        else if (p.accept("delete")) rel.cascadeDelete = true;
        else p.fail(QStringLiteral("atteso \"update\" o \"delete\""));
    }
    p.expectEnd();
    return rel;
}

// Throws unless the table exists and has each of the columns; owner names the index or relation at
// the start of the message.
void checkColumns(const SchemaCatalogue& cat, const QString& table, const QStringList& columns,
                  const QString& owner) {
    const TableDef* t = cat.table(table);
    if (!t) throw CatalogueTextError(QStringLiteral("%1: la tabella %2 non esiste").arg(owner, table));
    for (const QString& c : columns)
        if (!t->column(c))
            throw CatalogueTextError(
                QStringLiteral("%1: la tabella %2 non ha la colonna %3").arg(owner, table, c));
}

// Checks what no single line can show: repeated names, references to absent tables or columns, and
// more than one counter or primary key in a table. It stops at the first problem found.
void checkCatalogue(const SchemaCatalogue& cat) {
    QSet<QString> names;
    // Tables, views and relations share this one set, so a view cannot take the name of a table.
    // Names are compared in lower case, and "Clienti" clashes with "CLIENTI".
    const auto unique = [&](const QString& kind, const QString& name) {
        if (names.contains(name.toLower()))
            throw CatalogueTextError(QStringLiteral("%1 %2 definito due volte").arg(kind, name));
        names.insert(name.toLower());
    };
    for (const TableDef& t : cat.tables) {
        unique(QStringLiteral("Tabella"), t.name);
        QSet<QString> columns;
        int autoIncrements = 0;
        for (const ColumnDef& c : t.columns) {
            if (columns.contains(c.name.toLower()))
                throw CatalogueTextError(
                    QStringLiteral("Tabella %1: colonna %2 definita due volte").arg(t.name, c.name));
            columns.insert(c.name.toLower());
            autoIncrements += c.autoIncrement ? 1 : 0;
        }
        if (autoIncrements > 1)
            throw CatalogueTextError(
                QStringLiteral("Tabella %1: più di una colonna a incremento automatico").arg(t.name));
        int primaries = 0;
        // Index names need to be unique only within their table, hence a new set for each.
        QSet<QString> indexNames;
        for (const IndexDef& i : t.indexes) {
            checkColumns(cat, t.name, i.columns, QStringLiteral("Indice %1").arg(i.name));
            primaries += i.primary ? 1 : 0;
            if (indexNames.contains(i.name.toLower()))
                throw CatalogueTextError(
                    QStringLiteral("Tabella %1: indice %2 definito due volte").arg(t.name, i.name));
            indexNames.insert(i.name.toLower());
        }
        if (primaries > 1)
            throw CatalogueTextError(QStringLiteral("Tabella %1: più di una chiave primaria").arg(t.name));
    }
    for (const ViewDef& v : cat.views) unique(QStringLiteral("Vista"), v.name);
    for (const RelationDef& r : cat.relations) {
        unique(QStringLiteral("Relazione"), r.name);
        const QString owner = QStringLiteral("Relazione %1").arg(r.name);
        checkColumns(cat, r.table, r.columns, owner);
        checkColumns(cat, r.relatedTable, r.relatedColumns, owner);
    }
}

}  // namespace

SchemaCatalogue ParseCatalogue(const std::vector<CatalogueSource>& sources) {
    SchemaCatalogue cat;
    for (const CatalogueSource& source : sources) {
        // At most one of these is set, and it says where indented lines go. Both point into
        // vectors of the catalogue, so they must be reset before the next push_back can move the
        // elements. Starting each source with null also means that a file cannot continue a table
        // begun in the previous one.
        TableDef* table = nullptr;
        ViewDef* view = nullptr;
        const QStringList lines = source.text.split('\n');
        for (int n = 0; n < lines.size(); ++n) {
            QString line = lines[n];
            if (line.endsWith('\r')) line.chop(1);
            const QString trimmed = line.trimmed();
            // Taken from the line before trimming, since the indentation decides whether it
            // belongs to the open definition.
            const bool indented = !line.isEmpty() && line[0].isSpace();
            // This comes before the view test, so blank lines and lines starting with # are left
            // out of a view's SQL too.
            if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
            if (indented && view) {
                // SQL is taken as it stands, before any LineParser is made, because its quotes and
                // signs need not follow the catalogue's grammar. Lines lose their indentation and
                // are joined by a newline.
                view->sql += (view->sql.isEmpty() ? QString() : QStringLiteral("\n")) + trimmed;
                continue;
            }
            LineParser p(source.fileName, n + 1, trimmed);
            if (indented) {
                if (!table) p.fail(QStringLiteral("riga rientrata fuori da una tabella o vista"));
                // Tried before the column name, so a column called index has to be written between
                // quotes.
                if (p.accept("index")) {
                    table->indexes.push_back(parseIndex(p));
                } else {
                    // A name with blanks is written between quotes.
                    const QString name = p.peek()->kind == Token::Quoted ? p.quoted("il nome della colonna")
                                                                         : p.word("il nome della colonna");
                    table->columns.push_back(parseColumn(p, name));
                }
                continue;
            }
            table = nullptr;
            view = nullptr;
            if (p.accept("table")) {
                cat.tables.push_back(TableDef{});
                table = &cat.tables.back();
                table->name = p.word("il nome della tabella");
                table->workTable = p.accept("work");
                p.expectEnd();
            } else if (p.accept("view")) {
                cat.views.push_back(ViewDef{});
                view = &cat.views.back();
                view->name = p.word("il nome della vista");
                p.expectEnd();
            } else if (p.accept("relation")) {
                cat.relations.push_back(parseRelation(p));
            } else {
                p.fail(QStringLiteral("atteso table, view o relation"));
            }
        }
        // Run after each source, so that the message names the file at fault: definitions from
        // earlier sources have already passed this test.
        for (const TableDef& t : cat.tables)
            if (t.columns.empty())
                throw CatalogueTextError(
                    QStringLiteral("%1: la tabella %2 non ha colonne").arg(source.fileName, t.name));
        for (const ViewDef& v : cat.views)
            if (v.sql.isEmpty())
                throw CatalogueTextError(
                    QStringLiteral("%1: la vista %2 non ha testo").arg(source.fileName, v.name));
    }
    checkCatalogue(cat);
    return cat;
}

// Reads the files of the folder whose names end with the suffix, in either case, and parses them
// as one catalogue. Subfolders are not entered.
SchemaCatalogue LoadCatalogueFolder(const QString& folder, const QString& suffix) {
    const QDir dir(folder);
    std::vector<CatalogueSource> sources;
    // Sorting by name fixes the order of the definitions, which would otherwise depend on the file
    // system.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.endsWith(suffix, Qt::CaseInsensitive)) continue;
        QFile file(dir.filePath(name));
        // One unreadable file stops the load, so a partial catalogue is never returned.
        if (!file.open(QIODevice::ReadOnly))
            throw CatalogueTextError(QStringLiteral("Impossibile leggere %1").arg(file.fileName()));
        sources.push_back({name, QString::fromUtf8(file.readAll())});
    }
    return ParseCatalogue(sources);
}

}  // namespace velmarp::db
