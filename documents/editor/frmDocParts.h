#pragma once
// What the document editor's source files share: titles, the buttons' indexes,
// sizes in twips and the small helpers of its controls.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include "core/FixedDecimal.h"
#include "forms/FieldTable.h"
#include "text/TypedEntry.h"

namespace velmarp::documents::doc_detail {

inline const QString InitTitle = QStringLiteral("Inizializzazione documento");
inline const QString ShowTitle = QStringLiteral("Visualizzazione documento");
inline const char* const CausesValidation = "CausesValidation";
inline constexpr int TwipsPerPixel = 15;
inline constexpr int GridRowsStep = 50;

inline const QString GridHint = QStringLiteral(
    "Digitate il dettaglio del documento spostandovi tra le celle con il tasto Invio o con i tasti freccia. "
    "Premete F8 sulla cella Servizio per aprire l'elenco servizi. Se necessario aggiungete per ultimo il codice "
    "servizio relativo al contributo previdenziale.");

// The indexes of the window's buttons (cmd(n)).
enum Button { Conferma = 0, Pulisci = 1, Elimina = 3, Stampa = 4, GeneraXml = 20, Azioni = 80, Esci = 99 };

inline int px(int twips) { return twips / TwipsPerPixel; }

// The number a field or panel shows; 0 when it shows none.
inline Decimal8 shownNumber(const QString& text) { return ReadNumberEntry(text).value_or(Decimal8()); }

inline bool isTextBox(QWidget* w) { return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w); }

// Emptying or filling the grid enters its cells, which must not take the
// focus from the field the user is in.
class KeepFocusOutOf {
public:
    explicit KeepFocusOutOf(QWidget* grid) : grid_(grid), focus_(QApplication::focusWidget()) {}
    ~KeepFocusOutOf() {
        QWidget* now = QApplication::focusWidget();
        if (focus_ && now != focus_ && now && grid_->isAncestorOf(now) && !grid_->isAncestorOf(focus_))
            focus_->setFocus(Qt::OtherFocusReason);
    }
    KeepFocusOutOf(const KeepFocusOutOf&) = delete;
    KeepFocusOutOf& operator=(const KeepFocusOutOf&) = delete;

private:
    QWidget* grid_;
    QPointer<QWidget> focus_;
};

}  // namespace velmarp::documents::doc_detail
