#pragma once
// The upgrade run's log: one file per version in the installation's log
// folder ("UPD_" + major, minor and revision as plain numbers + ".log"), each
// run appended below the earlier ones, one line at a time, so a run that
// stops halfway still leaves what it did.

#include <QDateTime>
#include <QString>

namespace velmarp::updater {

class UpgradeLog {
public:
    // `versionText` as "2.6.000".
    UpgradeLog(const QString& folder, const QString& versionText);

    const QString& path() const { return path_; }
    void line(const QString& text = QString()) const;

    void header(const QDateTime& started) const;
    void companyStart(const QString& code, const QString& location) const;
    void backupStart(const QString& code) const;
    void backupDone(const QString& code, const QString& backupPath) const;
    // `cancelled`: the user chose not to go on without the copy.
    void backupFailed(const QString& code, bool cancelled) const;
    // The error text, when there is one, follows the outcome on its own line.
    void companyOutcome(const QString& code, bool succeeded, const QString& error = QString()) const;
    void trailer(const QString& supportAddress) const;

private:
    QString versionText_;
    QString path_;
};

// "UPD_260.log" for "2.6.000".
QString UpgradeLogFileName(const QString& versionText);

}  // namespace velmarp::updater
