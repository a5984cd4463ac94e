// The client code proposed by the client card ("archivi\clienti") and by the
// conversion of a contact into a client ("archivi\rub2anag\C\<contact>") on
// the demonstration company: the greatest code made of digits plus one, in
// the clients' mask; a code starting with a letter is passed over.

#include <QCoreApplication>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "support/ScriptedInputBox.h"
#include "windows/frmAnagCli.h"

namespace velmarp::test {
namespace {

class ProposedClientCode : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        app().context().MaskCli = QStringLiteral("000000");
        app().cnn->execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('A01', 'LETTERA SRL'), "
                           "('000012', 'DODICI SRL')");
    }
};

TEST_P(ProposedClientCode, TheCardAndTheConversionProposeTheGreatestDigitCodePlusOne) {
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("archivi\\clienti")));
    QCoreApplication::processEvents();
    auto* card = window_.findChild<registries::frmAnagCli*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QStringLiteral("txt(0)")), QStringLiteral("000013"));
    EXPECT_EQ(card->text(QStringLiteral("pnl(15)")), QStringLiteral("000012"));

    ScriptedInputBox boxes;
    boxes.answer(std::nullopt);
    prompter_.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("archivi\\rub2anag\\C\\000001")));
    ASSERT_EQ(boxes.asked().size(), 1u) << prompter_.shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxes.asked()[0].proposed, QStringLiteral("000013"));
}

VELMARP_ON_BOTH_ENGINES(ProposedClientCode);

}  // namespace
}  // namespace velmarp::test
