/*
 * Checks an editable grid through the key and mouse events a user would cause, and the conversion
 * of cell text into typed values. The fixture shows a small grid with one locked and one numeric
 * column, places the user on its first data cell and records the validation and cell change
 * signals. Keys go to the widget that edits the current cell: the text editor, the list, or the
 * inner table for tick boxes. Leaving a cell first writes its text, then asks ValidateCell and
 * then RowColChange, and either signal can keep the user where they are. Rows count from 0 with
 * the heading as row 0, while the inner table's model starts at the first data row.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/AppError.h"
#include "grid/FlexCellValue.h"
#include "grid/FlexGrid.h"

// GoogleTest looks for PrintTo in the namespace of the printed type, and QString lives in the
// global one, so this must stay outside velmarp. Without it a failed comparison would not print
// the text in readable form.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velmarp {
namespace {

// sendEvent delivers the key before it returns and does not take ownership, so the event can live
// on the stack and the result can be checked on the next line. No release is sent.
void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
}

// Letter keys have the code of the capital letter in Qt, so the key is taken from the upper case
// while the text keeps the case as typed. The editor is asked for again for each character.
void Type(FlexGrid& grid, const QString& text) {
    for (QChar ch : text) Press(grid.editor(), Qt::Key(ch.toUpper().unicode()), Qt::NoModifier, QString(ch));
}

// Heading row and two data rows; columns codice, descr (locked), importo.
struct FlexGridFixture : ::testing::Test {
    FlexGrid grid;
    std::vector<std::pair<int, int>> validated;
    std::vector<std::array<int, 4>> changes;
    QString refuse;  // ValidateCell cancels while the cell holds this text

    void SetUp() override {
        grid.resize(600, 300);
        grid.setCols(3);
        grid.setRows(3);
        const char* keys[] = {"codice", "descr", "importo"};
        for (int c = 0; c < 3; ++c) {
            grid.setColname(c, keys[c]);
            grid.setColCaption(c, QString(keys[c]).toUpper());
        }
        // The amount column gets type 6, the one FlexCellValue turns into Money. It decides what
        // counts as an empty line: "0,00" is empty here but not in a text column.
        grid.setColDataType(2, 6);
        grid.setColLocked(1, true);
        // ValidateCell is overloaded, so the signature must be spelled out. The handler reads the
        // cell, not the editor, which works because the typed text has already been written when
        // the signal comes.
        QObject::connect(&grid, qOverload<int, int, bool&>(&FlexGrid::ValidateCell), [this](int r, int c, bool& cancel) {
            validated.push_back({r, c});
            cancel = !refuse.isEmpty() && grid.TextMatrix(r, c) == refuse;
        });
        QObject::connect(&grid, &FlexGrid::RowColChange, [this](int orow, int ocol, int nrow, int ncol, bool&) {
            changes.push_back({orow, ocol, nrow, ncol});
        });
        grid.show();
        // The starting move raises signals of its own, so both records are emptied after it and
        // each test sees just what it caused.
        grid.MoveTo(1, 0);
        validated.clear();
        changes.clear();
    }
    std::pair<int, int> at() const { return {grid.Row(), grid.Col()}; }
};

TEST_F(FlexGridFixture, EnterWalksTheEditableCellsAndStopsOnTheLastUnlessRowsMayBeAdded) {
    Type(grid, "A1");
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("A1"));
    EXPECT_EQ(at(), std::make_pair(1, 2)) << "the locked column is skipped";
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(at(), std::make_pair(2, 0));
    // The first Enter goes from (2,0) to (2,2); the second finds no editable cell after it and
    // stays.
    Press(grid.editor(), Qt::Key_Return);
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(at(), std::make_pair(2, 2));
    validated.clear();
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(at(), std::make_pair(2, 2));
    EXPECT_EQ(grid.Rows(), 3);
    // The last cell is validated even though Enter has nowhere to go, so a wrong value there does
    // not slip through.
    EXPECT_EQ(validated, (std::vector<std::pair<int, int>>{{2, 2}}));

    int inserted = -1;
    QObject::connect(&grid, &FlexGrid::AfterRowInsert, [&](int i) { inserted = i; });
    // With adding allowed, the same Enter appends row 3 and moves to its first cell, although the
    // row being left is empty.
    grid.setAllowAddNew(true);
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(at(), std::make_pair(3, 0));
}

TEST_F(FlexGridFixture, CancelledValidationKeepsTheUserOnTheCellWithoutRowColChange) {
    refuse = QStringLiteral("X");
    Type(grid, "X");
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(at(), std::make_pair(1, 0));
    Press(grid.editor(), Qt::Key_Down);
    EXPECT_EQ(at(), std::make_pair(1, 0));
    // Validation comes before the cell change, so the host hears nothing of a move that was
    // refused, whether by Enter or by an arrow. The refused text stays in the cell and in the
    // editor to be corrected.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("X"));
    EXPECT_EQ(grid.editor()->text(), QStringLiteral("X"));

    // Selecting first makes the Y replace the X instead of joining it.
    grid.editor()->selectAll();
    Type(grid, "Y");
    Press(grid.editor(), Qt::Key_Down);
    EXPECT_EQ(at(), std::make_pair(2, 0));
    EXPECT_EQ(changes, (std::vector<std::array<int, 4>>{{1, 0, 2, 0}}));
}

TEST_F(FlexGridFixture, HostCanRefuseTheNewCell) {
    // This handler runs beside the fixture's, which leaves the cancel flag alone. It refuses row 2
    // and nothing else, so the move to the right within row 1 still succeeds.
    QObject::connect(&grid, &FlexGrid::RowColChange, [](int, int, int nrow, int, bool& cancel) { cancel = nrow == 2; });
    Press(grid.editor(), Qt::Key_Down);
    EXPECT_EQ(at(), std::make_pair(1, 0));
    Press(grid.editor(), Qt::Key_Right);
    EXPECT_EQ(at(), std::make_pair(1, 2));
}

TEST_F(FlexGridFixture, ArrowsHomeEndAndEditMode) {
    grid.setTextMatrix(1, 0, QStringLiteral("abc"));
    // The text was set from the program while the cell was already being edited; Refresh brings it
    // into the editor.
    grid.Refresh();
    Press(grid.editor(), Qt::Key_F2);
    EXPECT_TRUE(grid.inEditMode());
    Press(grid.editor(), Qt::Key_Left);
    EXPECT_EQ(at(), std::make_pair(1, 0)) << "in edit mode arrows move the caret";
    // F2 left the caret behind the last of the three letters, so one step left gives position 2.
    EXPECT_EQ(grid.editor()->cursorPosition(), 2);
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_FALSE(grid.inEditMode());
    EXPECT_EQ(at(), std::make_pair(1, 2));
    // Unlike Right and Enter, which pass from column 0 to 2, Left stops on the locked column.
    Press(grid.editor(), Qt::Key_Left);
    EXPECT_EQ(at(), std::make_pair(1, 1)) << "Left goes to the previous column, locked or not";
    Press(grid.editor(), Qt::Key_Up);
    EXPECT_EQ(at(), std::make_pair(1, 1)) << "never into the heading row";
    Press(grid.editor(), Qt::Key_Home);
    EXPECT_EQ(at(), std::make_pair(1, 0));
    Press(grid.editor(), Qt::Key_End);
    EXPECT_EQ(at(), std::make_pair(1, 2));
    Press(grid.editor(), Qt::Key_Down);
    Press(grid.editor(), Qt::Key_Down);
    EXPECT_EQ(at(), std::make_pair(2, 2)) << "never past the last row";
}

TEST_F(FlexGridFixture, KeysOnALockedColumnNeverReachTheHost) {
    int downs = 0, presses = 0;
    QObject::connect(&grid, &FlexGrid::KeyDown, [&](int&, int) { ++downs; });
    QObject::connect(&grid, &FlexGrid::KeyPress, [&](int&) { ++presses; });
    grid.MoveTo(1, 1);
    Type(grid, "zz");
    Press(grid.editor(), Qt::Key_Return);
    // The sum is zero just when neither signal came, as both counters can only grow. Typing and
    // Enter on the locked column leave the host and the cell untouched.
    EXPECT_EQ(downs + presses, 0);
    EXPECT_EQ(grid.TextMatrix(1, 1), QString());
    grid.MoveTo(1, 0);
    Type(grid, "q");
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(presses, 1);
    // The key is passed by reference, so setting it to 0 swallows it. The handler is added after
    // the counts are checked, since it would otherwise have stopped the "q" as well.
    QObject::connect(&grid, &FlexGrid::KeyPress, [&](int& ascii) { ascii = 0; });
    Type(grid, "r");
    EXPECT_EQ(grid.editor()->text(), QStringLiteral("q")) << "a key the host swallows is not typed";
}

TEST_F(FlexGridFixture, ListColumnShowsTheListOnTheMatchingItem) {
    grid.setColStyle(2, FlexGrid::DropDownList);
    grid.setColListItem(2, {QStringLiteral("C: contanti"), QStringLiteral("B: bonifico")});
    // The stored text differs in case from the item "B: bonifico", and the list must still open on
    // it, at index 1.
    grid.setTextMatrix(1, 2, QStringLiteral("b: BONIFICO"));
    grid.MoveTo(1, 2);
    EXPECT_TRUE(grid.list()->isVisible());
    EXPECT_FALSE(grid.editor()->isVisible());
    EXPECT_EQ(grid.list()->currentIndex(), 1);
    grid.list()->setCurrentIndex(0);
    // The chosen item reaches the cell when Enter leaves it. The key goes to the list because the
    // text editor is hidden on such a column.
    Press(grid.list(), Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("C: contanti"));
    EXPECT_EQ(at(), std::make_pair(2, 0));
}

TEST_F(FlexGridFixture, AltInsertAndAltDeleteFollowTheirSwitches) {
    int deleted = -1;
    QObject::connect(&grid, &FlexGrid::AfterRowDelete, [&](int i) { deleted = i; });
    Press(grid.editor(), Qt::Key_Insert, Qt::AltModifier);
    EXPECT_EQ(grid.Rows(), 3) << "rows are added only when allowed";
    grid.setAllowAddNew(true);
    Press(grid.editor(), Qt::Key_Insert, Qt::AltModifier);
    EXPECT_EQ(grid.Rows(), 4);
    // Deleting is tried while switched off, with a row to spare, so the unchanged count of 4 shows
    // that the switch was obeyed.
    grid.setAllowDelete(false);
    Press(grid.editor(), Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(grid.Rows(), 4);
    grid.setAllowDelete(true);
    Press(grid.editor(), Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(grid.Rows(), 3);
    // The signal carries the index of the removed row. The starting value of -1 would remain if it
    // had not been raised.
    EXPECT_EQ(deleted, 1);
}

TEST_F(FlexGridFixture, TickBoxCellsReadAsOneOrZeroAndToggleBySpaceOrClickUnlessLocked) {
    grid.setColStyle(0, FlexGrid::CheckBox);
    struct Written {
        const char* text;
        const char* read;
    };
    // Different spellings of yes and no are brought to 1 and 0 on reading. An unticked box counts
    // as empty, so a row holding nothing else is an empty line, while a tick makes it a filled
    // one.
    const Written written[] = {{"1", "1"}, {"-1", "1"}, {"True", "1"}, {"0", "0"}, {"", "0"}, {"No", "0"}};
    for (const Written& k : written) {
        grid.setTextMatrix(2, 0, k.text);
        EXPECT_EQ(grid.TextMatrix(2, 0), QString(k.read)) << k.text;
        EXPECT_EQ(grid.LineIsEmpty(2), QString(k.read) == "0") << k.text;
    }
    grid.setTextMatrix(1, 0, "0");
    grid.MoveTo(1, 0);
    EXPECT_FALSE(grid.editor()->isVisible());
    EXPECT_FALSE(grid.list()->isVisible());
    const auto click = [&](int row, int col) {
        // The model has no heading row, hence row - 1. The rectangle is in the coordinates of the
        // viewport, which is therefore also where the events are sent.
        const QPoint at = grid.innerGrid()->visualRect(grid.innerGrid()->model()->index(row - 1, col)).center();
        // A click needs both halves. The release reports no button held any more, as a real mouse
        // would.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent mouse(type, at, grid.innerGrid()->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid.innerGrid()->viewport(), &mouse);
        }
    };
    // Space and a click toggle; on a locked column neither does.
    struct Toggle {
        bool locked;
        bool bySpace;
        const char* after;
    };
    // The rows build on each other from the 0 set above: space gives 1, space 0, a click 1, two
    // tries on the locked column leave 1, and the last click gives 0. Changing their order changes
    // the expected values.
    const Toggle toggles[] = {{false, true, "1"}, {false, true, "0"}, {false, false, "1"},
                              {true, true, "1"},  {true, false, "1"}, {false, false, "0"}};
    for (const Toggle& k : toggles) {
        grid.setColLocked(0, k.locked);
        if (k.bySpace) Press(grid.innerGrid(), Qt::Key_Space, Qt::NoModifier, " ");
        else click(1, 0);
        EXPECT_EQ(grid.TextMatrix(1, 0), QString(k.after)) << k.locked << k.bySpace;
    }
    // A click on another row's box moves there and toggles that one only; a
    // refused cell keeps the user, and the box, where they were.
    grid.setTextMatrix(2, 0, "0");
    click(2, 0);
    EXPECT_EQ(at(), std::make_pair(2, 0));
    EXPECT_EQ(grid.TextMatrix(1, 0), QString("0"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QString("1"));
    // The box being left, (2,0), reads as 1 and is now refused. The click on row 1 must then
    // neither move the user nor toggle the box under the mouse.
    refuse = "1";
    click(1, 0);
    EXPECT_EQ(at(), std::make_pair(2, 0));
    EXPECT_EQ(grid.TextMatrix(1, 0), QString("0"));
    // Without this the Enter that follows would be refused as well.
    refuse.clear();
    // Enter leaves the box for the next editable cell.
    Press(grid.innerGrid(), Qt::Key_Return);
    EXPECT_EQ(at(), std::make_pair(2, 2));
    EXPECT_EQ(grid.TextMatrix(2, 0), QString("1"));
}

TEST_F(FlexGridFixture, ColumnsByNameAndEmptyLines) {
    // Names are matched without regard to case, and an unknown name gives -1 rather than an error.
    EXPECT_EQ(grid.ColByName(QStringLiteral("IMPORTO")), 2);
    EXPECT_EQ(grid.ColByName(QStringLiteral("nessuna")), -1);
    grid.setFixedCols(1);
    EXPECT_EQ(grid.ColByName(QStringLiteral("codice")), -1) << "fixed columns are never found";
    grid.setFixedCols(0);

    // In a numeric column it is the value that counts, not the characters: 0,00 is as good as
    // empty, 0,01 is not.
    grid.setTextMatrix(2, 2, QStringLiteral("0,00"));
    EXPECT_TRUE(grid.LineIsEmpty(2));
    grid.setTextMatrix(2, 2, QStringLiteral("0,01"));
    EXPECT_FALSE(grid.LineIsEmpty(2));
    // The amount is emptied so that the text column alone decides the next answer.
    grid.setTextMatrix(2, 2, QString());
    grid.setTextMatrix(2, 1, QStringLiteral("0"));
    EXPECT_FALSE(grid.LineIsEmpty(2)) << "a zero in a text column is text";
}

// A number typed into a column with a format shows in it once the cell is
// left; a refused text, and a column without a format, stay as typed.
TEST_F(FlexGridFixture, ANumberTypedIsShownInItsColumnsFormatOnceTheCellIsLeft) {
    // The three parts are for positive numbers, negative numbers and zero. At least two decimals
    // are shown, so 1234,5 becomes 1.234,50, with a point for thousands and a comma for decimals.
    grid.setColFormat(2, QStringLiteral("#,0.00####;-#,0.00####;0"));
    grid.MoveTo(1, 2);
    Type(grid, "1234,5");
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(at(), std::make_pair(2, 0));

    Type(grid, "12,5");
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("12,5")) << "no format, as typed";
    refuse = QStringLiteral("abc");
    // The user is on (2,2) by now, in the column with the format. The refused text is not a number
    // and has to stay exactly as typed, so that the user can see and correct it.
    Type(grid, "abc");
    Press(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("abc"));
    EXPECT_EQ(at(), std::make_pair(2, 2));
}

TEST(FlexGridShown, AnEditorPlacedWhileHiddenIsOverItsCellOnceShown) {
    struct Case {
        int row, col;
        bool listColumn;
    };
    // The last cell of the table, a list cell near the end, and the first cell, which needs no
    // scrolling. Each gets a grid of its own, because the point is what happens before a grid is
    // first shown.
    for (const Case k : {Case{7, 5, false}, Case{6, 4, true}, Case{1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << k.row << "," << k.col);
        FlexGrid grid;
        grid.setCols(6);
        grid.setRows(8);
        if (k.listColumn) {
            grid.setColStyle(k.col, FlexGrid::DropDownList);
            grid.setColListItem(k.col, {"A", "B"});
        }
        grid.resize(900, 400);
        grid.MoveTo(k.row, k.col);  // the table, not laid out yet, scrolls to reach the cell
        grid.show();
        // Lets the pending layout and scrolling finish; the cell's final place is not known before
        // that.
        QApplication::processEvents();
        const QRect cell = grid.innerGrid()->visualRect(grid.innerGrid()->model()->index(k.row - 1, k.col));
        const QWidget* shown = k.listColumn ? static_cast<QWidget*>(grid.list()) : grid.editor();
        EXPECT_TRUE(shown->isVisible());
        // The centre is compared instead of the whole rectangle, so borders and small differences
        // in size do not matter.
        EXPECT_TRUE(cell.contains(shown->geometry().center())) << shown->geometry().x() << " " << cell.x();
    }
}

TEST(FlexCellValues, ByDataType) {
    struct Case {
        QString text;
        int type;
        Value expected;
    };
    // The expected values show what each type number yields: 11 a boolean, 7 a date, 3 and 20
    // whole numbers, 5 a floating point number, 6 Money and 8 trimmed text. An empty text is Null
    // for a date but false or zero for the boolean, whole number and Money types tried here. A
    // point before three digits separates thousands, so 1.250 is 1250, while 12.50 has two digits
    // after it and is read as 12.5.
    const std::vector<Case> cases{
        {"No", 11, Value(false)},          {"x", 11, Value(true)},
        {" FALSE ", 11, Value(false)},     {"", 11, Value(false)},
        {"", 7, Value::null()},            {"31/12/2023", 7, Value(QDate(2023, 12, 31))},
        {"", 3, Value(0)},
        {"42", 20, Value(42)},             {"1.234,56", 6, Value(*Money::parse("1234.56"))},
        {"", 6, Value(Money())},           {"2,5", 5, Value(2.5)},
        {"  testo ", 8, Value(QStringLiteral("testo"))},
        // Thousands points as typed numbers read them, in every numeric type.
        {"1.250", 3, Value(1250)},         {"1.500.000", 20, Value(1500000)},
        {"1.250", 5, Value(1250.0)},       {"1.250", 6, Value(*Money::parse("1250"))},
        {"12.50", 6, Value(*Money::parse("12.5"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlexCellValue(c.text, c.type), c.expected) << c.text.toStdString() << " type " << c.type;
    // Text that does not fit its type raises AppError instead of turning into a zero or a Null:
    // letters, points that form no groups of three, and a month 13.
    EXPECT_THROW(FlexCellValue(QStringLiteral("abc"), 6), AppError);
    EXPECT_THROW(FlexCellValue(QStringLiteral("1.25.0"), 6), AppError);
    EXPECT_THROW(FlexCellValue(QStringLiteral("32/13/2023"), 7), AppError);
    // A whole-number cell holds a whole number as typed numbers read, or nothing.
    for (const char* text : {"12.5 kg", "1,5", "1,2,3", "abc"}) EXPECT_THROW(FlexCellValue(QString::fromLatin1(text), 3), AppError) << text;
}

}  // namespace
}  // namespace velmarp
