#pragma once
// The time of day comes from one injected clock, never from the system
// directly, so that anything depending on "today" can be tested at any date.

#include <QDateTime>
#include <functional>

namespace velmarp {

class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock time (see LocalDateTime.h), to the second.
    virtual QDateTime now() const = 0;
};

// The clock in use: the system clock unless a test set another.
const Clock& CurrentClock();
// Replaces the clock; nullptr restores the system clock. The caller keeps ownership.
void SetClock(const Clock* clock);

QDateTime Now();
QDate Today();

// A clock that stands still at a given time until moved; for tests and replays.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }
    void advanceSeconds(qint64 s) { at_ = at_.addSecs(s); }

private:
    QDateTime at_;
};

}  // namespace velmarp
