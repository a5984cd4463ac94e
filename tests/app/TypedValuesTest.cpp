// Numbers and dates typed into the windows reach the database as what they
// mean, on the demonstration company. Every editable number and date field
// of the windows that store a record is found from the window's field table
// after opening it by its menu key, given the same entries, saved, and its
// column read back; the dialogs that keep their values apart from their
// fields, the price-list and import grids, the amount of the collect dialog
// and the exchange rate of the document editor besides. A text that is no
// number or no date stops the save on its field error with nothing written.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <span>

#include "FeeNoteEntry.h"
#include "AccountNote.h"
#include "ProgramSession.h"
#include "core/LocalDateTime.h"
#include "db/Dialect.h"
#include "db/TypedValue.h"
#include "editor/DocFields.h"
#include "editor/DocGridColumns.h"
#include "editor/frmDoc.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldTableForm.h"
#include "forms/RecordForm.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "grid/GridHelpers.h"
#include "imports/frmImpEntratel.h"
#include "imports/frmServiziAuto.h"
#include "register/frmServizi.h"
#include "support/TestPaths.h"
#include "text/TypedEntry.h"
#include "tables/CodedCategories.h"
#include "tables/CodedItems.h"
#include "types/DocumentType.h"
#include "windows/frmAnagCli.h"
#include "windows/frmTabelle.h"
#include "windows/frmServiziPag.h"
#include "years/FiscalYears.h"

