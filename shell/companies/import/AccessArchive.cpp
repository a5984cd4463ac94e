/*
 * Opens an Access file through mdbtools and hands out its rows as typed values. open() loads the
 * catalogue and sets the text formats once; later calls look a table up in that catalogue, load
 * its columns and free the definition when they finish. readRows binds a text buffer to each
 * column, fetches row after row and converts each text by its column type. The handle's error
 * capture is shared by these steps, so complaints gathered during reading can be asked for
 * afterwards.
 */
#include "companies/import/AccessArchive.h"

#include <mdbtools.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "companies/import/StandardErrorCapture.h"
#include "core/FixedDecimal.h"

namespace velmarp {

namespace {

// Bytes for one value written as text. readRows gives each column a buffer of this size, so a
// table of 40 columns takes about 10 MB while it is read.
constexpr size_t kBindSize = 256 * 1024;
// Must keep the same shape as the pattern that convert() parses, yyyy-MM-dd HH:mm:ss. If only one
// of the two changes, dates no longer parse and are flagged.
const char* const kDateFormat = "%Y-%m-%d %H:%M:%S";

// Frees the definition on every way out, also when an ImportError or a row callback throws.
struct TableDeleter {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableDeleter>;

// A value as the library wrote it, turned into our type; false when it
// cannot be trusted.
bool convert(int type, const QByteArray& text, Value& out, QString& reason) {
    // In the cases below, out is set only on success, while reason may be filled either way and
    // means something only when the result is false. The text "12x" in a whole-number column gives
    // false and leaves out untouched.
    const std::string raw = text.toStdString();
    switch (type) {
    // open() asks the library to write yes/no values as numbers, so "0" is no and other non-empty
    // text is yes.
    case MDB_BOOL:
        out = Value(text != "0" && !text.isEmpty());
        return true;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (ok) out = Value(v);
        reason = QStringLiteral("numero intero illeggibile");
        return ok;
    }
    // The amount is parsed straight from its text, with no double in between, so 0.10 picks up no
    // binary rounding here.
    case MDB_MONEY: {
        const auto m = Money::parse(raw);
        if (m) out = Value(*m);
        reason = QStringLiteral("importo illeggibile");
        return bool(m);
    }
    case MDB_NUMERIC: {
        const auto d = Decimal8::parse(raw);
        if (d) out = Value(*d);
        reason = QStringLiteral("numero decimale illeggibile");
        return bool(d);
    }
    case MDB_FLOAT:
    case MDB_DOUBLE: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok) out = Value(v);
        reason = QStringLiteral("numero illeggibile");
        return ok;
    }
    case MDB_DATETIME: {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid()) out = Value(dt);
        reason = QStringLiteral("data illeggibile");
        return dt.isValid();
    }
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
        out = Value(QString::fromUtf8(text));
        return true;
    default:
        reason = QStringLiteral("oggetto incorporato o allegato non importabile");
        return false;
    }
}

QString WithLibraryReport(const QString& message, const QStringList& complaints) {
    return message + ReaderMessagesText(complaints);
}

}  // namespace

// Owns the open file and closes it when destroyed. Table definitions refer back to this handle, so
// they must be freed first; the methods below keep them as locals for that reason.
struct AccessArchive::Handle {
    MdbHandle* mdb = nullptr;
    StandardErrorCapture errors;  // around every call into the library
    ~Handle() {
        if (mdb) mdb_close(mdb);
    }
    // Finds a user table by name, ignoring case. It throws instead of returning null, so callers
    // use the result without a test; system tables count as not found.
    MdbCatalogEntry* entry(const QString& table) const {
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e) &&
                QString::fromUtf8(e->object_name).compare(table, Qt::CaseInsensitive) == 0)
                return e;
        }
        throw ImportError(QStringLiteral("La tabella %1 non esiste nell'archivio.").arg(table));
    }
    TablePtr open(const QString& table) {
        MdbCatalogEntry* e = entry(table);
        // The smart pointer takes the definition before the columns are read, so a failure in that
        // second step still frees it. Callers index the column list, which is filled only by
        // mdb_read_columns.
        TablePtr t(errors([&] { return mdb_read_table(e); }));
        if (!t || !errors([&] { return mdb_read_columns(t.get()); }))
            throw ImportError(WithLibraryReport(
                QStringLiteral("Impossibile leggere la tabella %1 dell'archivio.").arg(table), errors.lines()));
        return t;
    }
};

