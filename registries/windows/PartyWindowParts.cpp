/*
 * Supplies the pieces from which a party window is put together: popup entries, extension actions,
 * two combo lists and the outer buttons. An ActionList is filled in display order and shown with
 * choose(), whose key the window then acts on. ShowPartyState may lengthen the state combo, and
 * ResetPartyState cuts it back.
 */
#include "windows/PartyWindowParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVariant>

#include "clients/PartyStates.h"
#include "core/Value.h"
#include "forms/FormHooks.h"
#include "forms/RecordForm.h"
#include "menus/PopupMenus.h"
#include "windows/CommandButtons.h"

namespace velmarp::registries {

// The three lists have to stay equally long, since choose() joins them by position; an entry
// without an icon still adds an empty string.
void ActionList::add(const QString& key, const QString& caption, const QString& icon) {
    keys << key;
    captions << caption;
    icons << icon;
}

void ActionList::addSeparator() { add(QStringLiteral("-"), QStringLiteral("-")); }

void ActionList::addExtensionActions(const QString& hook, QObject* window) {
    QVariant reply;
    if (forms::RaiseHook({hook, QVariant::fromValue<QObject*>(window)}, &reply) != 0) return;
    const QVariantList offered = reply.toList();
    if (!offered.isEmpty()) addSeparator();
    for (const QVariant& action : offered) {
        const QString text = action.toString();
        add(text.section(QLatin1Char(';'), 0, 0), text.section(QLatin1Char(';'), 1));
    }
}

QString ActionList::choose() const {
    return ShowPopupMenu(keys.join(QLatin1Char(';')), captions.join(QLatin1Char(';')), icons.join(QLatin1Char(';')));
}

void RunExtensionAction(forms::RecordForm& window, const QString& key) {
    QString hook = key;
    const int dollar = key.indexOf(QLatin1Char('$'));
    if (dollar >= 0) {
        // "x1$SaveBefore" matches in any letter case and raises the hook "x1" after the save.
        // Another suffix is cut off too, but without saving.
        if (key.mid(dollar).toUpper() == QLatin1String("$SAVEBEFORE") && (!window.DataOK() || !window.SaveData()))
            return;
        hook = key.left(dollar);
    }
    forms::RaiseHook({hook, QVariant::fromValue<QObject*>(&window)});
}

void FillVisitDays(QComboBox* combo) {
    combo->addItem(QString());
    // Qt counts weekdays from Monday as 1, so day 1 asks for 7 (Sunday) and day 2 for 1 (Monday).
    for (int day = 1; day <= 7; ++day) combo->addItem(QLocale(QLocale::Italian).dayName(day == 1 ? 7 : day - 1));
}

void ShowPartyState(QComboBox* combo, const Value& state) {
    const QString entry = PartyStateEntry(state);
    if (combo->findText(entry) < 0) combo->addItem(entry);
    combo->setCurrentIndex(combo->findText(entry));
}

void ResetPartyState(QComboBox* combo) {
    combo->setCurrentIndex(0);
    while (combo->count() > 4) combo->removeItem(4);
}

PartyButtons AddPartyButtons(QHBoxLayout* row, QWidget* window) {
    QPushButton* print = NamedButton(QStringLiteral("&Stampa"), QStringLiteral("cmd"), 4, window, false);
    QPushButton* actions = NamedButton(QStringLiteral("&Azioni..."), QStringLiteral("cmd"), 9, window, false);
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, window, false);
    row->insertWidget(0, actions);
    // Inserted at 0 after the actions button, so it ends up to the left of it.
    row->insertWidget(0, print);
    row->addWidget(quit);
    QObject::connect(quit, &QPushButton::clicked, window, &QWidget::close);
    return {print, actions};
}

}  // namespace velmarp::registries