namespace velmarp::test {
namespace {

const QString kNotNumeric = QStringLiteral("E' richiesto un valore numerico.");
const QString kBadDate = QStringLiteral("La data definita non è corretta.");

template <typename Form>
Form* childWindow(frmMain& window) {
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
        if (auto* form = qobject_cast<Form*>(sub->widget())) return form;
    return nullptr;
}

class TypedValues : public ProgramSession {
protected:
    // The stored cell of client 000002's own list for the service CONS, as text ("<nessuna riga>" when none).
    QString storedCell(const char* column) {
        db::Recordset r = app().cnn->query(
            QStringLiteral("SELECT %1 FROM Listini WHERE CodLis = 'C.000002' AND CodArt = 'CONS'").arg(column));
        if (r.isEmpty()) return QStringLiteral("<nessuna riga>");
        const Value v = r.value(0);
        if (v.isNull()) return QStringLiteral("Null");
        if (v.kind() == Value::Kind::DateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        return QString::fromStdString(v.toDecimal().toString());
    }
};

// A stored value as the tables below write it: "Null", a date "yyyy-MM-dd",
// a number with its digits ("1234.56"), any other text quoted.
QString StoredText(const Value& v) {
    if (v.isNull() || v.kind() == Value::Kind::Empty) return QStringLiteral("Null");
    if (v.kind() == Value::Kind::DateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (const auto n = ReadNumberEntry(v)) return QString::fromStdString(n->toString());
    return QLatin1Char('\'') + v.toText() + QLatin1Char('\'');
}

// A window that stores a record, opened by its menu key; a record window
// reads its row back by its table and key, the company windows by `readSql`
// ("%1" the column). `tick` names a check box that opens fields to typing.
struct TypedWindow {
    const char* menuKey;
    const char* readSql;
    const char* tick;
};

const TypedWindow kTypedWindows[] = {
    {"archivi\\clienti\\000002", "", "chk(4)"},  // a natural person: the date of birth
    {"archivi\\anag_x\\000001", "", ""},
    {"zaru\\anagservizi\\CPA", "", ""},  // the contribution: its percentage besides the prices
    {"archivi\\azienda", "SELECT %1 FROM Ditta WHERE DtCodice_Ditta = 'DEMO'", ""},
    {"contab\\parametri", "SELECT %1 FROM Ditta WHERE DtCodice_Ditta = 'DEMO'", ""},
};

QWidget* FieldOf(QWidget* window, const QString& key) {
    QWidget* found = nullptr;
    forms::FindControl(window, key, found);
    return found;
}

// Whether the window keeps a control out of sight whatever page is shown:
// it, or a box around it other than a page of a stack, was hidden.
bool KeptHidden(QWidget* control, QWidget* window) {
    for (QWidget* w = control; w && w != window; w = w->parentWidget()) {
        const bool page = qobject_cast<QStackedWidget*>(w->parentWidget()) != nullptr;
        if (!page && w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
    }
    return false;
}

enum class Outcome {
    Stored,   // saved, the column holds `stored`; a number field may refuse it when left or at the
              // record's check, by a range rule of its own (its own words, not the number error),
              // nothing written
    Blank,    // saved as Null (or 0 in a column that takes no Null), or refused by the checks before the
              // save (a required field, a rule of the record), nothing written
    Refused,  // the field's error shown when it is left, nothing written
};

struct TypedEntry {
    const char* typed;
    Outcome outcome;
    const char* stored;
    const char* whole;  // stored by a grid column of whole numbers; a field shown as one (format "0"
                        // or "#") refuses an entry whose `whole` differs from `stored`
};

const TypedEntry kNumberEntries[] = {
    {"2", Outcome::Stored, "2", "2"},
    {"12", Outcome::Stored, "12", "12"},
    {"12,50", Outcome::Stored, "12.5", "13"},
    {"12.5", Outcome::Stored, "12.5", "13"},  // a lone point before one or two digits is the decimal point
    {"12.50", Outcome::Stored, "12.5", "13"},
    {"1.250", Outcome::Stored, "1250", "1250"},  // points between groups of three are thousands points
    {"1.500.000", Outcome::Stored, "1500000", "1500000"},
    {"1.234,56", Outcome::Stored, "1234.56", "1235"},
    {"1.250,5", Outcome::Stored, "1250.5", "1251"},
    {"-1", Outcome::Stored, "-1", "-1"},
    {"", Outcome::Blank, "", ""},
    {"abc", Outcome::Refused, "", ""},
    {"1.25.0", Outcome::Refused, "", ""},
    {"1,2,3", Outcome::Refused, "", ""},
};

const TypedEntry kDateEntries[] = {
    {"0102", Outcome::Stored, "2026-02-01", ""},
    {"010226", Outcome::Stored, "2026-02-01", ""},
    {"15/03/2026", Outcome::Stored, "2026-03-15", ""},
    {"", Outcome::Blank, "", ""},
    {"abc", Outcome::Refused, "", ""},
};

class TypedWindowFields : public TypedValues {
protected:
    // The data window the key opened, with its field table.
    struct Opened {
        QWidget* widget = nullptr;
        forms::DataForm* form = nullptr;
        const forms::FieldTable* fields = nullptr;
        forms::RecordForm* record = nullptr;
    };
    Opened open(const TypedWindow& w) {
        EXPECT_TRUE(dispatcher().RunCommand(QString::fromLatin1(w.menuKey))) << w.menuKey;
        QApplication::processEvents();
        Opened o;
        QMdiSubWindow* active = window_.mdiArea()->activeSubWindow();
        if (!active) return o;
        o.widget = active->widget();
        if ((o.record = qobject_cast<forms::RecordForm*>(o.widget))) {
            o.fields = &o.record->setup().fields;
        } else {
            auto* table = qobject_cast<forms::FieldTableForm*>(o.widget);
            if (!table) table = o.widget->findChild<forms::FieldTableForm*>();
            if (!table) return o;
            o.widget = table;
            o.fields = &table->fields();
        }
        o.form = forms::AsDataForm(o.widget);
        if (*w.tick)
            if (auto* box = qobject_cast<QCheckBox*>(FieldOf(o.widget, QString::fromLatin1(w.tick)))) box->setChecked(true);
        return o;
    }
    // Closes every window; the editor asks whether to leave its document as stored: yes.
    void closeAll() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList()) {
            prompter_.answers = {PromptAnswer::Yes};
            sub->close();
        }
        prompter_.answers.clear();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString stored(const Opened& o, const TypedWindow& w, const QString& column) {
        const db::Dialect& sql = app().cnn->dialect();
        QString select;
        if (o.record) {
            const forms::RecordFormSetup& s = o.record->setup();
            select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                         .arg(sql.identifier(column), s.table, s.keyColumn,
                              sql.textLiteral(forms::DisplayText(forms::ControlValue(o.record->keyControl()))));
            if (!s.rowFilter.isEmpty()) select += QStringLiteral(" AND ") + s.rowFilter;
        } else {
            select = QString::fromLatin1(w.readSql).arg(sql.identifier(column));
        }
        const db::Recordset r = app().cnn->query(select);
        return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(0));
    }

    // The bound number and date fields of the table a user can type into
    // (inside `within` only, when given); copied, since the window goes.
    // A window that keeps its values apart from its fields gives them all (`bound` false).
    static forms::FieldTable typedFields(QWidget* window, const forms::FieldTable& fields, QWidget* within = nullptr,
                                         bool bound = true) {
        forms::FieldTable typed;
        for (const forms::FieldSpec& f : fields) {
            const bool number = f.check == forms::CheckNumeric || f.check == forms::CheckNumber;
            if ((!number && f.check != forms::CheckDate) || (bound && f.column.isEmpty())) continue;
            auto* box = qobject_cast<QLineEdit*>(FieldOf(window, f.key));
            if (!box || !box->isEnabled() || box->isReadOnly()) continue;
            if (KeptHidden(box, window)) continue;
            if (within && !within->isAncestorOf(box)) continue;
            typed.push_back(f);
        }
        return typed;
    }

    // One entry typed into the field of an opened window, the field left, the
    // record checked and saved, and its column read back through `read`;
    // `storedEntries` counts the entries stored.
    void typeEntry(const forms::FieldSpec& f, const TypedEntry& e, const Opened& o, const std::function<QString()>& read,
                   int& storedEntries) {
        const bool date = f.check == forms::CheckDate;
        // A field shown as a whole number refuses a number with decimals with the number message.
        const bool whole = f.format == QLatin1String("0") || f.format == QLatin1String("#");
        const Outcome outcome = whole && e.outcome == Outcome::Stored && std::strcmp(e.stored, e.whole) != 0
                                    ? Outcome::Refused
                                    : e.outcome;
        ASSERT_TRUE(o.form);
        QWidget* box = FieldOf(o.widget, f.key);
        ASSERT_TRUE(box);
        const QString before = read();
        const qsizetype shownBefore = prompter_.shown.size();
        forms::SetControlText(box, QString::fromUtf8(e.typed));
        // Where it stopped: at the field, at the record's check, at the save, or saved.
        const bool left = o.form->Validate(0, box);
        const bool checked = left && o.form->DataOK();
        const bool saved = checked && o.form->SaveData();
        const QStringList shown = prompter_.since(shownBefore);
        const std::string after = read().toStdString();
        const std::string said = shown.join(QStringLiteral(" | ")).toStdString();
        switch (outcome) {
        case Outcome::Stored:
            if (saved) {
                ++storedEntries;
                EXPECT_EQ(after, whole ? e.whole : e.stored);
            } else {
                EXPECT_FALSE(date) << said;
                EXPECT_FALSE(checked) << "refused by the save, not by the checks: " << said;
                ASSERT_FALSE(shown.isEmpty()) << "refused without a word";
                EXPECT_NE(shown.front(), kNotNumeric);
                EXPECT_EQ(after, before.toStdString());
            }
            break;
        case Outcome::Blank:
            if (saved) {
                EXPECT_TRUE(after == "Null" || after == "0") << after;
            } else {
                EXPECT_FALSE(checked) << "refused by the save, not by the checks: " << said;
                ASSERT_FALSE(shown.isEmpty()) << "refused without a word";
                if (f.required) {
                    // The message names the field by its caption.
                    EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Il valore richiesto è obbligatorio: \"")))
                        << shown.front().toStdString();
                }
                EXPECT_EQ(after, before.toStdString());
            }
            break;
        case Outcome::Refused:
            EXPECT_FALSE(left) << said;
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.front(), date ? kBadDate : kNotNumeric);
            EXPECT_EQ(after, before.toStdString());
            break;
        }
    }

    static std::span<const TypedEntry> entriesOf(const forms::FieldSpec& f) {
        return f.check == forms::CheckDate ? std::span<const TypedEntry>(kDateEntries)
                                           : std::span<const TypedEntry>(kNumberEntries);
    }

    // Each entry of its kind typed into the field of a window `open` gives afresh.
    void typeEveryEntry(const forms::FieldSpec& f, const std::function<Opened()>& open,
                        const std::function<QString()>& read) {
        int storedEntries = 0;
        for (const TypedEntry& e : entriesOf(f)) {
            SCOPED_TRACE(f.key.toStdString() + " (" + f.column.toStdString() + ") <- \"" + e.typed + "\"");
            typeEntry(f, e, open(), read, storedEntries);
            closeAll();
        }
        EXPECT_GT(storedEntries, 0) << f.key.toStdString() << ": no number typed was stored";
    }

    // Runs the key of a modal dialog and acts on the dialog while it is shown;
    // a dialog the action leaves open is closed as "&Esci" does.
    void withDialog(const QString& key, const std::function<void(forms::FieldTableForm&)>& act) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<forms::FieldTableForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog) << "no dialog";
            seen = true;
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        EXPECT_TRUE(dispatcher().RunCommand(key));
        EXPECT_TRUE(seen) << key.toStdString();
    }
};

