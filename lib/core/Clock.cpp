#include "core/Clock.h"

#include "core/LocalDateTime.h"

namespace velmarp {
namespace {

class SystemClock : public Clock {
public:
    // Whole seconds: the local time of a second is worked out once (the zone
    // conversion is what costs), then given again until the next second.
    QDateTime now() const override {
        thread_local qint64 second = -1;
        thread_local QDateTime value;
        const qint64 current = QDateTime::currentMSecsSinceEpoch() / 1000;
        if (current != second) {
            const QDateTime local = QDateTime::fromSecsSinceEpoch(current);
            value = LocalDateTime(local.date(), local.time());
            second = current;
        }
        return value;
    }
};

const SystemClock systemClock;
const Clock* current = &systemClock;

}  // namespace

const Clock& CurrentClock() { return *current; }
void SetClock(const Clock* clock) { current = clock ? clock : &systemClock; }
QDateTime Now() { return current->now(); }
QDate Today() { return current->now().date(); }

}  // namespace velmarp
