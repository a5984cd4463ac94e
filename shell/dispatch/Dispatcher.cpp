#include "dispatch/Dispatcher.h"

#include <optional>

#include "KeyRights.h"

#include "core/Prompt.h"
#include "core/RunningOperation.h"
#include "dispatch/KnownCommands.h"
#include "errors/ErrorReporter.h"

namespace velmarp {

namespace {

QString handlerKey(const QString& group, const QString& view) {
    return group.toLower() + QLatin1Char('\\') + view.toLower();
}

}  // namespace

Dispatcher::Dispatcher(RightsReader rights, std::function<void()> resetHint)
    : rights_(std::move(rights)), resetHint_(std::move(resetHint)) {}

void Dispatcher::registerCommand(const QString& group, const QString& view, CommandHandler handler,
                                 KeyNamer names) {
    handlers_.insert(handlerKey(group, view), std::move(handler));
    if (names) namers_.insert(handlerKey(group, view), std::move(names));
    else namers_.remove(handlerKey(group, view));
}

bool Dispatcher::hasHandler(const QString& group, const QString& view) const {
    return handlerFor(group.toLower(), view.toLower()) != nullptr;
}

const CommandHandler* Dispatcher::handlerFor(const QString& group, const QString& view) const {
    auto it = handlers_.constFind(handlerKey(group, view));
    if (it == handlers_.constEnd()) it = handlers_.constFind(handlerKey(group, QStringLiteral("*")));
    return it == handlers_.constEnd() ? nullptr : &it.value();
}

// A "group\view" key's row, or the row standing for it when the profile has
// none of its own (a document type takes "documenti\0").
QStringList Dispatcher::rightsOf(const QString& key) const {
    const QStringList value = rights_(key);
    const QString fallback = host::FallbackRightsKey(key);
    if (fallback.isEmpty() || !value.value(0).trimmed().isEmpty()) return value;
    return rights_(fallback);
}

// The strictest level of the key and each of its shorter forms down to
// "group\view": a key with arguments cannot pass where the menu entry it
// comes from is denied, and a sub-key ("zaru\servizi\0") restricts its window.
QString Dispatcher::levelOf(const CommandKey& key, const RightsReader& rights) const {
    return host::StrictestFormLevel(key.text(), rights);
}

// A key redirected to another group is held to both keys, and a key whose
// view names another (a page) to that one too.
QStringList Dispatcher::keysHeldTo(const CommandKey& key) const {
    QStringList keys{key.text()};
    const QString redirect = RedirectedGroup(key.group(), key.view());
    const std::optional<CommandKey> target =
        redirect.isEmpty() ? std::nullopt : std::optional<CommandKey>(key.withGroup(redirect));
    if (target) keys << target->text();
    const CommandKey& carried = target ? *target : key;
    if (const auto namer = namers_.constFind(handlerKey(carried.group(), carried.view())); namer != namers_.constEnd())
        keys << CommandKey((*namer)(carried)).text();
    return keys;
}

QString Dispatcher::KeyLevel(const QString& text, const RightsReader& rights) const {
    QString level = QString();
    for (const QString& held : keysHeldTo(CommandKey(text))) level = host::StricterLevel(level, levelOf(CommandKey(held), rights));
    return level;
}

QString Dispatcher::RefusalText(const QString& text) const {
    const QString needed = QStringLiteral("view");
    const CommandKey key(text);
    for (const QString& held : keysHeldTo(key))
        if (const QString form = host::RefusingForm(held, needed, rights_); !form.isEmpty())
            return host::KeyDeniedText(form, needed);
    return host::KeyDeniedText(key.text(), needed);
}

bool Dispatcher::runHandler(const CommandHandler& handler, const Command& command) {
    for (;;) {
        try {
            return handler(command);
        } catch (const std::exception& e) {
            if (MngError(e, kCommandTitle) != ErrAnswerRetry) return true;
        }
    }
}

bool Dispatcher::RunCommand(const QString& text) {
    CommandKey key(text);
    if (key.text().isEmpty()) return true;
    if (!IsCommandGroup(key.group())) return false;
    if (const std::optional<QString> running = RunningOperation::current()) {
        ShowMessage(QStringLiteral("Operazione in corso (%1): attendere che termini prima di eseguire altri comandi.")
                        .arg(*running),
                    kCommandTitle, PromptIcon::Information);
        return false;
    }

    Command command{key, {}};
    if (key.group() == QLatin1String("window")) {
        const CommandHandler* handler = handlerFor(key.group(), key.view());
        return handler ? runHandler(*handler, command) : true;
    }

    // A key redirected to another group is carried out under that group.
    const QString redirect = RedirectedGroup(key.group(), key.view());
    const std::optional<CommandKey> target =
        redirect.isEmpty() ? std::nullopt : std::optional<CommandKey>(key.withGroup(redirect));
    try {
        if (rights_) {
            const QString level = KeyLevel(key.text(), rights_);
            if (!host::LevelMayView(level)) {
                ShowMessage(RefusalText(key.text()), kCommandTitle, PromptIcon::Warning);
                return false;
            }
            command.rights = QStringList{level.toUpper()} + rightsOf(key.rightsKey()).mid(1);
        }
    } catch (const std::exception& e) {
        // Rights that cannot be read do not let the command through.
        MngError(e, kCommandTitle);
        return false;
    }
    while (command.rights.size() < 3) command.rights << QString();
    if (resetHint_) resetHint_();

    if (target) command.key = *target;
    const QString group = command.key.group();
    const QString view = command.key.view();

    if (const CommandHandler* handler = handlerFor(group, view)) return runHandler(*handler, command);
    if (IsCommandView(group, view)) ShowMessage(kNotYetAvailable, kCommandTitle, PromptIcon::Information);
    return true;
}

}  // namespace velmarp
