// Numbers and dates typed into the windows reach the database as what they
// mean, on the demonstration company: the client card's own price list
// (archivi\clienti), the amount of the collect dialog and the exchange rate of
// the document editor. A text that is no number or no date stops the save on
// its cell's field error with nothing written.

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "ProgramSession.h"
#include "core/LocalDateTime.h"
#include "db/TypedValue.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "register/frmServizi.h"
#include "windows/frmAnagCli.h"
#include "windows/frmServiziPag.h"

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

// Each entry typed into a cell of the own price list, confirmed, and the
// column read back; an entry refused shows its field error and leaves the
// stored row as it was.
TEST_P(TypedValues, TheClientsOwnPriceListStoresTheNumbersAndDatesTyped) {
    login();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("archivi\\clienti\\000002")));
    QApplication::processEvents();
    auto* card = childWindow<registries::frmAnagCli>(window_);
    ASSERT_TRUE(card);
    auto* grid = qobject_cast<DataGrid*>(card->control(QStringLiteral("grdlis")));
    ASSERT_TRUE(grid);
    // Every editable number and date column declares its type.
    for (const char* key : {"prezzo", "qta", "dt1", "dt2"}) {
        const GridColumn* c = grid->column(QString::fromLatin1(key));
        ASSERT_TRUE(c) << key;
        EXPECT_TRUE(IsGridNumberType(c->valueType) || c->valueType == GridType::Date) << key;
    }
    QAbstractItemModel* model = grid->model();
    // The row of the service CONS, added when the list has none.
    const auto serviceRow = [&] {
        for (int r = 0; r < grid->displayRowCount(); ++r)
            if (GridValue(*grid, r, QStringLiteral("codart")).toText() == QLatin1String("CONS")) return r;
        grid->insertDataRow(0);
        model->setData(model->index(0, grid->columnPosition(QStringLiteral("codart"))), QStringLiteral("CONS"),
                       Qt::EditRole);
        return 0;
    };
    const auto cell = [&](const char* key) {
        return model->index(serviceRow(), grid->columnPosition(QString::fromLatin1(key)));
    };

    const struct {
        const char* column;
        const char* typed;
        const char* stored;  // what the column holds after the save
        const char* refusal; // the field error shown, nothing saved; empty when saved
    } cases[] = {
        {"prezzo", "12", "12", ""},
        {"prezzo", "12,50", "12.5", ""},
        {"prezzo", "1.234,56", "1234.56", ""},
        {"prezzo", "-1", "-1", ""},
        {"prezzo", "", "Null", ""},
        {"prezzo", "abc", "Null", "n"},
        {"qta", "3", "3", ""},
        {"qta", "2,5", "2.5", ""},
        {"qta", "abc", "2.5", "n"},
        {"dt1", "0102", "2026-02-01", ""},
        {"dt1", "010226", "2026-02-01", ""},
        {"dt1", "15/03/2026", "2026-03-15", ""},
        {"dt1", "abc", "2026-03-15", "d"},
        {"dt2", "", "Null", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- \"" + c.typed + "\"");
        ASSERT_TRUE(model->setData(cell(c.column), QString::fromUtf8(c.typed), Qt::EditRole));
        const qsizetype before = prompter_.shown.size();
        const bool saved = card->Confirm();
        const QStringList shown = prompter_.since(before);
        if (*c.refusal) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(shown, QStringList{*c.refusal == 'n' ? kNotNumeric : kBadDate});
            // The cell is put right again for the next entry.
            model->setData(cell(c.column), QString(), Qt::EditRole);
        } else {
            EXPECT_TRUE(saved) << shown.join(QStringLiteral(" | ")).toStdString();
            // The saved card is cleared: the client is opened again.
            ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("archivi\\clienti\\000002")));
            QApplication::processEvents();
        }
        EXPECT_EQ(storedCell(c.column), QString::fromUtf8(c.stored));
    }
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
    DataGrid& g = f->accountGrid();
    int docRow = -1;
    for (int r = 0; r < g.displayRowCount(); ++r) {
        const int data = g.rowDataIndex(r);
        if (data >= 0 && f->account().lines[size_t(data)].row.tipoInfo == QLatin1String("DOC")) docRow = r;
    }
    ASSERT_GE(docRow, 0);
    g.setCurrentCell(docRow, 1);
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

}  // namespace
}  // namespace velmarp::test
