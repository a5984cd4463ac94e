#pragma once
// Work that the higher subsystems do at every company open and close: the
// e-invoice object with its folders, the report object, the pass over the
// recurring services. The program registers them from its main(), in the
// order they run; the session runs them once the company and its context are
// open, and the close steps at log-off, change of company and quit.

#include <QString>
#include <functional>
#include <vector>

namespace velmarp {

class cApplication;

class CompanySteps {
public:
    using Step = std::function<void(cApplication&)>;

    // `title` names the step in the error message when it throws.
    void onOpen(QString title, Step step);
    void onClose(Step step);

    // Each step runs even when an earlier one failed: a failure is reported
    // (MngError with the step's title) and never stops the login.
    void runOpen(cApplication& app) const;
    void runClose(cApplication& app) const;

private:
    struct Named {
        QString title;
        Step step;
    };
    std::vector<Named> open_;
    std::vector<Step> close_;
};

}  // namespace velmarp
