// A test extension component: answers the hook "Ping" with the reply "pong",
// the hook "Inits" with how often it was initialised and the fiscal year it
// saw last, "ViewGetActions" with one action of its own for the viewer
// (caption: the viewer's title), "Automatismo" with the kind of an accounting
// causal asked of the application by name, "Call" with the answer of any
// member of the application called with the arguments given, and the command
// "activex\saluta" by running a command of the program; on Done it writes a
// status text. It adds the statistic "Margini dei servizi" to the statistics
// window ("StatInit") and, chosen, asks for the services' margins at the
// chosen cost shown in a view ("STATEXEC": grouping 6, output option 3).
#include <QObject>

#include "VelmarpExtension.h"

class AnswerExtension : public QObject, public velmarp::ext::Extension {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMARP_EXTENSION_IID FILE "answer.json")
    Q_INTERFACES(velmarp::ext::Extension)
public:
    velmarp::ext::ExtensionApplication* Init(velmarp::ext::ExtensionApplication* application) override {
        app_ = application;
        ++inits_;
        year_ = application->AppParams(QStringLiteral("ESERCIZIO")).toInt();
        return nullptr;
    }
    int Exec(const QVariant& hook) override {
        if (hook.typeId() == QMetaType::QString) {
            if (hook.toString() != QLatin1String("saluta")) return velmarp::ext::HookNotInterested;
            app_->Exec(QStringLiteral("documenti\\prof\\") + app_->AppParams(QStringLiteral("IDAZIENDA")).toString());
            return velmarp::ext::HookHandled;
        }
        const QVariantList args = hook.toList();
        if (args.value(0).toString() == QLatin1String("Inits")) {
            reply_ = QStringLiteral("%1 %2").arg(inits_).arg(year_);
            return velmarp::ext::HookHandled;
        }
        if (args.value(0).toString() == QLatin1String("ViewGetActions")) {
            const QObject* viewer = args.value(1).value<QObject*>();
            const QString title = viewer ? viewer->property("windowTitle").toString() : QString();
            reply_ = QVariantList{QString(), QStringLiteral("activex\\prova;Da ") + title + QStringLiteral(";servizi;;1")};
            return velmarp::ext::HookHandled;
        }
        if (args.value(0).toString() == QLatin1String("StatInit")) {
            QMetaObject::invokeMethod(args.value(1).value<QObject*>(), "AddExtensionKind",
                                      Q_ARG(QString, QStringLiteral("Margini dei servizi")), Q_ARG(int, MarginsItem));
            return velmarp::ext::HookHandled;
        }
        if (args.value(0).toString() == QLatin1String("STATEXEC")) {
            if (args.value(2).toInt() != MarginsItem) return velmarp::ext::HookNotInterested;
            reply_ = QVariantList{1, QStringLiteral("margini.rpt"), QStringLiteral("Margini"), 3, 6, QString()};
            return velmarp::ext::HookHandled;
        }
        if (args.value(0).toString() == QLatin1String("Call")) {
            reply_ = app_->Call(args.value(1).toString(), args.value(2).toList());
            return velmarp::ext::HookHandled;
        }
        if (args.value(0).toString() == QLatin1String("Automatismo")) {
            reply_ = app_->Call(QStringLiteral("GetAutomatismo"), {args.value(1)});
            return velmarp::ext::HookHandled;
        }
        if (args.value(0).toString() != QLatin1String("Ping")) return velmarp::ext::HookNotInterested;
        reply_ = QStringLiteral("pong ") + args.value(1).toString();
        return velmarp::ext::HookHandled;
    }
    QVariant GetRetValue() override { return reply_; }
    void Done() override {
        if (app_) app_->AppMsg(QStringLiteral("Componente di prova chiuso"));
    }

private:
    static constexpr int MarginsItem = 77;
    velmarp::ext::ExtensionApplication* app_ = nullptr;
    QVariant reply_;
    int inits_ = 0;
    int year_ = 0;
};

#include "AnswerExtension.moc"