// Every bound number and date field a user can type into, each entry typed,
// the field left, the record saved and the column read back.
TEST_P(TypedWindowFields, EveryNumberAndDateFieldStoresWhatWasTyped) {
    login();
    window_.show();
    for (const TypedWindow& w : kTypedWindows) {
        SCOPED_TRACE(w.menuKey);
        const Opened first = open(w);
        ASSERT_TRUE(first.form && first.fields);
        const forms::FieldTable typed = typedFields(first.widget, *first.fields);
        EXPECT_FALSE(typed.empty()) << "no number or date field found";
        Opened shown;
        closeAll();
        for (const forms::FieldSpec& f : typed)
            typeEveryEntry(
                f,
                [&] {
                    shown = open(w);
                    return shown;
                },
                [&] { return stored(shown, w, f.column); });
    }
}

// The coded tables: every category's number and date fields, on its first
// item (the fields a tick or an option opens too).
TEST_P(TypedWindowFields, EveryNumberAndDateFieldOfTheCodedTablesStoresWhatWasTyped) {
    login();
    window_.show();
    const TypedWindow tables{"tabelle\\generali", "", ""};
    // The box or option that opens more fields of a category.
    const std::map<QString, const char*> opening{{"CP", "opt(7)"}, {"DA", "chk(24)"}};
    const auto openItem = [&](int row, const QString& code, const char* tick) {
        Opened o = open(tables);
        auto* editor = qobject_cast<registries::frmTabelle*>(o.widget);
        if (!editor) return Opened{};
        editor->selectCategory(row);
        editor->setText(QStringLiteral("txt(0)"), code);
        editor->ShowData();
        if (tick)
            if (auto* box = qobject_cast<QAbstractButton*>(FieldOf(editor, QString::fromLatin1(tick)))) box->click();
        return o;
    };
    const Opened first = open(tables);
    auto* window = qobject_cast<registries::frmTabelle*>(first.widget);
    ASSERT_TRUE(window);
    const int categories = window->sideList()->count();
    std::set<QString> uncovered;
    for (const forms::FieldSpec& f : typedFields(first.widget, *first.fields)) uncovered.insert(f.key);
    closeAll();
    for (int row = 0; row < categories; ++row) {
        auto* editor = qobject_cast<registries::frmTabelle*>(open(tables).widget);
        ASSERT_TRUE(editor);
        editor->selectCategory(row);
        const registries::CodedCategory category = editor->category();
        SCOPED_TRACE(category.code.toStdString());
        const QStringList codes = registries::CodedItemCodes(*app().cnn, category);
        closeAll();
        if (codes.isEmpty()) continue;
        const QString code = codes.front();
        std::set<QString> done;
        std::vector<const char*> ticks{nullptr};
        if (const auto it = opening.find(category.code); it != opening.end()) ticks.push_back(it->second);
        for (const char* tick : ticks) {
            const Opened item = openItem(row, code, tick);
            ASSERT_TRUE(item.widget);
            auto* page = static_cast<registries::frmTabelle*>(item.widget)->pages().page(row + 1);
            const forms::FieldTable typed = typedFields(item.widget, *item.fields, page);
            closeAll();
            for (const forms::FieldSpec& f : typed) {
                if (!done.insert(f.key).second) continue;
                uncovered.erase(f.key);
                typeEveryEntry(
                    f, [&] { return openItem(row, code, tick); },
                    [&] {
                        const db::Recordset r = registries::OpenCodedItem(*app().cnn, category, code);
                        return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(f.column));
                    });
            }
        }
    }
    EXPECT_TRUE(uncovered.empty()) << "fields of no category with an item: " << uncovered.size();
}

