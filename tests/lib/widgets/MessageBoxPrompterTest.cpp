/*
 * Drives real message boxes to check how a request becomes a box and how a click or Escape becomes
 * an answer. Asking blocks until the box closes, so each test hands over an action that runs while
 * the box is open and must close it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "core/Prompt.h"
#include "widgets/MessageBoxPrompter.h"

namespace velmarp {
namespace {

// Shows the box for a request and lets `act` handle it once it is on screen.
PromptAnswer ShowAndAct(const PromptRequest& request, const std::function<void(QMessageBox*)>& act) {
    // Scheduled before ask() because nothing after that call runs while the box is open; the timer
    // fires inside the box's own event loop. The references stay valid because this function is
    // still waiting in ask().
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(box);
    });
    MessageBoxPrompter prompter;
    return prompter.ask(request);
}

void PressEscape(QMessageBox* box) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &esc);
}

TEST(MessageBoxPrompter, ShowsTitleTextIconAndTheAnswerOfTheButtonClicked) {
    PromptRequest request;
    request.title = "Salvataggio documento";
    // The angle brackets and the line break must reach the box unchanged, without being escaped or
    // dropped.
    request.text = "Errore 3261\nTabella <bloccata>";
    request.icon = PromptIcon::Warning;
    request.buttons = PromptButtons::YesNo;
    request.escapeAnswer = PromptAnswer::No;
    QString title, text;
    // Starts with a different icon, so the warning can only come from the box.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    const PromptAnswer answer = ShowAndAct(request, [&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(answer, PromptAnswer::No);
    EXPECT_EQ(title, request.title);
    EXPECT_EQ(text, request.text);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
}

// The last row matters most: Qt by itself would take Abort, the only button with a reject role, so
// getting Ignore proves that the requested escape answer is applied.
TEST(MessageBoxPrompter, EscapeGivesTheEscapeAnswer) {
    struct Case {
        PromptButtons buttons;
        PromptAnswer escape;
        PromptAnswer expected;
    } cases[] = {
        {PromptButtons::YesNo, PromptAnswer::No, PromptAnswer::No},
        {PromptButtons::YesNoCancel, PromptAnswer::Cancel, PromptAnswer::Cancel},
        {PromptButtons::OkCancel, PromptAnswer::Cancel, PromptAnswer::Cancel},
        {PromptButtons::Ok, PromptAnswer::Ok, PromptAnswer::Ok},
        {PromptButtons::AbortRetryIgnore, PromptAnswer::Ignore, PromptAnswer::Ignore},
    };
    for (const Case& c : cases) {
        // Names the button set when a check fails, since all rows share one line.
        SCOPED_TRACE(int(c.buttons));
        PromptRequest request;
        request.text = "Proseguire?";
        request.buttons = c.buttons;
        request.escapeAnswer = c.escape;
        EXPECT_EQ(ShowAndAct(request, PressEscape), c.expected);
    }
}

TEST(MessageBoxPrompter, EmptyTitleShowsTheProgramTitle) {
    PromptRequest request;
    request.text = "Operazione completata.";
    QString title;
    ShowAndAct(request, [&](QMessageBox* box) {
        title = box->windowTitle();
        // No buttons are requested, so this relies on a default set that contains Ok.
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(title, ProgramTitle());
}

}  // namespace
}  // namespace velmarp
