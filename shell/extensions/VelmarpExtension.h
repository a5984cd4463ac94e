#pragma once
// The interface an extension component implements: a Qt plugin loaded from
// the installation's plugin folder. This header is all a component needs of
// the program (it includes only QtCore); components never link the
// program's libraries. The interface id carries its version: a component
// built against another version is not loaded.
//
// The plugin's metadata (Q_PLUGIN_METADATA FILE) names the component:
//   { "ProgID": "Studio.Estensione" }
// and the company's extension list names the component by that identifier.
//
// No exception may leave a member of the interface.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>

namespace velmarp::ext {

// Hook answers.
inline constexpr int HookHandled = 0;
inline constexpr int HookNotInterested = -9;

// What a component may ask of the program.
class ExtensionApplication {
public:
    virtual ~ExtensionApplication() = default;
    // Carries out a command key as a menu entry would; false when the key is
    // unknown or the user's profile may not run it.
    virtual bool Exec(const QString& commandKey) = 0;
    // A session value by name (IDAZIENDA, USERNAME, ESERCIZIO ...).
    virtual QVariant AppParams(const QString& name) const = 0;
    // The activity text of the status bar ("Pronto" when empty).
    virtual void AppMsg(const QString& text) = 0;
    // Any member of the application object by name, with its arguments and
    // answer as plain values (out arguments come back in a list after the
    // answer): "GetAutomatismo", "ShowView", "GetSetting" ... A member this
    // version does not carry out yet says so to the user and answers nothing.
    virtual QVariant Call(const QString& member, const QVariantList& arguments) = 0;
};

class Extension {
public:
    virtual ~Extension() = default;
    // Receives the application; answers the application the program goes on
    // handing to the next components (the same one, a wrapper of it), or
    // nullptr to leave it as it is.
    virtual ExtensionApplication* Init(ExtensionApplication* application) = 0;
    // A hook: a list whose element 0 is the hook's name and whose further
    // elements are its arguments, or a bare name (text) for a command of the
    // "activex" group. Answers HookHandled, HookNotInterested or a value the
    // hook defines (a veto).
    virtual int Exec(const QVariant& hook) = 0;
    // The reply of the last Exec that answered HookHandled.
    virtual QVariant GetRetValue() = 0;
    // The component is about to be released (the program is quitting).
    virtual void Done() = 0;
};

}  // namespace velmarp::ext

#define VELMARP_EXTENSION_IID "it.velmarp.Extension/2.0"
Q_DECLARE_INTERFACE(velmarp::ext::Extension, VELMARP_EXTENSION_IID)