// The header fields and the row cells of the document editor, on a fee note
// written in it and opened again by its key (its number as stored, since the
// number is typed too).
TEST_P(TypedWindowFields, EveryNumberAndDateFieldAndCellOfTheEditorStoresWhatWasTyped) {
    login();
    window_.show();
    // A fee note: its header, its "Documento" page and, its type showing it, the transport page.
    const char* const type = "nota";
    const char* const expected[] = {"txt(3)", "txt(27)", "txt(28)", "txt(21)", "txt(18)", "txt(19)", "txt(33)"};
    if (app().cnn->execute(QStringLiteral("UPDATE TipiDocExt SET flg1 = ? WHERE Codice = 'NOTA' AND Tipo = 'DOC' "
                                          "AND CodSub = '1'"),
                           {Value(true)}) == 0)
        app().cnn->execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str1a, flg1, Flags) "
                                          "VALUES ('NOTA', 'DOC', '1', '0', ?, 0)"),
                           {Value(true)});
    {
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\") + QLatin1String(type)));
        QApplication::processEvents();
        auto* doc = childWindow<documents::frmDoc>(window_);
        ASSERT_TRUE(doc);
        FillFeeNote(*doc);
        const qsizetype before = prompter_.shown.size();
        doc->button(0)->click();
        QApplication::processEvents();
        ASSERT_TRUE(doc->isNewDocument()) << prompter_.since(before).join(QStringLiteral(" | ")).toStdString();
        closeAll();
    }
    const long long id = app().cnn->query(QStringLiteral("SELECT MAX(ID) FROM MovMagTestata")).value(0).toInt();
    const auto column = [&](const QString& name) {
        const db::Recordset r = app().cnn->query(
            QStringLiteral("SELECT %1 FROM MovMagTestata WHERE ID = ?").arg(app().cnn->dialect().identifier(name)),
            {Value(id)});
        return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(0));
    };
    const auto open = [&] {
        closeAll();
        const QString key = QStringLiteral("documenti\\%1\\%2\\\\%3")
                                .arg(QLatin1String(type))
                                .arg(app().context().AnnoEsercizio)
                                .arg(column(QStringLiteral("NumDoc")));
        Opened o;
        if (!dispatcher().RunCommand(key)) return o;
        QApplication::processEvents();
        auto* doc = childWindow<documents::frmDoc>(window_);
        if (!doc || doc->isNewDocument()) return o;
        o.widget = doc;
        o.form = doc;
        o.fields = &documents::DocFieldTable();
        return o;
    };
    const Opened first = open();
    ASSERT_TRUE(first.form);
    // The fields of every page, each page shown in turn. The number is left out: a number typed
    // there opens that document (renumbering is an action of its own).
    forms::FieldTable typed;
    auto* editor = static_cast<documents::frmDoc*>(first.widget);
    for (int page = 0; page < editor->tabs()->count(); ++page) {
        emit editor->tabs()->tabBarClicked(page);
        QApplication::processEvents();
        for (const forms::FieldSpec& f : typedFields(first.widget, *first.fields))
            if (f.key != QLatin1String("txt(4)") &&
                std::none_of(typed.begin(), typed.end(), [&](const forms::FieldSpec& t) { return t.key == f.key; }))
                typed.push_back(f);
    }
    closeAll();
    QStringList keys;
    for (const forms::FieldSpec& f : typed) keys << f.key;
    for (const char* key : expected)
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key << " not found among " << keys.join(' ').toStdString();
    for (const forms::FieldSpec& f : typed) typeEveryEntry(f, open, [&] { return column(f.column); });

    // The note's row: every shown number column a user can type into, found from the grid's
    // column types, each entry typed into the cell and the cell left, the note confirmed and the
    // row's column read back. A cell refused keeps the row as it was.
    const db::Recordset header =
        app().cnn->query(QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE ID = ?"), {Value(id)});
    const documents::DocumentContext context{*app().cnn, QString(), QString()};
    const std::vector<documents::DocGridColumn> declared =
        documents::DocGridColumns(documents::RecuperoParametriTipoDocumento(context, QStringLiteral("NOTA")), false);
    QStringList columns;
    {
        const Opened o = open();
        ASSERT_TRUE(o.form);
        const FlexGrid* g = static_cast<documents::frmDoc*>(o.widget)->grid();
        for (int col = g->FixedCols(); col < g->Cols(); ++col) {
            const auto kind = documents::CellType(g->ColDataType(col));
            const bool number = kind == documents::CellType::SmallInteger || kind == documents::CellType::Integer ||
                                kind == documents::CellType::Single || kind == documents::CellType::Double;
            if (number && g->colVisible(col) && !g->ColLocked(col)) columns << g->colname(col);
        }
        closeAll();
    }
    EXPECT_TRUE(columns.contains(QStringLiteral("Qta")) && columns.contains(QStringLiteral("prezzo")))
        << columns.join(' ').toStdString();
    for (const QString& key : columns) {
        const auto named = std::find_if(declared.begin(), declared.end(),
                                        [&](const documents::DocGridColumn& d) { return d.key == key; });
        ASSERT_TRUE(named != declared.end() && !named->rowColumn.isEmpty()) << key.toStdString() << " is stored nowhere";
        const bool whole = named->type == documents::CellType::Integer || named->type == documents::CellType::SmallInteger;
        const auto read = [&] {
            const db::Recordset r = app().cnn->query(
                QStringLiteral("SELECT %1 FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? AND Articolo = 'CONS'")
                    .arg(app().cnn->dialect().identifier(named->rowColumn)),
                {header.value(0), header.value(1)});
            return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(0));
        };
        for (const TypedEntry& e : kNumberEntries) {
            SCOPED_TRACE(key.toStdString() + " (" + named->rowColumn.toStdString() + ") <- \"" + e.typed + "\"");
            const Opened o = open();
            ASSERT_TRUE(o.form);
            auto* doc = static_cast<documents::frmDoc*>(o.widget);
            FlexGrid* g = doc->grid();
            const std::string before = read().toStdString();
            const qsizetype shownBefore = prompter_.shown.size();
            const int col = g->ColByName(key);
            g->MoveTo(1, col);
            g->SetValue(1, col, QString::fromUtf8(e.typed));
            g->MoveTo(1, g->ColByName(QStringLiteral("descrizione")));
            const QStringList atCell = prompter_.since(shownBefore);
            doc->button(0)->click();
            QApplication::processEvents();
            const std::string said = prompter_.since(shownBefore).join(QStringLiteral(" | ")).toStdString();
            const std::string after = read().toStdString();
            switch (e.outcome) {
            case Outcome::Stored:
                if (atCell.isEmpty()) {
                    EXPECT_EQ(after, whole ? e.whole : e.stored) << said;
                } else {
                    EXPECT_NE(atCell.front(), kNotNumeric);
                    EXPECT_EQ(after, before) << said;
                }
                break;
            case Outcome::Blank:
                if (atCell.isEmpty()) {
                    EXPECT_TRUE(after == "Null" || after == "0") << after << ": " << said;
                } else {
                    EXPECT_EQ(after, before) << said;
                }
                break;
            case Outcome::Refused:
                ASSERT_FALSE(atCell.isEmpty()) << "taken at the cell: " << said;
                EXPECT_EQ(atCell.front(), kNotNumeric);
                EXPECT_EQ(after, before) << said;
                break;
            }
            closeAll();
        }
    }
}

