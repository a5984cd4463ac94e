#pragma once
// The one application object of the session: its two connections, the
// session values by name, users and rights, per-user settings, status texts,
// the audit log and the change of fiscal year. It is handed to windows and
// extensions, so it holds no password: the base-database password is read
// from its installation setting each time a connection opens, and sent only
// to the base database's server (see db/ServerPasswords.h).

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "audit/AppLog.h"
#include "context/ConfigContabile.h"
#include "db/Connection.h"
#include "db/ServerPasswords.h"
#include "session/AppSession.h"

namespace velmarp {

class StatusSink;

class cApplication {
public:
    using PasswordSource = std::function<QString()>;

    // `baseDbPassword`: the password held for the base database's server.
    cApplication(AppSession& session, QString programFolder, PasswordSource baseDbPassword);
    ~cApplication();

    QString DbBase;     // location of the base database
    QString DBAzienda;  // location of the company database
    const QString UserID = QStringLiteral("admin");
    std::unique_ptr<db::Connection> cnnb;  // base database
    std::unique_ptr<db::Connection> cnn;   // company database

    AppSession& session() { return session_; }
    ConfigContabile& context() { return context_; }
    const QString& programFolder() const { return programFolder_; }
    void setStatusSink(StatusSink* sink) { sink_ = sink; }
    void setMainForm(QObject* form) { mainForm_ = form; }
    // The dispatcher that Exec hands command keys to.
    void setCommandRunner(std::function<bool(const QString&)> runner) { commandRunner_ = std::move(runner); }
    // The level, lower case, the dispatcher holds a key to, the key's forms'
    // rows read by `rights` (Dispatcher::KeyLevel): the members that answer
    // a level answer by it.
    using RightsReader = std::function<QStringList(const QString& key)>;
    using LevelRule = std::function<QString(const QString& key, const RightsReader& rights)>;
    void setLevelRule(LevelRule rule) { levelRule_ = std::move(rule); }
    // That level; until a dispatcher is set, the strictest of the key's forms.
    QString LevelByRule(const QString& key, const RightsReader& rights) const;

    // Called after every reload of the company context (a change of fiscal
    // year, new parameters), for what depends on it: the extension components.
    void setContextReloaded(std::function<void()> hook) { contextReloaded_ = std::move(hook); }

    // Carries out a command key as a menu entry would; false without a dispatcher.
    bool Exec(const QString& key) { return commandRunner_ && commandRunner_(key); }

    // The password each server of the session gets: the held one on the base
    // database's server, on another its own, asked once in the session.
    const ServerPasswords& serverPasswords() const { return serverPasswords_; }

    // Open (true when open) and close; a failure is shown under
    // "Apertura archivio di base" / "Apertura archivio azienda", retry repeats.
    bool cnnbOpen();
    bool cnnbClose();
    bool cnnOpen();
    bool cnnClose();

    // The session values by name (IDAZIENDA, ESERCIZIO, DFT_CURRFMT ...); an unknown name is invalid.
    QVariant AppParams(const QString& name) const;

    void AppMsg(const QString& message);  // panel 1, "Pronto" when empty
    void PrtMsg();                        // panel 3: the printer
    void Hint(const QString& message);    // the panel's own invitation when empty
    // Caption "<title>  -  <company>" and panel 2 "DEMO[2026]\Administrator da <workstation>".
    void ShowSessionInfo();
    QString SessionStatusText() const;

    // UsrSettings of the company database for the session user; never report errors.
    QString GetSetting(const QString& key, const QString& item);
    void SaveSetting(const QString& key, const QString& item, const QString& value);

    // The user's machine-wide registry values (read-only store) and the user's own.
    QString GetRegValue(const QString& section, const QString& item) const;
    void SetRegValue(const QString& section, const QString& item, const QString& value);

    int usrGetUser(const QString& account, const QString& password);
    int usrGetProfile(const QString& account, QString& profile, QString& profileDes);
    // The profile's level on the key by the program's rule (see
    // users/SessionRights.h and host/KeyRights.h: the strictest of the key's
    // forms, a listed key without a row "none" but for "Administrators"),
    // lower-cased, and the key's own two flags (empty without a row of its
    // own). Always 0: the level is the answer, also for a key without a row.
    int usrGetRights(const QString& profile, const QString& key, QString& rights, QString& locked, QString& hidden);
    // The same level upper-cased, locked, hidden; the profile defaults to the session's.
    QStringList GetKeyRights(const QString& key, const QString& profile = QString());
    // The profile's own row for the key as stored: level, locked, hidden; nothing when there is none.
    std::optional<QStringList> RightsRow(const QString& profile, const QString& key);
    bool GetFeatureStatus(const QString& feature);
    // True when the menu catalogue lists the key: the Features of the rights
    // database or, when the company holds its own, of the base database.
    bool CatalogueListsKey(const QString& key);
    // The caption the menu catalogue gives the key, as the profiles editor
    // shows it (without its access key); empty when no catalogue lists it.
    QString FeatureCaption(const QString& key);

    // The VAT-number and fiscal-code checks of a party (see tax/PartyTaxChecks.h).
    bool CheckPIVA(const QString& value, const QString& tipoAnag, const QString& codanag);
    bool CheckCodFis(const QString& value, const QString& tipoAnag, const QString& codanag);

    int GetAnnoEsercizio(int esercizio);
    int GetEsercizioDaData(const QDate& date, QDate& first, QDate& last);
    QDate GetDataInizioSaldi(const QDate& date);  // invalid when the date is in no year

    // Makes the year current for the company (stored in Ditta, as every
    // workstation reads it), records it for the user, reloads the context
    // and refreshes the caption and status. Refused (ErrPermissionDenied,
    // nothing written) without the right to write "tools\cambia_esercizio".
    int CambiaEsercizio(int nuovoEsercizio);
    void CaricaContesto();

    void AppLOGW(const AppLogEntry& entry);

    // --- The members by name (see ApplicationMembers.h) ---
    using Member = std::function<QVariant(const QVariantList& arguments)>;
    // Carries out a member of the application object by name (letter case
    // ignored) with its arguments. A member that no subsystem of this build
    // carries out says that the function is not yet available and answers
    // nothing; a name that is no member answers nothing.
    QVariant Call(const QString& member, const QVariantList& arguments = {});
    // The subsystem that carries out a member registers it here (from app/
    // or the main window, at start-up); a later registration replaces it.
    void registerMember(const QString& member, Member implementation);
    bool hasMember(const QString& member) const;

    // Members carried out through their registration (not yet available
    // until one is made).
    // A new viewer over the statement; "Visualizzazione" when the title is empty.
    void ShowView(const QString& sql, const QString& title = QString());
    // The kind code of the accounting causal.
    int GetAutomatismo(const QString& codice);
    // Offers a backup before a processing step: false only when the user cancels.
    bool BackupDB();

    // Prints through the open company's report object; the orientation is the
    // template's own (not passed on). Answers 0.
    int StampaReport(const QString& reportFileName, const QString& title, const QStringList& formulas,
                     int printDestination, int copies, const QString& deviceName);

private:
    db::Connection* rightsConnection();
    bool openWithRetry(std::unique_ptr<db::Connection>& target, const QString& location, const QString& title);

    AppSession& session_;
    ConfigContabile context_;
    QString programFolder_;
    ServerPasswords serverPasswords_;
    StatusSink* sink_ = nullptr;
    QObject* mainForm_ = nullptr;
    std::function<bool(const QString&)> commandRunner_;
    LevelRule levelRule_;
    std::function<void()> contextReloaded_;
    QHash<QString, Member> members_;  // by lower-case name
};

}  // namespace velmarp