std::unique_ptr<AccessArchive> AccessArchive::open(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw ImportError(QStringLiteral("L'archivio %1 non esiste o non è accessibile.").arg(path));
    auto handle = std::make_unique<Handle>();
    const bool read = handle->errors([&] {
        // The pointer is stored in the handle before the catalogue is read, so the file is closed
        // even when that next step fails.
        handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        return handle->mdb && mdb_read_catalog(handle->mdb, MDB_TABLE);
    });
    if (!read)
        throw ImportError(WithLibraryReport(QStringLiteral("Il file %1 non è un archivio Access leggibile.").arg(path),
                                            handle->errors.lines()));
    // A damaged page of the catalogue silently ends the list of tables.
    if (!handle->errors.lines().isEmpty())
        throw ImportError(WithLibraryReport(
            QStringLiteral("L'archivio %1 è danneggiato: l'elenco delle sue tabelle non si legge per intero.").arg(path),
            handle->errors.lines()));
    // Full and short dates get the same format, so a single pattern in convert() reads both. These
    // settings belong to the handle and must be made before rows are fetched.
    mdb_set_date_fmt(handle->mdb, kDateFormat);
    mdb_set_shortdate_fmt(handle->mdb, kDateFormat);
    mdb_set_boolean_fmt_numbers(handle->mdb);
    // Must not exceed the buffers that readRows allocates, because the library writes up to this
    // many bytes into them.
    mdb_set_bind_size(handle->mdb, kBindSize);
    return std::unique_ptr<AccessArchive>(new AccessArchive(std::move(handle)));
}

AccessArchive::AccessArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

// Defined here, where Handle is a complete type; the header only declares it and could not destroy
// it.
AccessArchive::~AccessArchive() = default;

QStringList AccessArchive::tableNames() {
    QStringList names;
    for (unsigned i = 0; i < handle_->mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle_->mdb->catalog, i));
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) names << QString::fromUtf8(e->object_name);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Names come in the order in which readRows fills its row, so position i here is position i there.
// ConvertArchive depends on that match.
QStringList AccessArchive::columnNames(const QString& table) {
    TablePtr t = handle_->open(table);
    QStringList names;
    for (unsigned i = 0; i < t->num_cols; ++i)
        names << QString::fromUtf8(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i))->name);
    return names;
}

void AccessArchive::readRows(const QString& table, const std::function<bool(const std::vector<Value>&)>& onRow,
                             const std::function<void(const FlaggedValue&)>& flag) {
    TablePtr t = handle_->open(table);
    const int count = int(t->num_cols);
    // The library keeps raw pointers to these buffers and lengths once they are bound, so neither
    // vector may be resized while rows are being read.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(kBindSize + 1));
    std::vector<int> lengths(count, 0);
    std::vector<int> types(count);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        types[i] = col->col_type;
        names << QString::fromUtf8(col->name);
        // Bound columns are numbered from 1, while the column array starts at 0.
        mdb_bind_column(t.get(), i + 1, buffers[i].data(), &lengths[i]);
    }
    handle_->errors([&] { mdb_rewind_table(t.get()); });
    std::vector<Value> row(count);
    int number = 0;
    while (handle_->errors([&] { return mdb_fetch_row(t.get()); })) {
        ++number;
        for (int i = 0; i < count; ++i) {
            row[i] = Value::null();
            // A length of zero leaves the value Null, so an empty text and a missing one look the
            // same to the caller.
            if (lengths[i] <= 0) continue;
            // A value that fills its buffer may have been cut, so from 262143 bytes up it is
            // flagged and stays Null instead of being passed on in part.
            if (size_t(lengths[i]) >= kBindSize - 1) {
                flag({QString::fromUtf8(t->name), names[i], number, QStringLiteral("testo troppo lungo, letto troncato")});
                continue;
            }
            QString reason;
            Value v;
            if (convert(types[i], QByteArray(buffers[i].data(), lengths[i]), v, reason))
                row[i] = v;
            else
                flag({QString::fromUtf8(t->name), names[i], number, reason});
        }
        // A false answer from the callback ends the reading early, without an error.
        if (!onRow(row)) break;
    }
}

// The count stored in the table's own definition, not the number of rows fetched. A reader that
// got fewer rows can thus tell that the table ended too soon.
std::optional<int> AccessArchive::storedRowCount(const QString& table) {
    return int(handle_->open(table)->num_rows);
}

QStringList AccessArchive::readerMessages() const { return handle_->errors.lines(); }

}  // namespace velmarp