// The services register: a service not yet billed opened by its key, its
// recurrence chosen so that its end date opens to typing too.
TEST_P(TypedWindowFields, EveryNumberAndDateFieldOfTheServicesRegisterStoresWhatWasTyped) {
    loginToProfessionalDemo();
    window_.show();
    db::Connection& c = *app().cnn;
    const long long id = c.query(QStringLiteral("SELECT MIN(ID) FROM Servizi WHERE Stato = 0 AND TipoZaru IN (0, 1)"))
                             .value(0)
                             .toInt();
    ASSERT_GT(id, 0);
    const auto open = [&] {
        Opened o;
        if (!dispatcher().RunCommand(QStringLiteral("zaru\\servizibyid\\%1").arg(id))) return o;
        QApplication::processEvents();
        auto* f = childWindow<services::frmServizi>(window_);
        if (!f) return o;
        // The key puts the service's row current; a double click brings it into the editor.
        emit f->servicesGrid().doubleClicked(f->servicesGrid().currentIndex());
        if (f->text(QStringLiteral("txtID")) != QString::number(id)) return o;
        auto* recurrence = qobject_cast<QComboBox*>(f->control(QStringLiteral("cbo(1)")));
        recurrence->setCurrentIndex(1);
        emit recurrence->activated(1);
        o.widget = f;
        o.form = f;
        o.fields = &f->fields();
        return o;
    };
    const Opened first = open();
    ASSERT_TRUE(first.form) << "the service is not in the editor";
    const forms::FieldTable typed = typedFields(first.widget, *first.fields);
    // Its grids list services and documents: no number or date is typed into them.
    auto* shown = static_cast<services::frmServizi*>(first.widget);
    for (DataGrid* grid : {&shown->servicesGrid(), &shown->accountGrid()})
        for (int col = 0; col < grid->columnCount(); ++col) {
            const GridColumn& column = grid->columnAt(col);
            const bool typedColumn = IsGridNumberType(column.valueType) || column.valueType == GridType::Date;
            EXPECT_FALSE(typedColumn && !column.readOnly) << grid->objectName().toStdString() << " " << column.key.toStdString();
        }
    closeAll();
    QStringList keys;
    for (const forms::FieldSpec& f : typed) keys << f.key;
    EXPECT_EQ(keys, (QStringList{"txt(1)", "txt(5)", "txt(6)", "txt(8)"}));
    for (const forms::FieldSpec& f : typed)
        typeEveryEntry(f, open, [&] {
            const db::Recordset r = c.query(
                QStringLiteral("SELECT %1 FROM Servizi WHERE ID = ?").arg(c.dialect().identifier(f.column)), {Value(id)});
            return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(0));
        });
}

// The dialogs that keep their values apart from their fields: the
// instalment of the due dates and the counter of the bank-receipt lists, each
// opened by its key; every number and date field found in the dialog's field
// table is named with the column it stores into.
TEST_P(TypedWindowFields, EveryNumberAndDateFieldOfTheInstalmentAndCounterDialogsStoresWhatWasTyped) {
    loginToProfessionalDemo();
    window_.show();
    db::Connection& c = *app().cnn;
    // An instalment neither settled nor suspended.
    const long long instalment =
        c.query(QStringLiteral("SELECT MIN(IDRec) FROM ScadRighe WHERE (flg1 = ? OR flg1 IS NULL) "
                               "AND (flg3 = ? OR flg3 IS NULL) AND Importo > 0"),
                {Value(false), Value(false)})
            .value(0)
            .toInt();
    ASSERT_GT(instalment, 0);
    const int year = app().context().Esercizio;
    struct Dialog {
        QString key;
        QString readSql;  // "%2" the column
        std::vector<std::pair<const char*, const char*>> columns;  // field, column
    };
    const Dialog dialogs[] = {
        {QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(instalment),
         QStringLiteral("SELECT %2 FROM ScadRighe WHERE IDRec = %1").arg(instalment),
         {{"txt(0)", "DataScad"}, {"txt(6)", "Cambio"}, {"txt(7)", "DataPag"}, {"txt(8)", "Pagato"},
          {"txt(13)", "DistEsercizio"}, {"txt(14)", "DistNumero"}}},
        {QStringLiteral("contab\\numregriba"),
         QStringLiteral("SELECT %2 FROM Contatori WHERE CTEsercizio = %1 AND CTQuale = 'RIBA'").arg(year),
         {{"txt(1)", "CTUltimoNumero"}}},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.key.toStdString());
        forms::FieldTable typed;
        withDialog(d.key, [&](forms::FieldTableForm& dialog) {
            typed = typedFields(&dialog, dialog.fields(), nullptr, false);
        });
        EXPECT_FALSE(typed.empty()) << "no number or date field found";
        for (forms::FieldSpec f : typed) {
            const auto column = std::find_if(d.columns.begin(), d.columns.end(),
                                             [&](const auto& named) { return f.key == QLatin1String(named.first); });
            ASSERT_NE(column, d.columns.end()) << f.key.toStdString() << ": where it is stored is not named";
            f.column = QString::fromLatin1(column->second);
            const auto read = [&] {
                const db::Recordset r = c.query(d.readSql.arg(c.dialect().identifier(f.column)));
                return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(0));
            };
            int storedEntries = 0;
            for (const TypedEntry& e : entriesOf(f)) {
                SCOPED_TRACE(f.key.toStdString() + " (" + f.column.toStdString() + ") <- \"" + e.typed + "\"");
                withDialog(d.key, [&](forms::FieldTableForm& dialog) {
                    typeEntry(f, e, Opened{&dialog, forms::AsDataForm(&dialog), &dialog.fields(), nullptr}, read,
                              storedEntries);
                });
            }
            EXPECT_GT(storedEntries, 0) << f.key.toStdString() << ": no number typed was stored";
        }
    }
}

