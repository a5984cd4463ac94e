/*
 * Shows a window the first time and brings it forward after that, with IsLoaded telling the two
 * cases apart, and builds the confirm and quit row.
 */
#include "windows/WindowOpening.h"

#include <QBoxLayout>
#include <QPushButton>

#include "forms/FieldTableForm.h"
#include "windows/CommandButtons.h"

namespace velmarp::registries {

bool ShowOrBringForward(forms::FieldTableForm& window) {
    if (forms::BringForwardIfLoaded(window, window.IsLoaded)) return false;
    window.show();
    window.IsLoaded = true;
    return true;
}

void AddConfirmAndQuit(QBoxLayout* row, QWidget* window, const std::function<void()>& confirm) {
    QPushButton* ok = NamedButton(QStringLiteral("&Conferma"), QStringLiteral("cmd"), 0, window, true);
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, window, false);
    // Index 0 puts the button before whatever the row already holds; the stretch then pushes the
    // quit button to the far end.
    row->insertWidget(0, ok);
    row->addStretch();
    row->addWidget(quit);
    QObject::connect(ok, &QPushButton::clicked, window, confirm);
    QObject::connect(quit, &QPushButton::clicked, window, &QWidget::close);
}

}  // namespace velmarp::registries
