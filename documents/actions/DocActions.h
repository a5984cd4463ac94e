#pragma once
// The editor's action menu: the entries a profile, a document type and the
// extension components offer, and the keys an extension action carries.

#include <QString>
#include <QStringList>
#include <vector>

namespace velmarp::documents {

struct DocAction {
    QString key, caption, icon;
};

// The entries in menu order: services import (with rights on
// "zaru\servizi"), detail export and import, a new destination, renumbering,
// lock and unlock (with rights on "zaru\docmgr"), deleting the due dates
// (types that keep them), then one entry per extension answer
// ("key;caption;icon"). Rights come from the program host.
std::vector<DocAction> GetAzioni(bool typeKeepsDueDates, const QStringList& extensionAnswers);

// The popup menu's three lists, each item followed by ";".
struct DocActionLists {
    QString keys, captions, icons;
};
DocActionLists ActionLists(const std::vector<DocAction>& actions);

// An extension key without its "$" suffix, and whether the suffix asks for a
// save first ("$SAVEBEFORE", any case).
struct ExtensionAction {
    QString key;
    bool saveBefore = false;
};
ExtensionAction SplitExtensionKey(const QString& key);

}  // namespace velmarp::documents
