#pragma once
// What extension components see of the application object: commands go
// through the dispatcher (so a component meets the same rights checks as a
// menu), session values, status texts and the members by name through
// cApplication.

#include <functional>

#include "app/cApplication.h"
#include "dispatch/Dispatcher.h"
#include "extensions/VelmarpExtension.h"

namespace velmarp {

class ExtensionApplicationAdapter : public ext::ExtensionApplication {
public:
    using ApplicationSource = std::function<cApplication*()>;
    ExtensionApplicationAdapter(Dispatcher& dispatcher, ApplicationSource application)
        : dispatcher_(dispatcher), application_(std::move(application)) {}

    bool Exec(const QString& commandKey) override { return dispatcher_.RunCommand(commandKey); }
    QVariant AppParams(const QString& name) const override {
        cApplication* app = application_();
        return app ? app->AppParams(name) : QVariant();
    }
    void AppMsg(const QString& text) override {
        if (cApplication* app = application_()) app->AppMsg(text);
    }
    QVariant Call(const QString& member, const QVariantList& arguments) override {
        cApplication* app = application_();
        return app ? app->Call(member, arguments) : QVariant();
    }

private:
    Dispatcher& dispatcher_;
    ApplicationSource application_;
};

}  // namespace velmarp
