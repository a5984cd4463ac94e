#pragma once
// A window that an extension component links to a data window: it records
// the commands it receives ("COMMAND argument", or the command alone).

#include <QStringList>
#include <QWidget>

#include "forms/ControlValue.h"
#include "forms/DataForm.h"

namespace velmarp::test {

class LinkRecorder : public QWidget, public forms::DataForm {
public:
    QStringList received;

    void Init() override {}
    void Clear() override {}
    void ShowData() override {}
    bool SaveData() override { return true; }
    bool DataOK() override { return true; }
    bool Delete() override { return false; }
    bool Validate(int, QWidget*, int, int) override { return true; }
    void Lookup(QWidget*, int&, int, int) override {}
    void Exec(const QString& name, const Value& argument, int) override {
        received << (name + QLatin1Char(' ') + forms::DisplayText(argument)).trimmed();
    }
    void Browse(QWidget*, int, int) override {}
};

}  // namespace velmarp::test
