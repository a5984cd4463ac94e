// The lookup lists as a new user first sees them, on a real X display of
// 1366x768 (the test command runs it under Xvfb on both engines; elsewhere
// it is skipped): opened with the list key on a field clicked with the
// mouse, each shows every value of its first rows whole, its columns filling
// the window, under headings that read as words and that its sort arrow
// leaves whole, and lies within the screen.

#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTimer>

#include "ProgramSession.h"
#include "forms/ControlAddress.h"
#include "forms/KeyString.h"
#include "grid/DataGrid.h"
#include "lists/frmList2.h"
#include "support/CutCells.h"
#include "support/EventWait.h"
#include "support/UserInput.h"

namespace velmarp::test {
namespace {

struct ListCase {
    const char* menuKey;
    const char* field;
    const char* title;
    std::vector<const char*> headings;  // some of the headings it shows, in order
};

const ListCase kLists[] = {
    {"archivi\\clienti", "txt(0)", "Clienti",
     {"Codice", "Ragione sociale", "Partita IVA", "Codice fiscale", "Località", "Indirizzo"}},
    {"archivi\\clienti\\000001", "txt(17)", "Condizioni di pagamento", {"Codice", "Descrizione"}},
    {"vendite\\tipidoc", "txt(0)", "Tipi documento", {"Codice", "Descrizione"}},
};

class ListColumnsOnScreen : public ProgramSession {};

TEST_P(ListColumnsOnScreen, EachListShowsItsValuesWholeUnderCaptions) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const QRect screen(0, 0, 1366, 768);
    static const QRegularExpression fieldName(QStringLiteral("_|[a-z][A-Z]"));
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(std::string(c.menuKey) + " " + c.field);
        ASSERT_TRUE(dispatcher().RunCommand(QString::fromLatin1(c.menuKey)));
        Settle();
        // On a busy X server the new window becomes the active one a little later.
        ASSERT_TRUE(WaitUntil([this] { return window_.mdiArea()->activeSubWindow() != nullptr; }));
        QMdiSubWindow* frame = window_.mdiArea()->activeSubWindow();
        QWidget* field = nullptr;
        forms::FindControl(frame->widget(), QString::fromLatin1(c.field), field);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(WaitUntil([field] { return field->isVisible(); }));
        ClickAt(field);
        ASSERT_TRUE(WaitUntil([field] { return QApplication::focusWidget() == field; }));

        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* shown = dynamic_cast<frmList2*>(list);
            if (!shown || seen || !shown->isVisible()) return;
            seen = true;
            poll.stop();
            EXPECT_EQ(shown->windowTitle(), QString::fromUtf8(c.title));
            EXPECT_TRUE(screen.contains(shown->frameGeometry())) << "the list at " << shown->frameGeometry().x() << ","
                                                                 << shown->frameGeometry().y();
            DataGrid* grid = shown->grid();
            EXPECT_GT(grid->displayRowCount(), 0);
            QStringList headings;
            int columnsWidth = 0;
            for (int col = 0; col < grid->columnCount(); ++col) {
                if (grid->isColumnHidden(col)) continue;
                const QString heading = grid->model()->headerData(col, Qt::Horizontal).toString();
                EXPECT_FALSE(fieldName.match(heading).hasMatch()) << heading.toStdString();
                headings << heading;
                columnsWidth += grid->columnWidth(col);
            }
            int at = 0;
            for (const char* expected : c.headings) {
                at = int(headings.indexOf(QString::fromUtf8(expected), at));
                EXPECT_GE(at, 0) << expected << " in " << headings.join(", ").toStdString();
                at = std::max(at, 0);
            }
            EXPECT_EQ(CutCells(grid, 12), QStringList());
            // Each heading is whole beside the sort arrow any heading may show.
            QHeaderView* header = grid->horizontalHeader();
            const bool arrowShown = header->isSortIndicatorShown();
            header->setSortIndicatorShown(true);
            for (int col = 0; col < grid->columnCount(); ++col)
                if (!grid->isColumnHidden(col))
                    EXPECT_GE(grid->columnWidth(col), header->sectionSizeHint(col))
                        << grid->model()->headerData(col, Qt::Horizontal).toString().toStdString();
            header->setSortIndicatorShown(arrowShown);
            // The columns fill the list, none beyond its right edge.
            EXPECT_LE(std::abs(columnsWidth - grid->viewport()->width()), 2)
                << columnsWidth << " of " << grid->viewport()->width();
            shown->reject();
        });
        poll.start(20);
        forms::SendKeyString(QStringLiteral("{F8}"));
        poll.stop();
        EXPECT_TRUE(seen) << "the list showed";
        frame->close();
        Settle();
    }
}

VELMARP_ON_BOTH_ENGINES(ListColumnsOnScreen);

}  // namespace
}  // namespace velmarp::test
