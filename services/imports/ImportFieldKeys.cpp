/*
 * Gives a field its focus and key behaviour through an event filter, and builds the lookup lists
 * that its list key can open. A key press is tried as the list key, then as Enter, and what
 * remains goes to the common field keys. A choice from a list runs the field's check and then
 * leaves the field by a simulated Tab, the same step that Enter takes.
 */
#include "imports/ImportFieldKeys.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "ProgramHost.h"
#include "browse/BrowseSql.h"
#include "db/Connection.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FormKeys.h"
#include "imports/ImportWindowParts.h"

namespace velmarp::services {

namespace {

// sendEvent delivers at once, so the event can live on the stack and has been handled when this
// returns.
void MoveOn(QWidget* field) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &tab);
}

// The field is the filter's parent and deletes it, so field_ stays valid as long as the filter
// exists.
class FieldKeys : public QObject {
public:
    FieldKeys(QWidget* field, ImportListMaker list, std::function<void()> checkChosen)
        : QObject(field), field_(field), list_(std::move(list)), checkChosen_(std::move(checkChosen)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_) return false;
        if (event->type() == QEvent::FocusIn) {
            host::Host().Hint(field_->toolTip());
            forms::SelectOnFocus(field_);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int keyDown = forms::KeyDownValue(key);
        // Without a list maker the list key falls through to the tests below. With one, the key is
        // consumed even when no list opens or nothing is chosen.
        if (keyDown == forms::ListKey() && list_) {
            OpenImportFieldList(field_, list_(), checkChosen_);
            return true;
        }
        // Stays null for a combo box or another widget, and is passed on as null to
        // ApplyFieldKeys. Widgets other than line edits and combo boxes do not get Enter turned
        // into Tab.
        auto* line = qobject_cast<QLineEdit*>(field_);
        if (keyDown == forms::KeyEnter && (line || qobject_cast<QComboBox*>(field_))) {
            MoveOn(field_);
            return true;
        }
        return forms::ApplyFieldKeys(line, key, false);
    }

private:
    QWidget* field_;
    ImportListMaker list_;
    std::function<void()> checkChosen_;
};

forms::FieldList BrowseList(const QString& key, const QString& target) {
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return {};
    return registries::BrowseList(context->connection(), key, target, host::Host().Session().CodCustom);
}

}  // namespace

// The callbacks are kept until the field is destroyed, so whatever they capture must live as long.
void WatchImportField(QWidget* field, ImportListMaker list, std::function<void()> checkChosen) {
    field->installEventFilter(new FieldKeys(field, std::move(list), std::move(checkChosen)));
}

// A disabled field or an unset list is turned away before the focus changes. When the list closes
// without a choice, the focus has already been set to the field and no check runs.
bool OpenImportFieldList(QWidget* field, const forms::FieldList& list, const std::function<void()>& checkChosen) {
    if (!field->isEnabled() || !list.isSet()) return false;
    field->setFocus();
    if (!forms::OpenFieldList(field, list)) return false;
    if (checkChosen) checkChosen();
    MoveOn(field);
    return true;
}

forms::FieldList ClientsList(const QString& target) { return BrowseList(QStringLiteral("CLIENTI"), target); }

forms::FieldList CatalogueList(const QString& target) { return BrowseList(QStringLiteral("ARTICOLI"), target); }

forms::FieldList ServicesByKindList(const QString& target) {
    forms::FieldList list;
    // A TipoZaru of 1 shows as "Spesa"; a value outside 0 to 2, or a null, shows an empty kind.
    // The alias Codice is named again below as the field taken and browsed, so it must change in
    // all three places.
    list.source = QStringLiteral(
        "SELECT CodArt AS Codice, Descrizione, CASE TipoZaru WHEN 0 THEN 'Onorario' WHEN 1 THEN 'Spesa' "
        "WHEN 2 THEN 'C.P.A.' ELSE '' END AS Tipo, PrezzoStd AS Prezzo FROM Articoli ORDER BY CodArt");
    list.fields = QStringLiteral("Codice");
    list.targets = target;
    list.title = QStringLiteral("Servizi");
    list.browseField = QStringLiteral("Codice");
    return list;
}

}  // namespace velmarp::services
