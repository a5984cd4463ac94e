#pragma once
// The command keys the registries carry out: archivi\clienti[\code] (the
// client card), archivi\dest[\type\code] (destinations) and
// tabelle\generali (the coded tables). Each window is one instance, shown as
// a child of the main window's area and brought forward when opened again.
// The dispatcher lives above the registries: app/ passes how to register a
// key and how to show a window.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace velmarp::registries {

// Carries out a key; `arguments` are the key's parts after group and view.
using CommandRun = std::function<bool(const QStringList& arguments)>;
using AddCommand = std::function<void(const QString& group, const QString& view, CommandRun run)>;
using ShowChild = std::function<void(QWidget* window)>;

void registerCommands(const AddCommand& add, const ShowChild& showChild);

}  // namespace velmarp::registries
