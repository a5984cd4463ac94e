#pragma once
// A recordset: the whole result of a query held in memory (a static
// snapshot), with a current row, navigation and search done in memory.
//
// A recordset opened for editing on one table (Connection::openForEdit) also
// adds and changes rows under the system's pessimistic lock: Edit re-reads the
// current row under the write transaction (on PostgreSQL with SELECT ... FOR
// UPDATE), Update writes only the changed columns by key, and a recordset that
// began the transaction for the edit commits it on Update and rolls it back on
// CancelUpdate.
//
// Copies share one recordset, as references to one object do.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/FieldInfo.h"

namespace velmarp::db {

class Connection;
struct RecordsetState;

enum class EditMode { None = 0, Editing = 1, Adding = 2 };

class Recordset {
public:
    Recordset();  // a closed recordset
    ~Recordset();
    Recordset(const Recordset&);
    Recordset& operator=(const Recordset&);
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    bool isOpen() const;
    // Cancels a pending edit and closes; a closed recordset stays closed.
    void close();

    // --- fields ---
    int fieldCount() const;
    const FieldInfo& field(int index) const;
    int fieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // --- rows and navigation ---
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool bof() const;   // before the first row (or empty)
    bool eof() const;   // after the last row (or empty)
    int position() const;  // 0-based current row, -1 at BOF, recordCount() at EOF
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int row);
    // Runs the statement again; the current row becomes the first.
    void requery();
    // Makes current the first row from the top where every named field equals
    // its value (text without regard to case, numbers and dates by value);
    // false and EOF when none matches.
    bool find(const QStringList& fieldNames, const std::vector<Value>& values);
    bool find(const QString& fieldName, const Value& value) { return find(QStringList{fieldName}, {value}); }

    // --- values of the current row (the pending values while editing) ---
    // Throw DbError 3265 for an unknown field, 3021 when there is no current row.
    Value value(int index) const;
    Value value(const QString& name) const;
    Money money(const QString& name) const;
    Decimal8 decimal(const QString& name) const;
    int64_t integer(const QString& name) const;
    bool boolean(const QString& name) const;
    QDateTime dateTime(const QString& name) const;
    QString text(const QString& name) const;

    // --- editing (recordsets opened for editing) ---
    bool isEditable() const;
    EditMode editMode() const;
    void addNew();
    void edit();
    // Enters editing when no edit is pending. The value is converted to the
    // field's type (DbError 3421 when it does not fit); a text longer than the
    // column allows is refused with DbError 3163.
    void setValue(const QString& name, const Value& value);
    void update();
    void cancelUpdate();

private:
    friend class Connection;
    explicit Recordset(std::shared_ptr<RecordsetState> state);
    RecordsetState& state() const;
    std::shared_ptr<RecordsetState> state_;
};

}  // namespace velmarp::db
