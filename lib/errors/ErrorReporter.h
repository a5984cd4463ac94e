#pragma once
// The one error reporter: every procedure that touches data, files, printers
// or outside components hands its failure to MngError, which shows the
// Italian message for the error number under a title naming the operation,
// and answers what the procedure does next.

#include <QString>
#include <exception>

#include "core/AppError.h"

namespace velmarp {

// MngError's answers.
inline constexpr int ErrAnswerRetry = 0;  // run the failed step again
inline constexpr int ErrAnswerNext = 1;   // go on with the next step
inline constexpr int ErrAnswerLeave = 2;  // leave, rolling back what was begun

// Shows the box for the error through the current prompter and gives the
// answer. An empty title becomes the program title.
int MngError(const ErrorInfo& error, const QString& title);
int MngError(const AppError& error, const QString& title);
// Any other exception: an AppError keeps its number, running out of memory is
// error 7, anything else is error 0 with the exception's text.
int MngError(const std::exception& error, const QString& title);

// The text of the box for an error: "Errore " and the number, a line break,
// then the message for that number.
QString ErrorMessageText(const ErrorInfo& error);

// True only inside a development environment; a built program never is.
constexpr bool InDesignMode() { return false; }

}  // namespace velmarp
