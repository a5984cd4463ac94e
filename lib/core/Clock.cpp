#include "core/Clock.h"

#include "core/LocalDateTime.h"

namespace velmarp {
namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override {
        const QDateTime local = QDateTime::currentDateTime();
        const QTime t = local.time();
        return LocalDateTime(local.date(), QTime(t.hour(), t.minute(), t.second()));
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