// The first and last day of a new year typed into "Apertura nuovo esercizio",
// the year opened on "Conferma" and its row read back; the year opened is
// taken away again after each entry. The days typed are those the year may
// take: a day after the proposed first one, a last day within its calendar year.
TEST_P(TypedWindowFields, TheDaysOfANewYearAreStoredAsTyped) {
    login();
    window_.show();
    db::Connection& c = *app().cnn;
    const int current = app().context().Esercizio;
    const NewYearProposal proposal = ProposeNewYear(c);
    ASSERT_TRUE(proposal.proposed);
    const auto takeBack = [&] {
        for (const char* sql : {"DELETE FROM TbEsercizi WHERE escznum = ?", "DELETE FROM COMPOSIVA WHERE SIANNO = ?",
                                "DELETE FROM ProtContatIVA WHERE poanno = ?", "DELETE FROM Contatori WHERE CTEsercizio = ?"})
            c.execute(QString::fromLatin1(sql), {Value(proposal.number)});
        app().CambiaEsercizio(current);
    };
    const struct {
        const char* key;
        const char* column;
        QDate day;
    } fields[] = {{"Text7", "esczdatini", proposal.first.addDays(1)},
                  {"Text8", "esczdatfin", QDate(proposal.last.year(), 6, 30)}};
    const TypedWindow newYear{"tools\\nuovo_esercizio", "", ""};
    for (const auto& field : fields) {
        // The day typed short and written out; the texts outlive the entries that point at them.
        const QByteArray shortDay = field.day.toString(QStringLiteral("ddMMyy")).toLatin1();
        const QByteArray longDay = field.day.toString(QStringLiteral("d/M/yyyy")).toLatin1();
        const QByteArray storedDay = field.day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        const TypedEntry entries[] = {
            {shortDay.constData(), Outcome::Stored, storedDay.constData(), ""},
            {longDay.constData(), Outcome::Stored, storedDay.constData(), ""},
            {"", Outcome::Blank, "", ""},
            {"abc", Outcome::Refused, "", ""},
        };
        const Opened shown = open(newYear);
        ASSERT_TRUE(shown.form && shown.fields);
        const forms::FieldTable typed = typedFields(shown.widget, *shown.fields, nullptr, false);
        closeAll();
        const auto spec = std::find_if(typed.begin(), typed.end(),
                                       [&](const forms::FieldSpec& f) { return f.key == QLatin1String(field.key); });
        ASSERT_NE(spec, typed.end()) << field.key << " is no date field";
        const auto read = [&] {
            const db::Recordset r = c.query(QStringLiteral("SELECT %1 FROM TbEsercizi WHERE escznum = ?")
                                                .arg(QLatin1String(field.column)),
                                            {Value(proposal.number)});
            return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(0));
        };
        int storedEntries = 0;
        for (const TypedEntry& e : entries) {
            SCOPED_TRACE(std::string(field.key) + " <- \"" + e.typed + "\"");
            typeEntry(*spec, e, open(newYear), read, storedEntries);
            closeAll();
            takeBack();
        }
        EXPECT_EQ(storedEntries, 2);
    }
}

// The price-list grids of the client card and of the service card write the
// same row of Listini (the client's own list, the service CONS): every
// editable number and date column, found from the grid's column types, is
// given each entry, the card confirmed, and the column read back.
struct TypedGrid {
    const char* menuKey;
    const char* rowKeyColumn;  // the grid column that picks the row
    const char* rowKey;
    const char* wholeColumns;  // columns of whole numbers (months), a typed fraction rounded
};

const TypedGrid kTypedGrids[] = {
    {"archivi\\clienti\\000002", "codart", "CONS", ""},
    {"zaru\\anagservizi\\CONS", "codanag", "000002", "ricorrenza"},
};

TEST_P(TypedWindowFields, EveryNumberAndDateColumnOfThePriceListsStoresWhatWasTyped) {
    login();
    window_.show();
    // A client with a list of its own (the service card lists it), and its row
    // for CONS put back before each entry, so that no entry empties it.
    app().cnn->execute(QStringLiteral("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'"), {Value(true)});
    const auto putRowBack = [this] {
        db::Connection& c = *app().cnn;
        c.execute(QStringLiteral("DELETE FROM Listini WHERE CodLis = 'C.000002' AND CodArt = 'CONS'"));
        c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza) VALUES ('C.000002', 'CONS', ?, ?, 0)"),
                  {Value(Decimal8::fromInt(80)), Value(Decimal8::fromInt(1))});
    };
    for (const TypedGrid& g : kTypedGrids) {
        SCOPED_TRACE(g.menuKey);
        // The card, its grid and the row of the list.
        const auto open = [&]() -> std::pair<forms::RecordForm*, QModelIndex> {
            closeAll();
            putRowBack();
            if (!dispatcher().RunCommand(QString::fromLatin1(g.menuKey))) return {};
            QApplication::processEvents();
            QMdiSubWindow* active = window_.mdiArea()->activeSubWindow();
            auto* card = active ? qobject_cast<forms::RecordForm*>(active->widget()) : nullptr;
            auto* grid = card ? qobject_cast<DataGrid*>(card->control(QStringLiteral("grdlis"))) : nullptr;
            if (!grid) return {};
            const QString keyColumn = QString::fromLatin1(g.rowKeyColumn);
            for (int r = 0; r < grid->displayRowCount(); ++r)
                if (GridValue(*grid, r, keyColumn).toText() == QLatin1String(g.rowKey))
                    return {card, grid->model()->index(r, 0)};
            return {};
        };
        QStringList columns;
        {
            const auto [card, row] = open();
            ASSERT_TRUE(card && row.isValid());
            const auto* grid = qobject_cast<DataGrid*>(card->control(QStringLiteral("grdlis")));
            for (int c = 0; c < grid->columnCount(); ++c) {
                const GridColumn& column = grid->columnAt(c);
                const bool typed = IsGridNumberType(column.valueType) || column.valueType == GridType::Date;
                if (typed && !column.readOnly && !column.hidden) columns << column.key;
            }
        }
        // Every editable number and date column declares its type.
        for (const char* key : {"prezzo", "qta", "dt1", "dt2"}) EXPECT_TRUE(columns.contains(QLatin1String(key))) << key;
        for (const QString& column : columns) {
            const bool date = qobject_cast<DataGrid*>(open().first->control(QStringLiteral("grdlis")))
                                  ->column(column)->valueType == GridType::Date;
            const bool whole = QString::fromLatin1(g.wholeColumns).split(QLatin1Char(' ')).contains(column);
            const std::span<const TypedEntry> entries =
                date ? std::span<const TypedEntry>(kDateEntries) : std::span<const TypedEntry>(kNumberEntries);
            for (const TypedEntry& e : entries) {
                SCOPED_TRACE(column.toStdString() + " <- \"" + e.typed + "\"");
                const auto [card, row] = open();
                ASSERT_TRUE(card && row.isValid());
                auto* grid = qobject_cast<DataGrid*>(card->control(QStringLiteral("grdlis")));
                const QString before = storedCell(column.toLatin1().constData());
                ASSERT_TRUE(grid->model()->setData(grid->model()->index(row.row(), grid->columnPosition(column)),
                                                   QString::fromUtf8(e.typed), Qt::EditRole));
                const qsizetype shownBefore = prompter_.shown.size();
                const bool saved = card->Confirm();
                const QStringList shown = prompter_.since(shownBefore);
                const QString after = storedCell(column.toLatin1().constData());
                switch (e.outcome) {
                case Outcome::Stored:
                    EXPECT_TRUE(saved) << shown.join(QStringLiteral(" | ")).toStdString();
                    EXPECT_EQ(after.toStdString(), whole ? e.whole : e.stored);
                    break;
                case Outcome::Blank:
                    EXPECT_TRUE(saved) << shown.join(QStringLiteral(" | ")).toStdString();
                    EXPECT_TRUE(after == QLatin1String("Null") || after == QLatin1String("0")) << after.toStdString();
                    break;
                case Outcome::Refused:
                    EXPECT_FALSE(saved);
                    EXPECT_EQ(shown, QStringList{date ? kBadDate : kNotNumeric});
                    EXPECT_EQ(after, before);
                    break;
                }
            }
        }
        closeAll();
    }
}

