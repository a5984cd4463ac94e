#pragma once
// What the session offers the framework's windows (lookup lists, the viewer,
// grid exports): the company connection, the user's settings, the status
// bar, the names an export shows, and the dispatcher that carries out a
// command key (checking the user's rights). The session installs them after
// login and removes them when it closes; until then every part is empty and
// the windows keep nothing, show nothing in the status bar and run no command.

#include <QString>
#include <functional>

namespace velmarp {

namespace db {
class Connection;
}

struct SessionServices {
    db::Connection* company = nullptr;
    QString companyName;
    QString userName;
    std::function<QString(const QString& key, const QString& item)> getSetting;
    std::function<void(const QString& key, const QString& item, const QString& value)> saveSetting;
    std::function<void(const QString& text)> statusText;
    std::function<void(const QString& commandKey)> runCommand;
    std::function<void(const QString& text)> hint;  // the task panel's hint of the field in use
};

const SessionServices& CurrentSession();
void SetSessionServices(SessionServices services);

// Shorthands that do nothing (or answer "") while the part is missing.
QString SessionSetting(const QString& key, const QString& item);
void SaveSessionSetting(const QString& key, const QString& item, const QString& value);
void ShowStatusText(const QString& text);
void ShowHint(const QString& text);

}  // namespace velmarp
