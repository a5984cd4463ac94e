#pragma once
// The keys and hint of a field of the import windows, as in every data
// window: on focus the whole text is selected and the field's tooltip becomes
// the task panel's hint; Enter moves on as Tab does; the keypad's decimal
// point types a comma; the list key opens the field's lookup list, and a
// chosen row is checked and moves the focus on as Tab would.

#include <functional>

#include "forms/FieldTable.h"

class QWidget;

namespace velmarp::services {

// The list of a field, made when the list key is pressed (unset: no list).
using ImportListMaker = std::function<forms::FieldList()>;

// `checkChosen` runs after a row was chosen from the list, before the focus
// moves on (the field's own check: it fills the description beside it).
void WatchImportField(QWidget* field, ImportListMaker list = {}, std::function<void()> checkChosen = {});

// The list behind the field: shown, and on a choice checked and left as Tab
// leaves it; true when a row was chosen.
bool OpenImportFieldList(QWidget* field, const forms::FieldList& list, const std::function<void()>& checkChosen);

// The clients' list and the catalogue's browse list, the chosen code going
// into the field `target`; unset while no company is open.
forms::FieldList ClientsList(const QString& target);
forms::FieldList CatalogueList(const QString& target);
// The catalogue's services with their kind and standard price.
forms::FieldList ServicesByKindList(const QString& target);

}  // namespace velmarp::services
