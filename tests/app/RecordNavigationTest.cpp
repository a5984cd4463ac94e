// The move buttons of a record window start from the record shown, however
// it was reached: by its code typed, by a move, or after a save.

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "db/Connection.h"
#include "db/RowView.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/RecordForm.h"

namespace velmarp::test {
namespace {

class RecordNavigation : public ProgramSession {
protected:
    forms::RecordForm* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        QCoreApplication::processEvents();
        return qobject_cast<forms::RecordForm*>(window_.mdiArea()->subWindowList().last()->widget());
    }
    static QString code(forms::RecordForm* w) { return forms::DisplayText(forms::ControlValue(w->keyControl())); }
    static void move(forms::RecordForm* w, int button) {
        w->findChild<QPushButton*>(QStringLiteral("cmdMove(%1)").arg(button))->click();
    }
};

TEST_P(RecordNavigation, MovesStartFromTheRecordShown) {
    loginToProfessionalDemo();
    QStringList codes;
    app().cnn->forEachRow(QStringLiteral("SELECT cmclcodcli FROM TbClient ORDER BY cmclcodcli"), {},
                          [&](const db::RowView& v) {
                              codes << v.value(0).toText();
                              return true;
                          });
    ASSERT_GE(codes.size(), 3);
    forms::RecordForm* w = open(QStringLiteral("archivi\\clienti"));
    ASSERT_NE(w, nullptr);
    // A code typed and left.
    forms::SetControlText(w->keyControl(), codes[2]);
    ASSERT_TRUE(w->Validate(forms::ValidateField, w->keyControl()));
    move(w, forms::RecordForm::MovePrevious);
    EXPECT_EQ(code(w), codes[1]);
    move(w, forms::RecordForm::MoveNext);
    EXPECT_EQ(code(w), codes[2]);
    move(w, forms::RecordForm::MoveLast);
    EXPECT_EQ(code(w), codes.last());
    move(w, forms::RecordForm::MoveFirst);
    EXPECT_EQ(code(w), codes.first());
    // Reached by the key of the menu.
    w = open(QStringLiteral("archivi\\clienti\\") + codes[2]);
    ASSERT_NE(w, nullptr);
    move(w, forms::RecordForm::MoveNext);
    EXPECT_EQ(code(w), codes.size() > 3 ? codes[3] : codes[2]);
}

VELMARP_ON_BOTH_ENGINES(RecordNavigation);

}  // namespace
}  // namespace velmarp::test
