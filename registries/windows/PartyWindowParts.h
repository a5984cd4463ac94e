#pragma once
// What the party windows (the client card and the other parties' window)
// share: the action list with the extension components' actions, an
// extension action run (saving first when it asks), the visit-day and state
// lists, and the buttons around the record buttons.

#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QObject;
class QPushButton;
class QWidget;

namespace velmarp {
class Value;
}

namespace velmarp::forms {
class RecordForm;
}

namespace velmarp::registries {

// The entries of an "&Azioni..." popup: key, caption and icon each.
struct ActionList {
    QStringList keys, captions, icons;
    void add(const QString& key, const QString& caption, const QString& icon = QString());
    void addSeparator();
    // The actions an extension component answers to `hook` ("key;caption" each), after a separator.
    void addExtensionActions(const QString& hook, QObject* window);
    // Shows the popup; the chosen key, empty when none.
    QString choose() const;
};

// An extension component's action: "...$SAVEBEFORE" saves the record first
// (DataOK and SaveData) and drops the action when that fails.
void RunExtensionAction(forms::RecordForm& window, const QString& key);

// The empty entry and the weekdays, Sunday first.
void FillVisitDays(QComboBox* combo);
// The state entry of a stored state ("n: ?" added for an unknown one).
void ShowPartyState(QComboBox* combo, const Value& state);
// The first state ("0: Attivo"), without the entries added for unknown states.
void ResetPartyState(QComboBox* combo);

// "&Stampa" (cmd(4)) and "&Azioni..." (cmd(9)) before the record buttons,
// "&Esci" (cmd(99)) after them; "&Esci" closes the window.
struct PartyButtons {
    QPushButton* print;
    QPushButton* actions;
};
PartyButtons AddPartyButtons(QHBoxLayout* row, QWidget* window);

}  // namespace velmarp::registries
