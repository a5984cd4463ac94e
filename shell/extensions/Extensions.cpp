/*
 * Starts plugin components, keeps them in a table and offers hooks to them in table order.
 * LoadExtensions takes each entry through path resolution, an ownership and permission check,
 * plugin creation and Init. An entry that failed to start stays in the table with a null
 * Component, which the later loops skip. All Init calls share application_: a component may
 * replace it, and the next one receives the replacement. Exceptions from a component's Init, Exec,
 * GetRetValue and Done are caught here.
 */
#include "extensions/Extensions.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <unistd.h>

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "mainwindow/MainWindowLog.h"
#include "session/SettingsStore.h"

namespace velmarp {

namespace {

// Error number of a component that failed inside a call (an automation error).
constexpr int ErrComponentFailed = 440;

const QString kHookTitle = QStringLiteral("Lancio procedura personalizzata");

// canonicalFilePath resolves links and ".." and is empty for a path that does not exist, so a
// missing file or folder counts as outside. The added slash keeps "/opt/plugins2/a.so" from
// matching the folder "/opt/plugins".
bool insideFolder(const QString& file, const QString& folder) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalFile.isEmpty() &&
           canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

// Why a component file may not be loaded: it, or its folder, could have been
// replaced by someone other than root or the user running the program.
QString unsafeComponent(const QString& file) {
    const uint me = uint(::geteuid());
    // The folder is tested as well as the file, because write access to a folder is enough to swap
    // a file in it, whatever the file's own permissions say.
    for (const QFileInfo& item : {QFileInfo(file), QFileInfo(QFileInfo(file).absolutePath())}) {
        const QString what = item.isDir() ? QStringLiteral("la cartella %1").arg(item.absoluteFilePath())
                                          : QStringLiteral("il file %1").arg(item.absoluteFilePath());
        if (item.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
            return what + QStringLiteral(" è scrivibile da altri utenti");
        if (item.ownerId() != 0 && item.ownerId() != me)
            return what + QStringLiteral(" appartiene a un altro utente");
    }
    return {};
}

}  // namespace

Extensions::Extensions(QString pluginFolder, QString settingsAppName)
    : pluginFolder_(std::move(pluginFolder)), settingsAppName_(std::move(settingsAppName)) {}

// Components are not told through Done here; a program that is quitting calls UnloadExtensions
// first.
Extensions::~Extensions() { ReleaseExtensions(); }

// A relative path is taken in the plugin folder; any path outside it is refused.
QString Extensions::resolvePlugin(const QString& listedPath) const {
    // Listed paths may use backslashes, which are ordinary characters in a Unix file name:
    // "sub\a.so" has to become "sub/a.so" before it is joined to the plugin folder.
    QString path = QString(listedPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) return {};
    if (QFileInfo(path).isRelative()) path = QDir(pluginFolder_).filePath(path);
    return insideFolder(path, pluginFolder_) ? QFileInfo(path).canonicalFilePath() : QString();
}

// The path and permission checks come before the loader is used, because loading a library already
// runs code in it. On failure info.Component stays null, and that, not the returned text, is what
// LoadExtensions tests.
QString Extensions::startComponent(ExtensionInfo& info) {
    info.Path = resolvePlugin(info.Path);
    if (info.Path.isEmpty()) return QStringLiteral("il file non si trova nella cartella dei componenti");
    if (const QString unsafe = unsafeComponent(info.Path); !unsafe.isEmpty()) return unsafe;
    QString error;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto loader = std::make_shared<QPluginLoader>(info.Path);
        // Metadata can be read without loading the library, so a file that names another component
        // is turned away before any of its code runs. The identifiers are compared without regard
        // to case.
        const QString progId = loader->metaData().value(QStringLiteral("MetaData")).toObject()
                                   .value(QStringLiteral("ProgID")).toString();
        if (progId.compare(info.ProgID, Qt::CaseInsensitive) != 0) {
            error = loader->metaData().isEmpty() ? loader->errorString()
                                                 : QStringLiteral("il file contiene il componente \"%1\"").arg(progId);
            continue;
        }
        if (QObject* instance = loader->instance()) {
            // The cast succeeds only when the plugin declares the same interface id, version
            // included; otherwise it gives null and the entry is refused.
            if (auto* component = qobject_cast<ext::Extension*>(instance)) {
                info.Component = component;
                info.loader = loader;
                return {};
            }
            error = QStringLiteral("il componente non offre l'interfaccia delle estensioni di questa versione");
        } else {
            error = loader->errorString();
        }
        loader->unload();
    }
    return error;
}

void Extensions::initComponent(ExtensionInfo& info) {
    try {
        // If one component answers a wrapper, the next Init receives that wrapper. When Init
        // throws, application_ keeps its former value and the component stays in the table, so it
        // is still offered hooks.
        if (ext::ExtensionApplication* replaced = info.Component->Init(application_)) application_ = replaced;
    } catch (...) {
        MngError(AppError(ErrComponentFailed, QStringLiteral("Il componente %1 non si è avviato.").arg(info.ProgID)),
                 QStringLiteral("Inizializzazione componenti esterni"));
    }
}

void Extensions::LoadExtensions(const std::vector<ExtensionListEntry>& entries,
                                ext::ExtensionApplication* application,
                                const std::function<void(const QString&)>& status) {
    ReleaseExtensions();
    application_ = application;
    auto store = OpenUserSettingsStore(settingsAppName_);
    for (const ExtensionListEntry& entry : entries) {
        if (status) status(QStringLiteral("Caricamento moduli personalizzati in corso..."));
        ExtensionInfo info{entry.ProgID, entry.Version, entry.Path, entry.SourceFile, nullptr, nullptr};
        const QString group = QStringLiteral("AddIns/") + entry.ProgID + QLatin1Char('/');
        const QString error = startComponent(info);
        if (!info.Component) {
            qCWarning(lcMainWindow) << "component" << entry.ProgID << "not started:" << error;
            ShowMessage(kExtensionStartFailed + entry.ProgID, QString(), PromptIcon::Warning);
            table_.push_back(std::move(info));
            if (entry.fromIni) break;
            continue;
        }
        // The comparison has to come before the setValue calls, which overwrite the stored values.
        // It uses the resolved path, not the listed one. On a first load the stored path is empty
        // and so differs, which sets "Last Update" as well.
        const bool changed =
            store->value(group + QStringLiteral("Version")).toString().compare(entry.Version, Qt::CaseInsensitive) != 0 ||
            store->value(group + QStringLiteral("Path")).toString().compare(info.Path, Qt::CaseInsensitive) != 0;
        store->setValue(group + QStringLiteral("Version"), entry.Version);
        store->setValue(group + QStringLiteral("Path"), info.Path);
        if (changed) store->setValue(group + QStringLiteral("Last Update"), StoredDateTimeText(Now()));
        // info is moved away here, so Init has to work on the element now stored in the table.
        table_.push_back(std::move(info));
        initComponent(table_.back());
    }
    if (status) status(QString());
}

// With answers -9, 0 from the first two components, the second one's 0 is returned and a third
// never sees the hook. Entries without a Component are passed over.
int Extensions::RunExtensionHook(const QVariant& hook, QVariant* reply) {
    for (ExtensionInfo& info : table_) {
        if (!info.Component) continue;
        int answer = ext::HookNotInterested;
        for (;;) {
            try {
                answer = info.Component->Exec(hook);
            } catch (...) {
                answer = ErrComponentFailed;
                const int choice = MngError(
                    AppError(ErrComponentFailed, QStringLiteral("Errore nel componente %1.").arg(info.ProgID)),
                    kHookTitle);
                // Retry calls Exec again with the same hook. Any other choice ends the broadcast
                // with 440, since that value differs from HookNotInterested and is returned below.
                if (choice == ErrAnswerRetry) continue;
                if (choice == ErrAnswerLeave) return answer;
            }
            break;
        }
        if (answer == ext::HookNotInterested) continue;
        if (answer == ext::HookHandled && reply) {
            // If the component throws here, the caller's reply keeps its former value and the
            // answer is still HookHandled.
            try {
                *reply = info.Component->GetRetValue();
            } catch (...) {
            }
        }
        return answer;
    }
    return ext::HookNotInterested;
}

void Extensions::UnloadExtensions() {
    for (ExtensionInfo& info : table_) {
        if (!info.Component) continue;
        // A failing Done is ignored so that the remaining components are still told.
        try {
            info.Component->Done();
        } catch (...) {
        }
    }
    ReleaseExtensions();
}

// Destroying a QPluginLoader does not unload its library; only an explicit unload() asks for that.
// application_ is left as it was.
void Extensions::ReleaseExtensions() {
    // The plugin libraries stay mapped: a component's objects may still be referenced by windows.
    table_.clear();
}

void Extensions::ReinitExtensions(ext::ExtensionApplication* application) {
    // Starting again from the given application rebuilds the chain of wrappers instead of stacking
    // new ones on the old.
    application_ = application;
    for (ExtensionInfo& info : table_)
        if (info.Component) initComponent(info);
}

}  // namespace velmarp
