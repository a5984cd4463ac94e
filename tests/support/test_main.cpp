// Common main of the test programs: an offscreen application with the
// program's conventions, and a prompter, dialogs and popup menus that fail any test that
// shows a box, a dialog or a menu it did not script.
//
// --locale-pass runs the program as an Italian user in Rome would
// (LANG/LC_ALL it_IT.UTF-8, TZ Europe/Rome), to show that nothing depends on
// the machine's locale or time zone.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstring>
#include <ctime>

#include "ScriptedDialogs.h"
#include "ScriptedPopups.h"
#include "ScriptedPrompter.h"
#include "forms/FieldFinishing.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--locale-pass") == 0) {
            qputenv("LANG", "it_IT.UTF-8");
            qputenv("LC_ALL", "it_IT.UTF-8");
            qputenv("TZ", "Europe/Rome");
            tzset();
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The windows' buttons finish the field being typed, as in the program.
    velmarp::forms::FinishFieldsBeforeButtons(app);
    velmarp::test::ScriptedPrompter noPromptsExpected;
    velmarp::test::ScriptedFileDialogs noFileDialogsExpected;
    velmarp::test::ScriptedPrintDialog noPrintDialogExpected;
    velmarp::test::ScriptedPopups noPopupsExpected;
    return RUN_ALL_TESTS();
}
