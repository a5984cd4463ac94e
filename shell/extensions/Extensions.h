#pragma once
// The extension components of the open company: loaded in list order from
// the installation's plugin folder only, initialised with the application,
// offered hooks, and told when the program quits.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "extensions/ExtensionList.h"
#include "extensions/VelmarpExtension.h"

class QPluginLoader;

namespace velmarp {

struct ExtensionInfo {
    QString ProgID;
    QString Version;
    QString Path;        // the plugin file as resolved; empty when refused
    QString SourceFile;
    ext::Extension* Component = nullptr;  // nullptr when the component could not be started
    std::shared_ptr<QPluginLoader> loader;
};

inline const QString kExtensionStartFailed = QStringLiteral("Impossibile avviare il componente personalizzato ");

class Extensions {
public:
    // `pluginFolder`: the only folder components are loaded from.
    // `settingsAppName`: the per-user store keeping "AddIns\<id>" values.
    Extensions(QString pluginFolder, QString settingsAppName = QStringLiteral("VELMARP"));
    ~Extensions();
    Extensions(const Extensions&) = delete;
    Extensions& operator=(const Extensions&) = delete;

    // Releases the previous company's components (without Done), then loads
    // the entries in order. A component that cannot be started is left in
    // the table without an object (a warning names it); after a failing INI
    // entry loading ends. `status` shows the loading text.
    void LoadExtensions(const std::vector<ExtensionListEntry>& entries, ext::ExtensionApplication* application,
                        const std::function<void(const QString&)>& status = {});

    // Broadcasts a hook in load order and stops at the first answer that is
    // not HookNotInterested; after HookHandled the component's reply goes
    // into `reply`. HookNotInterested when no component answered.
    int RunExtensionHook(const QVariant& hook, QVariant* reply = nullptr);

    // Done on each component (quit), then the table is emptied.
    void UnloadExtensions();
    // The table is emptied without Done (log-off, change of company).
    void ReleaseExtensions();
    // Init again on every component (after a reload of the company context).
    void ReinitExtensions(ext::ExtensionApplication* application);

    bool HasExtensions() const { return !table_.empty(); }
    const std::vector<ExtensionInfo>& table() const { return table_; }
    // The application handed to components, as the last Init left it.
    ext::ExtensionApplication* application() const { return application_; }

private:
    QString resolvePlugin(const QString& listedPath) const;
    // Loads and creates the component (two attempts); the error text on failure.
    QString startComponent(ExtensionInfo& info);
    void initComponent(ExtensionInfo& info);

    QString pluginFolder_;
    QString settingsAppName_;
    std::vector<ExtensionInfo> table_;
    ext::ExtensionApplication* application_ = nullptr;
};

}  // namespace velmarp
