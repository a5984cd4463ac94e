// The withholding-tax window reached through its four menu keys on the
// demonstration company: the frame and defaults of each mode, the field
// checks, the client lookup and the registration of a payment.

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "withholding/frmMngF24.h"

namespace velmarp::test {
namespace {

using collections::frmMngF24;

class WithholdingWindow : public ProgramSession {
protected:
    QList<frmMngF24*> windows() {
        QList<frmMngF24*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* w = qobject_cast<frmMngF24*>(sub->widget())) out << w;
        return out;
    }
    frmMngF24* open(const QString& key) {
        const qsizetype before = windows().size();
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(windows().size(), before + 1) << key.toStdString();
        return windows().isEmpty() ? nullptr : windows().last();
    }
    QStringList entries() {
        QStringList out;
        db::Recordset rs = app().cnn->query(QStringLiteral("SELECT CodAnag, CodCau, Stato, Estremi FROM Ritenute "
                                                           "ORDER BY ID"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2 %3 %4").arg(rs.text("CodAnag"), rs.text("CodCau"), rs.text("Stato"),
                                                     rs.text("Estremi")).trimmed();
        return out;
    }
};

TEST_P(WithholdingWindow, EachKeyOpensItsModeWithItsDefaults) {
    login();
    struct Case {
        const char* key;
        int mode;
        const char* caption;
        std::vector<std::pair<const char*, const char*>> defaults;
    } cases[] = {
        {"contab\\modf24", 0, "Prepara dati per mod. F24",
         {{"txt(0)", "01/05/2026"}, {"txt(1)", "31/05/2026"}, {"txt(2)", "04/05/2026"}}},
        {"contab\\regf24", 1, "Registra versamenti per mod. F24", {{"txt(3)", "04/05/2026"}, {"txt(4)", ""}}},
        {"contab\\certificazioni", 2, "Stampa certificazioni",
         {{"txt(6)", "01/01/2026"}, {"txt(7)", "31/12/2026"}, {"txt(5)", "04/05/2026"}}},
        {"zaru\\certif", 3, "Stampa auto-certificazioni",
         {{"txt(9)", "01/01/2026"}, {"txt(8)", "31/12/2026"}, {"txt(11)", ""}, {"txt(12)", ""}, {"txt(10)", "04/05/2026"}}},
    };
    for (const Case& c : cases) {
        frmMngF24* w = open(QString::fromLatin1(c.key));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Mode, c.mode);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        for (int m = 0; m < 4; ++m) EXPECT_EQ(w->frame(m)->isVisibleTo(w), m == c.mode) << c.key << " frame " << m;
        for (const auto& [key, value] : c.defaults)
            EXPECT_EQ(w->text(QString::fromLatin1(key)), QString::fromLatin1(value)) << c.key << " " << key;
        EXPECT_LE(w->width(), 1366);
        EXPECT_LE(w->height(), 768);
    }
    // A new window for each command.
    open(QStringLiteral("contab\\modf24"));
    EXPECT_EQ(windows().size(), 5);
    frmMngF24* last = windows().last();
    last->exitButton()->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows().size(), 4);
}

TEST_P(WithholdingWindow, RegistrationNeedsTheDetailsThenMovesThePreparedEntries) {
    login();
    frmMngF24* w = open(QStringLiteral("contab\\regf24"));
    ASSERT_TRUE(w);
    const QStringList before = entries();
    w->setText(QStringLiteral("txt(3)"), QStringLiteral("16/02/2026"));
    const qsizetype shown = prompter_.shown.size();
    w->Confirm();
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(prompter_.since(shown).size(), 1);  // the required field

    w->setText(QStringLiteral("txt(4)"), QStringLiteral("F24 del 16/02/2026"));
    w->Confirm();
    EXPECT_EQ(prompter_.shown.last(), QStringLiteral("Aggiornamento eseguito con successo!"));
    EXPECT_EQ(entries(), (QStringList{"000001 A 0", "000001 A 9 F24 del 16/02", "000001 M 9 F24 del 16/02/2026",
                                      "000002 A 0", "000002 M 9 F24 del 16/02/2026", "000002 M 9 F24 del 16/02"}));
}

TEST_P(WithholdingWindow, ClientCodesAreUpperCasedAndLookedUp) {
    login();
    frmMngF24* w = open(QStringLiteral("zaru\\certif"));
    ASSERT_TRUE(w);
    QWidget* from = w->control(QStringLiteral("txt(11)"));
    const QString code = app().cnn->query(QStringLiteral("SELECT cmclcodcli, cmclragsoc FROM TbClient ORDER BY cmclcodcli"))
                             .text(QStringLiteral("cmclcodcli"));
    const QString name = app().cnn->query(QStringLiteral("SELECT cmclragsoc FROM TbClient WHERE cmclcodcli = ?"),
                                          {Value(code)})
                             .text(QStringLiteral("cmclragsoc"));
    w->setText(QStringLiteral("txt(11)"), code.toLower());
    EXPECT_TRUE(w->Validate(0, from));
    EXPECT_EQ(w->text(QStringLiteral("txt(11)")), code.toUpper());
    EXPECT_EQ(w->text(QStringLiteral("pnl(0)")), name);

    const qsizetype shown = prompter_.shown.size();
    w->setText(QStringLiteral("txt(11)"), QStringLiteral("NONCE"));
    EXPECT_FALSE(w->Validate(0, from));
    EXPECT_EQ(prompter_.since(shown).size(), 1);
    w->setText(QStringLiteral("txt(11)"), QStringLiteral("12345678901"));
    EXPECT_FALSE(w->Validate(0, from));  // at most 10 characters
}

VELMARP_ON_BOTH_ENGINES(WithholdingWindow);

}  // namespace
}  // namespace velmarp::test
