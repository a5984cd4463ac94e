/*
 * Builds the four record-move buttons in one loop, so a button's place in the arrow table is also
 * its name index and the number passed to the callback.
 */
#include "windows/CommandButtons.h"

#include <QBoxLayout>
#include <QPushButton>

namespace velmarp::registries {

void AddMoveButtons(QBoxLayout* row, QWidget* parent, const std::function<void(int direction)>& move) {
    const char* arrows[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = NamedButton(QString::fromLatin1(arrows[i]), QStringLiteral("cmdMove"), i, parent, false);
        QObject::connect(b, &QPushButton::clicked, parent, [move, i] { move(i); });
        row->addWidget(b);
    }
}

}  // namespace velmarp::registries