// The import grids: the periodic services' quantity and price and the
// channel import's price, found from the grids' column types, typed into the
// cell of the one client's row, the row registered and its service read back.
// A number refused at the cell leaves the value proposed, and that is what
// the registration stores.
TEST_P(TypedWindowFields, EveryNumberColumnOfTheImportGridsStoresWhatWasTyped) {
    login();
    window_.show();
    db::Connection& c = *app().cnn;
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) "
                             "VALUES ('IMP1', 0, 'ROSSI SRL', '01234567890', '')"));
    c.execute(QStringLiteral("DELETE FROM Tabelle WHERE Cat = 'ENTR'"));
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, str1) VALUES ('ENTR', 'SPESOMETRO', 'CONS')"));
    c.execute(QStringLiteral("DELETE FROM Listini WHERE Ricorrenza > 0"));
    c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1) "
                             "VALUES ('C.IMP1', 'CONS', ?, ?, 1, ?)"),
              {Value(Decimal8::fromInt(60)), Value(Decimal8::fromInt(1)), Value(QDate(2026, 1, 1))});
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(FixturesDir() + QStringLiteral("/channel/good/spesometro.NSP"),
                            folder.filePath(QStringLiteral("spesometro.NSP"))));
    const auto click = [](QWidget* form, const char* caption) {
        if (auto* b = form->findChild<QPushButton*>(QString::fromUtf8(caption))) b->click();
        QApplication::processEvents();
    };
    // A window's grid with the row of IMP1 shown and alone ticked, and that row.
    struct Shown {
        QWidget* form = nullptr;
        DataGrid* grid = nullptr;
        int row = -1;
    };
    struct ImportGrid {
        const char* menuKey;
        std::function<Shown()> show;
        std::vector<std::pair<const char*, const char*>> columns;  // grid column, column of Servizi
    };
    const ImportGrid grids[] = {
        {"zaru\\serviziauto",
         [&] {
             auto* form = childWindow<services::frmServiziAuto>(window_);
             if (!form) return Shown{};
             click(form, "Visualizza i servizi da generare");
             return Shown{form, form->grid, form->grid->dataRowCount() == 1 ? 0 : -1};
         },
         {{"qta", "Qta"}, {"prezzo", "Prz"}}},
        {"zaru\\importentratel",
         [&] {
             auto* form = childWindow<services::frmImpEntratel>(window_);
             if (!form) return Shown{};
             form->folderField->setText(folder.path());
             form->dateField->setText(QStringLiteral("31/03/2026"));
             click(form, "&Verifica");
             Shown s{form, form->grid, -1};
             const int client = form->grid->column(QStringLiteral("codcli"))->dbIndex;
             const int tick = form->grid->column(QStringLiteral("selected"))->dbIndex;
             for (int r = 0; r < form->grid->dataRowCount(); ++r) {
                 const bool ours = form->grid->arrayValue(r, client).toText() == QLatin1String("IMP1");
                 form->grid->setArrayValue(r, tick, Value(ours));
                 if (ours) s.row = r;
             }
             return s;
         },
         {{"prz", "Prz"}}},
    };
    const auto open = [&](const ImportGrid& g) {
        closeAll();
        c.execute(QStringLiteral("DELETE FROM Servizi WHERE Codice = 'IMP1'"));
        if (!dispatcher().RunCommand(QString::fromLatin1(g.menuKey))) return Shown{};
        QApplication::processEvents();
        return g.show();
    };
    for (const ImportGrid& g : grids) {
        SCOPED_TRACE(g.menuKey);
        QStringList columns;
        {
            const Shown s = open(g);
            ASSERT_TRUE(s.grid && s.row >= 0) << "no row of the client";
            for (int col = 0; col < s.grid->columnCount(); ++col) {
                const GridColumn& column = s.grid->columnAt(col);
                const bool typed = IsGridNumberType(column.valueType) || column.valueType == GridType::Date;
                if (typed && !column.readOnly && !column.hidden) columns << column.key;
            }
        }
        EXPECT_EQ(columns.size(), qsizetype(g.columns.size()));
        for (const QString& key : columns) {
            const auto named = std::find_if(g.columns.begin(), g.columns.end(),
                                            [&](const auto& n) { return key == QLatin1String(n.first); });
            ASSERT_NE(named, g.columns.end()) << key.toStdString() << ": where it is stored is not named";
            const QString stored = QString::fromLatin1(named->second);
            const auto read = [&] {
                const db::Recordset r = c.query(
                    QStringLiteral("SELECT %1 FROM Servizi WHERE Codice = 'IMP1'").arg(c.dialect().identifier(stored)));
                return r.isEmpty() ? QStringLiteral("<nessuna riga>") : StoredText(r.value(0));
            };
            for (const TypedEntry& e : kNumberEntries) {
                SCOPED_TRACE(key.toStdString() + " <- \"" + e.typed + "\"");
                const Shown s = open(g);
                ASSERT_TRUE(s.grid && s.row >= 0);
                const int col = s.grid->columnPosition(key);
                const QString proposed = StoredText(s.grid->arrayValue(s.row, s.grid->column(key)->dbIndex));
                const qsizetype before = prompter_.shown.size();
                ASSERT_TRUE(s.grid->model()->setData(s.grid->model()->index(s.row, col), QString::fromUtf8(e.typed),
                                                     Qt::EditRole));
                const QStringList refused = prompter_.since(before);
                prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
                click(s.form, "&Conferma");
                prompter_.answers.clear();
                const std::string after = read().toStdString();
                switch (e.outcome) {
                case Outcome::Stored:
                    if (refused.isEmpty()) {
                        EXPECT_EQ(after, e.stored);
                    } else {
                        EXPECT_NE(refused.front(), kNotNumeric);
                        EXPECT_EQ(after, proposed.toStdString());
                    }
                    break;
                case Outcome::Blank:
                    EXPECT_TRUE(refused.isEmpty()) << refused.join(QStringLiteral(" | ")).toStdString();
                    EXPECT_TRUE(after == "Null" || after == "0") << after;
                    break;
                case Outcome::Refused:
                    EXPECT_EQ(refused, QStringList{kNotNumeric});
                    EXPECT_EQ(after, proposed.toStdString());
                    break;
                }
            }
        }
    }
    closeAll();
}

