// A test extension component: vetoes every save hook ("DocSave",
// "ListiniSave" ...: answer 1) and is not interested in anything else.
#include <QObject>

#include "VelmarpExtension.h"

class VetoExtension : public QObject, public velmarp::ext::Extension {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMARP_EXTENSION_IID FILE "veto.json")
    Q_INTERFACES(velmarp::ext::Extension)
public:
    velmarp::ext::ExtensionApplication* Init(velmarp::ext::ExtensionApplication*) override { return nullptr; }
    int Exec(const QVariant& hook) override {
        return hook.toList().value(0).toString().endsWith(QLatin1String("Save")) ? 1 : velmarp::ext::HookNotInterested;
    }
    QVariant GetRetValue() override { return {}; }
    void Done() override {}
};

#include "VetoExtension.moc"
