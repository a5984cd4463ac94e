// A value chosen from a field's list (the list key, a row, OK) completes as
// if it had been typed and left: the field is checked and decoded, a record
// window's code loads its record, and the next field takes the focus; in a
// record window, a print window and the document editor.

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "core/FixedDecimal.h"
#include "dialogs/ModalRunner.h"
#include "editor/frmDoc.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "grid/DataGrid.h"
#include "lists/frmList2.h"

namespace velmarp::test {
namespace {

// Drives the program as a user would: a menu key opens a window, a synthetic F8 on a field brings
// up its list, and the tests then read the fields, the title and the focus. Each test logs in and
// shows the main window before open(), whose result is passed to the helpers, with fields named by
// address strings such as "txt(0)". choose() carries the whole list dialogue, and
// expectFocusLeft() relies on it having put the focus on the field first. The price test runs the
// list itself, because it reads the grid and cancels.
class ListChoices : public ProgramSession {
protected:
    // Takes the last subwindow in the area's default creation order, so the newest one. A refused
    // command is recorded without stopping the test, and with no subwindow at all the result is
    // null, which callers check.
    QWidget* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow*> frames = window_.mdiArea()->subWindowList();
        return frames.isEmpty() ? nullptr : frames.last()->widget();
    }
    static QWidget* field(QWidget* form, const char* key) {
        QWidget* found = nullptr;
        forms::FindControl(form, QString::fromLatin1(key), found);
        return found;
    }
    static QString text(QWidget* form, const char* key) { return forms::DisplayText(forms::ControlValue(field(form, key))); }
    // The list key on the field; the row found by typing `code` into the list's search box, then OK.
    void choose(QWidget* form, const char* key, const QString& code) {
        QWidget* at = field(form, key);
        ASSERT_NE(at, nullptr) << key;
        // Starting with the focus on the field is what lets expectFocusLeft() prove that it moved.
        at->setFocus(Qt::OtherFocusReason);
        int lists = 0;
        // Installed before the key is sent: sendEvent returns only once the key is handled, so the
        // list may already have run by then.
        ScopedModalRunner runner([&](QDialog& dialog) {
            auto* list = dynamic_cast<frmList2*>(&dialog);
            // Any other dialog gets 0, which is QDialog::Rejected, and is not counted as a list.
            if (!list) return 0;
            ++lists;
            list->searchBox()->setText(code);
            list->okButton()->click();
            return dialog.result();
        });
        QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QApplication::sendEvent(at, &f8);
        QCoreApplication::processEvents();
        // Exactly one: 0 means the key brought up no list, 2 that the choice opened it again.
        EXPECT_EQ(lists, 1) << key;
    }
    void expectFocusLeft(QWidget* form, const char* key) {
        // The window remembers its focus widget even while it is not the active window, so the
        // check does not depend on activation.
        QWidget* focus = form->window()->focusWidget();
        EXPECT_NE(focus, field(form, key)) << key << ": a Tab follows the choice";
        // Focus that is lost, or has gone outside this form, fails too.
        EXPECT_TRUE(focus && form->isAncestorOf(focus)) << key;
    }
    // Read from the database, so the expected name follows the demo data.
    QString clientName(const QString& code) {
        return app().cnn->query(QStringLiteral("SELECT cmclragsoc FROM TbClient WHERE cmclcodcli = ?"), {Value(code)})
            .text(QStringLiteral("cmclragsoc"));
    }
};

TEST_P(ListChoices, AClientChosenInItsRegistryIsLoaded) {
    loginToProfessionalDemo();
    window_.show();
    QWidget* form = open(QStringLiteral("archivi\\clienti"));
    ASSERT_NE(form, nullptr);
    choose(form, "txt(0)", QStringLiteral("000002"));
    EXPECT_EQ(text(form, "txt(0)"), QStringLiteral("000002"));
    // Title and name together show that the record was loaded; the code alone could be there just
    // from being written into the field.
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Variazione"))) << form->windowTitle().toStdString();
    EXPECT_EQ(text(form, "txt(1)"), clientName(QStringLiteral("000002")));
    expectFocusLeft(form, "txt(0)");
}

TEST_P(ListChoices, AServiceChosenInTheCatalogueIsLoaded) {
    loginToProfessionalDemo();
    window_.show();
    QWidget* form = open(QStringLiteral("zaru\\anagservizi"));
    ASSERT_NE(form, nullptr);
    choose(form, "txt(0)", QStringLiteral("CONS"));
    EXPECT_EQ(text(form, "txt(0)"), QStringLiteral("CONS"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Variazione"))) << form->windowTitle().toStdString();
    EXPECT_FALSE(text(form, "txt(1)").isEmpty());
    expectFocusLeft(form, "txt(0)");
}

// The services list shows "Prezzo" and "Costo" with every decimal they hold,
// and at least two.
TEST_P(ListChoices, TheServicesListShowsPricesWithTheirDecimals) {
    loginToProfessionalDemo();
    // One price has fewer than two decimals and the cost has five: 1234.5 must be padded to
    // 1.234,50, while 12.34567 must keep all its digits.
    app().cnn->execute(QStringLiteral("UPDATE Articoli SET PrezzoStd = ?, CostoStd = ? WHERE CodArt = 'CONS'"),
                       {Value(*Decimal8::parse("1234.5")), Value(*Decimal8::parse("12.34567"))});
    window_.show();
    QWidget* form = open(QStringLiteral("zaru\\anagservizi"));
    ASSERT_NE(form, nullptr);
    field(form, "txt(0)")->setFocus(Qt::OtherFocusReason);
    // Both stay empty if no list opens or no row has the code CONS, and the comparisons at the end
    // then fail.
    QString price, cost;
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto* list = dynamic_cast<frmList2*>(&dialog);
        if (!list) return 0;
        DataGrid& grid = *list->grid();
        // Columns are found by heading, so their order in the list does not matter.
        const int code = grid.columnPosition(QStringLiteral("Codice"));
        for (int row = 0; row < grid.displayRowCount(); ++row) {
            if (grid.cellText(row, code) != QLatin1String("CONS")) continue;
            price = grid.cellText(row, grid.columnPosition(QStringLiteral("Prezzo")));
            cost = grid.cellText(row, grid.columnPosition(QStringLiteral("Costo")));
        }
        list->cancelButton()->click();
        return dialog.result();
    });
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(field(form, "txt(0)"), &f8);
    QCoreApplication::processEvents();
    EXPECT_EQ(price, QStringLiteral("1.234,50"));
    EXPECT_EQ(cost, QStringLiteral("12,34567"));
}

TEST_P(ListChoices, TheChoiceReachesTheFieldOfAPrintWindow) {
    loginToProfessionalDemo();
    window_.show();
    QWidget* form = open(QStringLiteral("archivi\\stampaclienti"));
    ASSERT_NE(form, nullptr);
    choose(form, "txt(0)", QStringLiteral("000002"));
    EXPECT_EQ(text(form, "txt(0)"), QStringLiteral("000002"));
    expectFocusLeft(form, "txt(0)");
}

TEST_P(ListChoices, PaymentTermsChosenInTheEditorAreDecoded) {
    loginToProfessionalDemo();
    window_.show();
    QWidget* form = open(QStringLiteral("documenti\\nota"));
    // The cast also gives null for a null form, so this covers both a window that did not open and
    // one of another type.
    ASSERT_NE(qobject_cast<documents::frmDoc*>(form), nullptr);
    choose(form, "txt(15)", QStringLiteral("BB"));
    EXPECT_EQ(text(form, "txt(15)"), QStringLiteral("BB"));
    EXPECT_FALSE(text(form, "pnl(18)").isEmpty()) << "the terms' description";
    expectFocusLeft(form, "txt(15)");
}

VELMARP_ON_BOTH_ENGINES(ListChoices);

}  // namespace
}  // namespace velmarp::test
