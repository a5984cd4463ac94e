#pragma once
// The command groups and views the program knows. A known view whose window
// is not part of this build answers that the function is not yet available;
// a view the program does not list does nothing.

#include <QString>
#include <QStringList>

namespace velmarp {

// True for every group the dispatcher answers for.
bool IsCommandGroup(const QString& group);
// True for a view the program carries out (any view of the groups that take
// a free name: documenti, view, activex, window).
bool IsCommandView(const QString& group, const QString& view);
// Every "group\view" the program knows, in no particular order; a group
// that takes any view has the one view "*".
QStringList KnownCommandKeys();
// The group a view of "zaru" is carried out under ("vendite", "magazzino"),
// empty when it is zaru's own.
QString RedirectedGroup(const QString& group, const QString& view);

}  // namespace velmarp