// Every grid a user types into: a column open to typing that shows a number
// or a date declares its value type, so that what is typed is stored as the
// number or date it means.
TEST_P(TypedWindowFields, EveryEditableColumnShowingANumberOrADateDeclaresItsType) {
    login();
    window_.show();
    const char* const keys[] = {"archivi\\clienti\\000002", "zaru\\anagservizi\\CONS", "zaru\\serviziauto",
                                "zaru\\importentratel",      "zaru\\utilita",          "zaru\\servizi\\0\\000002",
                                "contab\\scadview",           "vendite\\docauto",       "vendite\\docmgr",
                                "zaru\\docpdf",               "zaru\\docmgr",           "zaru\\updlistini"};
    const auto showsNumberOrDate = [](const QString& format) {
        const QString f = format.trimmed().toLower();
        return f.startsWith(QLatin1Char('#')) || f.startsWith(QLatin1Char('0')) || f.contains(QLatin1String("dd")) ||
               f.contains(QLatin1String("number")) || f.contains(QLatin1String("date"));
    };
    int grids = 0;
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(dispatcher().RunCommand(QString::fromLatin1(key)));
        QApplication::processEvents();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            for (DataGrid* grid : sub->widget()->findChildren<DataGrid*>()) {
                ++grids;
                for (int col = 0; col < grid->columnCount(); ++col) {
                    const GridColumn& c = grid->columnAt(col);
                    if (c.readOnly || c.hidden || !showsNumberOrDate(c.format)) continue;
                    EXPECT_TRUE(IsGridNumberType(c.valueType) || c.valueType == GridType::Date)
                        << grid->objectName().toStdString() << " " << c.key.toStdString() << " \""
                        << c.format.toStdString() << "\"";
                }
            }
        closeAll();
    }
    EXPECT_GE(grids, int(std::size(keys)));
}

// A cell only opened and left keeps the value it holds, typed as it was.
TEST(TypedGridCells, ACellOpenedAndLeftKeepsItsValue) {
    DataGrid grid;
    AddGridColumn(grid, "prezzo", "Prezzo", 1000, AlignRight, "#,0.00", false, true, false, 0, GridType::Double);
    AddGridColumn(grid, "dt1", "Dal", 1000, AlignLeft, "dd/mm/yyyy", false, true, false, 0, GridType::Date);
    AddGridColumn(grid, "note", "Note", 1000);
    grid.setDataArray(ValueGrid(3, 1));
    grid.setArrayValue(0, 0, Value(*Decimal8::parse("12.5")));
    grid.setArrayValue(0, 1, Value(LocalDateTime(QDate(2026, 2, 1))));
    QAbstractItemModel* model = grid.model();
    for (int col = 0; col < 2; ++col) {
        const QString shown = model->data(model->index(0, col), Qt::EditRole).toString();
        EXPECT_EQ(shown, col == 0 ? QStringLiteral("12,5") : QStringLiteral("01/02/2026"));
        ASSERT_TRUE(model->setData(model->index(0, col), shown, Qt::EditRole));
    }
    EXPECT_EQ(grid.arrayValue(0, 0).kind(), Value::Kind::Decimal);
    EXPECT_EQ(grid.arrayValue(0, 0).toDecimal(), *Decimal8::parse("12.5"));
    EXPECT_EQ(grid.arrayValue(0, 1).toDateTime(), LocalDateTime(QDate(2026, 2, 1)));
    // A text column keeps the text as typed.
    ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("12,50"), Qt::EditRole));
    EXPECT_EQ(grid.arrayValue(0, 2).kind(), Value::Kind::Text);
}

// "Importo incassato" typed with a decimal point is collected as that amount,
// not a hundred times more.
TEST_P(TypedValues, TheCollectDialogReadsAnAmountWithADecimalPoint) {
    loginToProfessionalDemo();
    const auto paid = [this] {
        return db::MoneyOf(app().cnn->query(QStringLiteral("SELECT SUM(Pagato) FROM ScadRighe")).value(0));
    };
    const Money before = paid();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("zaru\\servizi\\1\\000002")));
    QCoreApplication::processEvents();
    auto* f = childWindow<services::frmServizi>(window_);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(MakeNoteCurrent(*f));
    bool confirmed = false;
    QTimer::singleShot(0, [&confirmed] {
        auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(false);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkcont"))->setChecked(false);
        dialog->setText(QStringLiteral("txt(1)"), QStringLiteral("12.50"));
        confirmed = dialog->Confirm();
        EXPECT_EQ(dialog->choices().amount, *Money::parse("12.5"));
    });
    f->RunGridPopupKey(1, QStringLiteral("incasso"));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(paid() - before, *Money::parse("12.5"));
}

// The exchange rate of a document: 0 or below is refused at the field with its own message.
TEST_P(TypedValues, TheEditorRefusesAnExchangeRateOfZeroOrBelow) {
    login();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    auto* doc = childWindow<documents::frmDoc>(window_);
    ASSERT_NE(doc, nullptr);
    QWidget* rate = doc->control(QStringLiteral("txt(28)"));
    for (const char* typed : {"0", "-1", "0,00"}) {
        forms::SetControlText(rate, QString::fromLatin1(typed));
        const qsizetype before = prompter_.shown.size();
        EXPECT_FALSE(doc->Validate(0, rate)) << typed;
        EXPECT_EQ(prompter_.since(before), QStringList{QStringLiteral("Il cambio deve essere un numero maggiore di zero")})
            << typed;
    }
    forms::SetControlText(rate, QStringLiteral("1,5"));
    EXPECT_TRUE(doc->Validate(0, rate));
}

VELMARP_ON_BOTH_ENGINES(TypedValues);
VELMARP_ON_BOTH_ENGINES(TypedWindowFields);

}  // namespace
}  // namespace velmarp::test
