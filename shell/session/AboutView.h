#pragma once
// The "about" view of the login window: program version, user, workstation,
// folders and the company archive with its size.

#include <QDate>
#include <QString>
#include <optional>

class QWidget;

namespace velmarp {

class cApplication;

struct AboutFacts {
    QString appTitle;        // program title and version
    int major = 0, minor = 0, revision = 0;
    QDate released;          // date of the executable file
    QString userName;
    QString workstation;
    QString programFolder;
    QString company;
    QString archive;                     // location of the company database
    std::optional<qint64> archiveBytes;  // only for a database file
};

// "Informazioni su " and the title.
QString AboutCaption(const AboutFacts& facts);
// The description lines, one per line.
QString AboutDescription(const AboutFacts& facts);

// The facts of the running session.
AboutFacts CurrentAboutFacts(cApplication& app, const QString& executablePath, const QString& version);

// Shows the view modally; only "&Chiudi" closes it.
void ShowAboutView(const AboutFacts& facts, QWidget* parent);

}  // namespace velmarp
