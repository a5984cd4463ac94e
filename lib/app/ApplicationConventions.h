#pragma once
// The conventions both programs set up right after creating the application:
// C numbers for the C library, Italian for everything the user reads, Qt's
// own texts in Italian, message boxes as the prompter, the program title,
// the log file, and buttons that finish the field being typed before they act
// (see FieldFinishing.h).

#include <QString>

class QApplication;
class QCoreApplication;

namespace velmarp {

// logFolder: where the log file goes (the program folder when writable,
// else the user's data folder); the file is named after the executable.
void InitApplicationConventions(QApplication& app, const QString& programTitle, const QString& logFolder);

// The C library reads and writes numbers with a decimal point whatever the
// user's locale (QApplication sets the locale from the environment).
void ResetNumericLocale();
// Qt's Italian translations of its own texts (buttons, dialogs); false when
// they are not installed.
bool LoadQtItalianTranslations(QCoreApplication& app);

}  // namespace velmarp
