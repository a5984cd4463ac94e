#pragma once
// The registries' command keys on a test dispatcher, their windows shown in
// an MDI area as the main window shows them, opened through their keys and
// closed over work typed and not saved.

#include <QApplication>
#include <QMdiArea>
#include <gtest/gtest.h>
#include <QMdiSubWindow>

#include "RegistriesCommands.h"
#include "dispatch/Dispatcher.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::test {

inline void RegisterRegistryKeys(Dispatcher& dispatcher, QMdiArea& area) {
    registries::registerCommands(
        [&dispatcher](const QString& group, const QString& view, registries::CommandRun run) {
            dispatcher.registerCommand(group, view, [run](const Command& c) {
                QStringList arguments;
                for (int i = 2; i < c.key.partCount(); ++i) arguments << c.key.part(i);
                return run(arguments);
            });
        },
        [&area](QWidget* form) {
            form->setAttribute(Qt::WA_DeleteOnClose);
            area.addSubWindow(form)->show();
        });
}

// Runs the key and answers the window of that class it opened (or brought forward).
template <typename Form>
Form* OpenByKey(Dispatcher& dispatcher, QMdiArea& area, const QString& key) {
    EXPECT_TRUE(dispatcher.RunCommand(key));
    QApplication::processEvents();
    for (QMdiSubWindow* w : area.subWindowList())
        if (auto* form = qobject_cast<Form*>(w->widget())) return form;
    return nullptr;
}

// Closes a window that holds work typed and not saved, as "&Esci" does: it
// asks first, and the user lets the work go ("Sì").
inline void CloseDroppingTypedWork(ScriptedPrompter& prompter, QWidget* window) {
    const size_t asked = prompter.asked().size();
    prompter.answer(PromptAnswer::Yes);
    EXPECT_TRUE(window->close()) << "closed once the user agrees";
    ASSERT_EQ(prompter.asked().size(), asked + 1) << "closing asks first";
    EXPECT_EQ(prompter.asked().back().text,
              QStringLiteral("Il record corrente risulta modificato. Proseguire senza salvare le modifiche?"));
}

}  // namespace velmarp::test
