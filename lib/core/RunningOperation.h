#pragma once
// A long operation holding the company connection inside its transaction
// (a billing run): its progress window lets events through to keep painting,
// and while it runs no command may start on the same connection.

#include <QString>
#include <optional>

namespace velmarp {

class RunningOperation {
public:
    explicit RunningOperation(const QString& title);
    ~RunningOperation();
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;

    // The title of the outermost operation running, nullopt when none.
    static std::optional<QString> current();

private:
    bool outermost_;
};

}  // namespace velmarp
