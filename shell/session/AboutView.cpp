/*
 * Gathers the facts about the running program and shows them in a modal dialog. CurrentAboutFacts
 * fills an AboutFacts from the session, the version string and two files on disk; AboutCaption and
 * AboutDescription turn that struct into text without reaching for the application, and
 * ShowAboutView lays the text out. The facts are a snapshot, so a later change of company shows
 * only once they are collected again.
 */
#include "session/AboutView.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/cApplication.h"
#include "session/DatabaseLocation.h"
#include "core/Value.h"
#include "text/ValueFormat.h"

namespace velmarp {

namespace {

// Indexed by month number minus one, so the order must stay that of the calendar.
const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// The day is padded to two digits: 5 March 2024 gives "05 marzo 2024". An invalid date has month
// 0, which would index the table at -1, so it returns an empty text first.
QString italianLongDate(const QDate& date) {
    if (!date.isValid()) return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(kMonths[date.month() - 1]))
        .arg(date.year());
}

}  // namespace

QString AboutCaption(const AboutFacts& facts) { return QStringLiteral("Informazioni su ") + facts.appTitle; }

// The minor number is padded to two digits and the revision to three: 3, 7 and 12 read "3.07.012".
// The size is divided as an integer, so 2047 bytes count as 1 Kb.
QString AboutDescription(const AboutFacts& facts) {
    QStringList lines;
    lines << QStringLiteral("Versione  %1.%2.%3 (rilasciata il %4)")
                 .arg(facts.major)
                 .arg(facts.minor, 2, 10, QLatin1Char('0'))
                 .arg(facts.revision, 3, 10, QLatin1Char('0'))
                 .arg(italianLongDate(facts.released));
    lines << QString();
    lines << QStringLiteral("Nome utente:  ") + facts.userName;
    lines << QStringLiteral("Stazione di lavoro:  ") + facts.workstation;
    lines << QStringLiteral("Cartella di lavoro:  ") + facts.programFolder;
    lines << QStringLiteral("Azienda:  ") + facts.company;
    lines << QStringLiteral("Percorso archivio:  ") + facts.archive;
    // A database on a server has no file whose size could be shown.
    if (facts.archiveBytes)
        lines << QStringLiteral("Dimensioni archivio:  ") +
                     FormatAsText(Value(static_cast<int64_t>(*facts.archiveBytes / 1024)), QStringLiteral("#,#")) +
                     QStringLiteral(" Kb");
    return lines.join(QLatin1Char('\n'));
}

AboutFacts CurrentAboutFacts(cApplication& app, const QString& executablePath, const QString& version) {
    AboutFacts facts;
    const AppSession& s = app.session();
    facts.appTitle = s.AppTitle;
    // Parts that are missing or not numeric become 0: "3.7" gives 3, 7 and 0. A fourth part is
    // ignored.
    const QStringList parts = version.split(QLatin1Char('.'));
    facts.major = parts.value(0).toInt();
    facts.minor = parts.value(1).toInt();
    facts.revision = parts.value(2).toInt();
    facts.released = QFileInfo(executablePath).lastModified().date();
    facts.userName = s.UserName;
    facts.workstation = s.IDPC;
    facts.programFolder = app.programFolder();
    facts.company = s.IDAzienda;
    facts.archive = app.DBAzienda;
    const QFileInfo file(app.DBAzienda);
    // A missing file leaves archiveBytes unset, as a server does, and the size line is then left
    // out.
    if (!IsServerLocation(app.DBAzienda) && file.isFile()) facts.archiveBytes = file.size();
    return facts;
}

void ShowAboutView(const AboutFacts& facts, QWidget* parent) {
    QDialog view(parent);
    view.setObjectName(QStringLiteral("frmLogin"));
    view.setWindowTitle(AboutCaption(facts));
    auto* heading = new QLabel(QStringLiteral("Informazioni su V.E.L.M.A.R.\nSoftware per gli studi professionali"));
    auto* description = new QLabel(AboutDescription(facts));
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox;
    // RejectRole makes the click emit rejected(), which the connection below turns into the end of
    // exec().
    buttons->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &view, &QDialog::reject);
    auto* layout = new QVBoxLayout(&view);
    layout->addWidget(heading);
    layout->addWidget(description);
    layout->addWidget(buttons);
    view.exec();
}

}  // namespace velmarp
