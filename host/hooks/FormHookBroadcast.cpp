/*
 * Sends form hooks to the loaded components through the program host and turns the numeric answer
 * and the reply list into a HookAnswer, the ending of the hook's name deciding how they are read.
 */
#include "hooks/FormHookBroadcast.h"

#include <QWidget>

#include "ProgramHost.h"

namespace velmarp::host {

int FormHookBroadcast::broadcast(const QVariantList& event, QVariant* reply) { return Host().RaiseHook(event, reply); }

forms::HookAnswer FormHookBroadcast::raise(const QString& hook, QWidget* window) {
    QVariant reply;
    forms::HookAnswer answer;
    answer.answer = Host().RaiseHook({hook, QVariant::fromValue<QObject*>(window)}, &reply);
    if (hook.endsWith(QLatin1String("Verify"), Qt::CaseInsensitive)) {
        if (answer.answer == NoExtensionAnswered) return answer;
        if (answer.answer != 0) {
            answer.valid = false;
            return answer;
        }
        // A missing element 0 counts as true, so answer 0 with an empty reply is valid.
        const QVariantList values = reply.toList();
        answer.valid = values.value(0, true).toBool();
        if (!answer.valid) {
            answer.message = values.value(1).toString();
            answer.controlKey = values.value(2).toString();
        }
    } else if (hook.endsWith(QLatin1String("Save"), Qt::CaseInsensitive)) {
        answer.valid = answer.answer <= 0;
    }
    return answer;
}

}  // namespace velmarp::host
