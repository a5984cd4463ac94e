#pragma once
// An error that the error reporter can show: the system's error number and
// a description. The data and file layers throw subclasses of AppError.

#include <QString>
#include <stdexcept>

namespace velmarp {

struct ErrorInfo {
    long number = 0;
    QString description;
};

class AppError : public std::runtime_error {
public:
    AppError(long number, const QString& description)
        : std::runtime_error(description.toStdString()), info_{number, description} {}
    const ErrorInfo& info() const { return info_; }
    long number() const { return info_.number; }
    const QString& description() const { return info_.description; }

private:
    ErrorInfo info_;
};

}  // namespace velmarp
