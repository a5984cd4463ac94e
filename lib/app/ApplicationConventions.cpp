/*
 * Sets up the process-wide conventions on an existing QApplication. The number locale comes first,
 * then the log file, so that a warning about missing translations can already reach it, and last
 * the message boxes, input boxes and button behaviour.
 */
#include "app/ApplicationConventions.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

#include "app/LogCategories.h"
#include "app/LogFile.h"
#include "core/InputBox.h"
#include "core/Prompt.h"
#include "forms/FieldFinishing.h"
#include "widgets/InputDialogAsker.h"
#include "widgets/MessageBoxPrompter.h"

namespace velmarp {

void ResetNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

bool LoadQtItalianTranslations(QCoreApplication& app) {
    // The application is the parent and deletes the translator at exit; it must outlive this call
    // because Qt keeps only a pointer to it.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_it"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        qCWarning(lcApp) << "Traduzioni italiane di Qt non trovate in" << folder;
        return false;
    }
    return true;
}

void InitApplicationConventions(QApplication& app, const QString& programTitle, const QString& logFolder) {
    ResetNumericLocale();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    LogFileSettings log;
    log.folder = logFolder;
    log.fileName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".log");
    if (!InstallLogFile(log)) qCWarning(lcApp) << "Cartella dei log non scrivibile:" << logFolder;

    LoadQtItalianTranslations(app);

    // Static, because only the address is handed over and it must stay valid after this function
    // returns.
    static MessageBoxPrompter messageBoxes;
    SetPrompter(&messageBoxes);
    static InputDialogAsker inputBoxes;
    SetInputAsker(&inputBoxes);
    SetProgramTitle(programTitle);
    forms::FinishFieldsBeforeButtons(app);
}

}  // namespace velmarp
