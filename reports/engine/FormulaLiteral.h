#pragma once
// The one way to put a value into a formula: as a literal of the report
// language, so a text with quotes stays one text ("l'uomo ""giusto""") and
// can never change the formula around it.

#include <QString>

#include "core/Value.h"

namespace velmarp::reports {

// A text between double quotes, inner double quotes doubled.
QString FormulaText(const QString& text);
// Any value as a literal: texts quoted, numbers in machine form ("1234.5"),
// TRUE/FALSE, dates as #yyyy-MM-dd HH:mm:ss#; Null and Empty as "".
QString FormulaLiteral(const Value& value);
// A formula assignment for a report call: name, "=" and the literal.
QString FormulaAssignment(const QString& name, const Value& value);

}  // namespace velmarp::reports
