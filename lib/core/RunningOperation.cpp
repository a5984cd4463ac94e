/*
 * The outermost instance sets one shared title and clears it when destroyed; nested instances find
 * it set and leave it alone.
 */
#include "core/RunningOperation.h"

namespace velmarp {

namespace {
std::optional<QString>& running() {
    static std::optional<QString> title;
    return title;
}
}  // namespace

RunningOperation::RunningOperation(const QString& title) : outermost_(!running()) {
    if (outermost_) running() = title;
}

RunningOperation::~RunningOperation() {
    if (outermost_) running().reset();
}

std::optional<QString> RunningOperation::current() { return running(); }

}  // namespace velmarp
