/*
 * Holds a query's rows in memory and lets handles walk, search and change them one row at a time.
 * Work that needs an open recordset goes through state(), which throws once it is closed, while
 * simple questions such as recordCount answer for a closed one as if it were empty. An edit passes
 * through a buffer: addNew or edit fills it, setValue writes a field and marks it changed, and
 * update turns the marked fields into one statement and stores the row the database returns. Names
 * are resolved by indexOf, whose hash has to be rebuilt when the fields are replaced.
 */
#include "db/Recordset.h"

#include <algorithm>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RecordsetState.h"
#include "db/TypedValue.h"

namespace velmarp::db {

namespace {
// Up to this many fields a name is looked for field by field.
constexpr size_t kFieldsSearchedInOrder = 12;
}  // namespace

// For 12 fields or fewer the hash is left empty, and indexOf scans instead. Both must use the same
// limit, or a lookup would search an empty hash.
void RecordsetState::indexFields() {
    fieldIndex.clear();
    if (fields.size() <= kFieldsSearchedInOrder) return;
    // Under the name as spelled and in lower case, so the usual lookup needs no folding.
    fieldIndex.reserve(qsizetype(fields.size()) * 2);
    // Runs from last to first because insert replaces an earlier entry, so the lowest index wins
    // as it does in the scan. Two columns named Id at 0 and 14 both write the same keys, and 0 is
    // written last.
    for (int i = int(fields.size()) - 1; i >= 0; --i) {
        fieldIndex.insert(fields[size_t(i)].name.toLower(), i);
        fieldIndex.insert(fields[size_t(i)].name, i);
    }
}

// Copies a ready index into the state when the statement was seen before with the same names in
// the same order; otherwise builds the index in the state and keeps a copy of it.
void FieldIndexCache::indexFields(const QString& sql, RecordsetState& state) {
    const std::vector<FieldInfo>& fields = state.fields;
    if (fields.size() <= kFieldsSearchedInOrder) {
        state.fieldIndex.clear();
        return;
    }
    auto it = entries_.find(sql);
    // The statement text alone is not enough, since a SELECT * can bring other columns once the
    // table has changed. The sizes are compared first because std::equal reads as many names as
    // there are fields. Names must match in case too, as the hash also holds them as spelled.
    const bool same = it != entries_.end() && it->names.size() == fields.size() &&
                      std::equal(fields.begin(), fields.end(), it->names.begin(),
                                 [](const FieldInfo& f, const QString& name) { return f.name == name; });
    if (same) {
        state.fieldIndex = it->index;
        return;
    }
    state.indexFields();
    constexpr qsizetype kStatementsKept = 200;
    // A new statement that finds 200 entries empties the whole cache, so it never grows past 200.
    // A known statement whose fields changed just has its entry overwritten.
    if (it == entries_.end() && entries_.size() >= kStatementsKept) entries_.clear();
    Entry& entry = entries_[sql];
    entry.names.clear();
    for (const FieldInfo& f : fields) entry.names.push_back(f.name);
    entry.index = state.fieldIndex;
}

int RecordsetState::indexOf(const QString& name) const {
    if (fields.size() <= kFieldsSearchedInOrder) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
    // The exact spelling is tried first to avoid building a lower-case copy; any other casing
    // falls through to the folded key.
    const auto exact = fieldIndex.constFind(name);
    if (exact != fieldIndex.constEnd()) return *exact;
    return fieldIndex.value(name.toLower(), -1);
}

namespace {

[[noreturn]] void noCurrentRecord() {
    throw DbError(ErrNoCurrentRecord, QStringLiteral("Nessun record corrente."));
}

// Carries the same error number as a missing current record, so code that tells errors apart by
// number sees the two as one.
[[noreturn]] void closedRecordset() {
    throw DbError(ErrNoCurrentRecord, QStringLiteral("Il recordset è chiuso."));
}

// Equality as the database would judge it: text without regard to case,
// numbers and dates by value.
bool sameValue(const Value& stored, const Value& wanted, const FieldInfo& field) {
    // Null and Empty match each other and nothing else, unlike SQL, where NULL = NULL is not true.
    if (stored.isNull() || stored.isEmpty() || wanted.isNull() || wanted.isEmpty())
        return (stored.isNull() || stored.isEmpty()) && (wanted.isNull() || wanted.isEmpty());
    Value w = wanted;
    // The wanted value is brought to the column's storage form before comparing. One that cannot
    // be converted matches no row instead of failing the search. A field without a known storage
    // is compared as it stands.
    if (field.storage) {
        try {
            w = ConvertForStorage(wanted, *field.storage, field.typeCode);
        } catch (const DbError&) {
            return false;
        }
    }
    // Two whole numbers are compared as integers; any other pair of numbers goes through decimals.
    if (stored.isNumber() && w.isNumber()) {
        if (stored.kind() == Value::Kind::Int && w.kind() == Value::Kind::Int) return stored.toInt() == w.toInt();
        return stored.toDecimal() == w.toDecimal();
    }
    if (stored.kind() == Value::Kind::DateTime) return stored.toDateTime() == w.toDateTime();
    if (stored.kind() == Value::Kind::Bool) return stored.toBool() == w.toBool();
    return stored.toText().compare(w.toText(), Qt::CaseInsensitive) == 0;
}

// Gives one placeholder per key, so the caller must supply the key values in the order of keys.
QString whereKeys(const Dialect& d, const QStringList& keys) {
    QStringList terms;
    for (const QString& k : keys) terms << d.identifier(k) + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(const Recordset&) = default;
Recordset& Recordset::operator=(const Recordset&) = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::shared_ptr<RecordsetState> state) : state_(std::move(state)) {}

// Rejects both a handle that never had a state and one whose state was closed, possibly through
// another copy.
RecordsetState& Recordset::state() const {
    if (!state_ || !state_->open) closedRecordset();
    return *state_;
}

bool Recordset::isOpen() const { return state_ && state_->open; }

void Recordset::close() {
    if (!isOpen()) return;
    // Must run while open is still true, because cancelUpdate reaches the state through state()
    // and would throw on a closed one.
    if (state_->mode != EditMode::None) {
        try {
            cancelUpdate();
        } catch (const DbError&) {
            // Closing discards the pending edit whatever the rollback answers.
        }
    }
    state_->open = false;
    state_->rows.clear();
    state_->editTransaction.reset();
}

int Recordset::fieldCount() const { return isOpen() ? int(state_->fields.size()) : 0; }
const FieldInfo& Recordset::field(int index) const {
    RecordsetState& s = state();
    if (index < 0 || index >= int(s.fields.size()))
        throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: indice %1").arg(index));
    return s.fields[size_t(index)];
}

int Recordset::fieldIndex(const QString& name) const {
    return isOpen() ? state_->indexOf(name) : -1;
}

int Recordset::recordCount() const { return isOpen() ? int(state_->rows.size()) : 0; }
// An empty recordset is at BOF and EOF at once, so a loop that tests either one ends immediately.
bool Recordset::bof() const { return !isOpen() || state_->rows.empty() || state_->position < 0; }
bool Recordset::eof() const {
    return !isOpen() || state_->rows.empty() || state_->position >= int(state_->rows.size());
}
int Recordset::position() const { return isOpen() ? state_->position : -1; }

void Recordset::moveFirst() { state().position = state().rows.empty() ? -1 : 0; }
// With no rows this gives 0 - 1 = -1, which is the BOF position.
void Recordset::moveLast() { state().position = int(state().rows.size()) - 1; }
void Recordset::moveNext() {
    RecordsetState& s = state();
    // Stops one past the last row: with 3 rows the position goes 0, 1, 2, 3 and then stays at 3.
    if (s.position < int(s.rows.size())) ++s.position;
}
void Recordset::movePrevious() {
    RecordsetState& s = state();
    if (s.position >= 0) --s.position;
}
void Recordset::moveTo(int row) {
    RecordsetState& s = state();
    // Clamps to the range from BOF to EOF: with 3 rows, -5 becomes -1 and 9 becomes 3.
    s.position = row < 0 ? -1 : (row > int(s.rows.size()) ? int(s.rows.size()) : row);
}

void Recordset::requery() {
    RecordsetState& s = state();
    if (s.mode != EditMode::None) cancelUpdate();
    // The fetch works on local copies, so if it throws, the old rows, fields and position remain.
    // A pending edit has already been cancelled by then.
    std::vector<FieldInfo> fields = s.fields;
    std::vector<std::vector<Value>> rows;
    s.connection->fetch(s.sql, s.params, fields, rows);
    if (fields.size() != s.fields.size()) {  // the table changed meanwhile
        s.fields = std::move(fields);
        s.indexFields();
    }
    s.rows = std::move(rows);
    s.position = s.rows.empty() ? -1 : 0;
}

bool Recordset::find(const QStringList& fieldNames, const std::vector<Value>& values) {
    RecordsetState& s = state();
    if (fieldNames.size() != int(values.size()))
        throw DbError(ErrEngine, QStringLiteral("Ricerca con un numero di valori diverso dai campi."));
    // Names are resolved once, before any row is read, so an unknown field throws even when there
    // are no rows.
    std::vector<int> idx;
    for (const QString& n : fieldNames) {
        const int i = fieldIndex(n);
        if (i < 0) throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: %1").arg(n));
        idx.push_back(i);
    }
    for (size_t r = 0; r < s.rows.size(); ++r) {
        // Stays true when no fields are given, so an empty search stops at the first row, if there
        // is one.
        bool all = true;
        for (size_t k = 0; k < idx.size() && all; ++k)
            all = sameValue(s.rows[r][size_t(idx[k])], values[k], s.fields[size_t(idx[k])]);
        if (all) {
            s.position = int(r);
            return true;
        }
    }
    // The row that was current before the search is not restored.
    s.position = int(s.rows.size());
    return false;
}

Value Recordset::value(int index) const {
    RecordsetState& s = state();
    if (index < 0 || index >= int(s.fields.size()))
        throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: indice %1").arg(index));
    // A pending edit is read from the buffer without looking at the position, which lets a row
    // being added be read even in an empty recordset.
    if (s.mode != EditMode::None) return s.buffer[size_t(index)];
    if (s.position < 0 || s.position >= int(s.rows.size())) noCurrentRecord();
    return s.rows[size_t(s.position)][size_t(index)];
}

Value Recordset::value(const QString& name) const {
    // On a closed recordset the lookup gives -1, so the error raised here is the one for a missing
    // field.
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: %1").arg(name));
    return value(i);
}

Money Recordset::money(const QString& name) const { return MoneyOf(value(name)); }
Decimal8 Recordset::decimal(const QString& name) const { return DecimalOf(value(name)); }
int64_t Recordset::integer(const QString& name) const { return IntegerOf(value(name)); }
bool Recordset::boolean(const QString& name) const { return BooleanOf(value(name)); }
QDateTime Recordset::dateTime(const QString& name) const { return DateTimeOf(value(name)); }
QString Recordset::text(const QString& name) const { return TextOf(value(name)); }

// A table name is what marks a recordset as editable; addNew and edit test the same thing.
bool Recordset::isEditable() const { return isOpen() && !state_->table.isEmpty(); }
EditMode Recordset::editMode() const { return isOpen() ? state_->mode : EditMode::None; }

void Recordset::addNew() {
    RecordsetState& s = state();
    if (s.table.isEmpty()) throw DbError(ErrEngine, QStringLiteral("Il recordset è di sola lettura."));
    if (s.mode != EditMode::None) throw DbError(ErrEngine, QStringLiteral("Una modifica è già in corso."));
    // Fields start as Null but unmarked, so those never set are left out of the INSERT and the
    // database applies its own defaults.
    s.buffer.assign(s.fields.size(), Value::null());
    s.changed.assign(s.fields.size(), false);
    s.mode = EditMode::Adding;
}

void Recordset::edit() {
    RecordsetState& s = state();
    if (s.table.isEmpty()) throw DbError(ErrEngine, QStringLiteral("Il recordset è di sola lettura."));
    // Also returns while a row is being added, leaving that row's buffer alone.
    if (s.mode != EditMode::None) return;
    if (s.position < 0 || s.position >= int(s.rows.size())) noCurrentRecord();
    Connection& c = *s.connection;
    // Begun before the SELECT so that the lock it takes lasts until update or cancelUpdate. If the
    // caller already has a transaction open, that one holds the lock and the caller ends it.
    if (!c.inTransaction()) s.editTransaction.emplace(c.transaction());
    try {
        std::vector<Value> keyValues;
        for (const QString& k : s.keys) keyValues.push_back(s.rows[size_t(s.position)][size_t(fieldIndex(k))]);
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2%3")
                                .arg(c.dialect().identifier(s.table), whereKeys(c.dialect(), s.keys),
                                     c.dialect().forUpdate());
        std::vector<FieldInfo> fields = s.fields;
        std::vector<std::vector<Value>> rows;
        c.fetch(sql, keyValues, fields, rows);
        if (rows.empty())
            throw DbError(ErrRecordDeleted, QStringLiteral("Il record è stato eliminato da un altro utente."));
        // The snapshot row is replaced by what was just read, so the buffer starts from the
        // database's present values, including changes made by others since the query ran.
        s.rows[size_t(s.position)] = rows.front();
    } catch (...) {
        // The mode is not set yet, so a failed edit leaves the recordset out of editing. Only a
        // transaction begun here is dropped; one opened by the caller is left alone.
        s.editTransaction.reset();
        throw;
    }
    s.buffer = s.rows[size_t(s.position)];
    s.changed.assign(s.fields.size(), false);
    s.mode = EditMode::Editing;
}

void Recordset::setValue(const QString& name, const Value& value) {
    RecordsetState& s = state();
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: %1").arg(name));
    // Converted before edit() is called, so a refused value neither begins a transaction nor locks
    // the row.
    Value v = StorableValue(value, s.fields[size_t(i)]);
    if (s.mode == EditMode::None) edit();
    s.buffer[size_t(i)] = std::move(v);
    s.changed[size_t(i)] = true;
}

// If the statement throws, the mode, the buffer and the transaction stay as they were: the edit is
// still pending until cancelUpdate ends it or another update succeeds.
void Recordset::update() {
    RecordsetState& s = state();
    if (s.mode == EditMode::None) return;
    Connection& c = *s.connection;
    const Dialect& d = c.dialect();
    QStringList columns;
    std::vector<Value> params;
    // Columns and parameters are collected in the same pass, so the nth placeholder belongs to the
    // nth column.
    for (size_t i = 0; i < s.fields.size(); ++i)
        if (s.changed[i]) {
            columns << s.fields[i].name;
            params.push_back(s.buffer[i]);
        }
    std::vector<FieldInfo> fields = s.fields;
    std::vector<std::vector<Value>> rows;
    if (s.mode == EditMode::Adding) {
        QString sql;
        // With no field set there is no column list to write, so the row is made of defaults
        // alone.
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(d.identifier(s.table));
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                      .arg(d.identifier(s.table), d.identifiers(columns), marks.join(QStringLiteral(", ")));
        }
        c.fetch(sql, params, fields, rows);
        // The returned row carries what the database filled in, such as generated keys; the buffer
        // serves only if no row comes back. The new row goes last and becomes current, whatever
        // order the query asked for.
        s.rows.push_back(rows.empty() ? s.buffer : rows.front());
        s.position = int(s.rows.size()) - 1;
    } else if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& col : columns) sets << d.identifier(col) + QStringLiteral(" = ?");
        // Keys come from the stored row, not the buffer, so an edit that changes a key still finds
        // the old record. They follow the SET values: changing Name and Price by key Id gives the
        // parameters Name, Price, Id.
        for (const QString& k : s.keys) params.push_back(s.rows[size_t(s.position)][size_t(fieldIndex(k))]);
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                                .arg(d.identifier(s.table), sets.join(QStringLiteral(", ")), whereKeys(d, s.keys));
        c.fetch(sql, params, fields, rows);
        if (rows.empty())
            throw DbError(ErrRecordDeleted, QStringLiteral("Il record è stato eliminato da un altro utente."));
        s.rows[size_t(s.position)] = rows.front();
    }
    // Reached even when no field changed, so the transaction and its lock end in that case too.
    // Under a caller's transaction nothing is committed here.
    if (s.editTransaction) {
        s.editTransaction->commit();
        s.editTransaction.reset();
    }
    s.mode = EditMode::None;
    s.buffer.clear();
    s.changed.clear();
}

void Recordset::cancelUpdate() {
    RecordsetState& s = state();
    // The pending edit is cleared before the rollback, so the recordset has left editing even if
    // the rollback throws.
    s.mode = EditMode::None;
    s.buffer.clear();
    s.changed.clear();
    if (s.editTransaction) {
        std::optional<Transaction> t = std::move(s.editTransaction);
        // Moving from an optional leaves it holding a moved-from value, so it needs an explicit
        // reset, or the next update would try to commit it.
        s.editTransaction.reset();
        t->rollback();
    }
}

}  // namespace velmarp::db
