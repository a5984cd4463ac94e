/*
 * Keeps two lists of callbacks and runs them on the application: open steps in order of
 * registration, close steps in reverse, so that what was set up last is taken down first.
 */
#include "session/CompanySteps.h"

#include <exception>

#include "errors/ErrorReporter.h"

namespace velmarp {

void CompanySteps::onOpen(QString title, Step step) { open_.push_back({std::move(title), std::move(step)}); }

void CompanySteps::onClose(Step step) { close_.push_back(std::move(step)); }

void CompanySteps::runOpen(cApplication& app) const {
    for (const Named& named : open_) {
        try {
            named.step(app);
        } catch (const std::exception& e) {
            MngError(e, named.title);
        }
    }
}

void CompanySteps::runClose(cApplication& app) const {
    for (auto it = close_.rbegin(); it != close_.rend(); ++it) {
        try {
            (*it)(app);
        } catch (const std::exception& e) {
            // Close steps carry no title, so their failures share this one.
            MngError(e, QStringLiteral("Chiusura archivi"));
        }
    }
}

}  // namespace velmarp
