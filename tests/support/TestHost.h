/*
 * Puts a test in the place of the program host by passing each overridden call to a std::function
 * the test may set. A function left unset gives an empty or negative answer, except for key
 * rights, which come from the base class. The object registers itself when made and leaves the
 * host null when it goes, not the one that was there before.
 */
#pragma once
// A program host for tests: installed while it lives, it answers what the
// test sets and "nothing there" to everything else, as the default host does.

#include <functional>

#include "ProgramHost.h"

namespace velmarp::test {

class TestHost : public host::ProgramHost {
public:
    TestHost() { host::SetProgramHost(this); }
    ~TestHost() override { host::SetProgramHost(nullptr); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    std::function<std::optional<QString>(const documents::DocumentContext&, int esercizio, long long numero)> dueDates;
    std::function<std::optional<int>(const documents::DocumentContext&, int esercizio, long long numRegMag, int sign,
                                     QStringList* warnings)>
        creaScadenze;
    std::function<QString(const documents::DocumentContext&, int esercizio, long long numero)> dueDateWarning;
    std::function<QString(const QString& code)> vatClass;
    std::function<int(const QVariantList& event, QVariant* reply)> hooks;
    std::function<bool(const QString& key)> commands;
    std::function<QStringList(const QString& key)> rights;

    std::optional<QString> DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio,
                                                    long long numero) override {
        // Calling an empty std::function throws std::bad_function_call, so each override tests its
        // function first.
        return dueDates ? dueDates(context, esercizio, numero) : std::nullopt;
    }
    std::optional<int> CreaScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag,
                                    int sign, QStringList* warnings) override {
        return creaScadenze ? creaScadenze(context, esercizio, numRegMag, sign, warnings) : std::nullopt;
    }
    QString AvvisoScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numero) override {
        return dueDateWarning ? dueDateWarning(context, esercizio, numero) : QString();
    }
    QString GetClasseIva(const QString& code) override { return vatClass ? vatClass(code) : QString(); }
    int RaiseHook(const QVariantList& event, QVariant* reply) override {
        // Without a function the reply is left as the caller passed it.
        return hooks ? hooks(event, reply) : host::NoExtensionAnswered;
    }
    // False when no function is set as well as when the function returns false.
    bool RunCommand(const QString& key) override { return commands && commands(key); }
    QStringList KeyRights(const QString& key) override {
        // The qualified name reaches the base class's version; an unqualified call would come back
        // here without end.
        return rights ? rights(key) : host::ProgramHost::KeyRights(key);
    }
};

}  // namespace velmarp::test
