#pragma once
// Fields of whole numbers. A numeric field whose display format shows no
// decimals ("0", "0000", "#,##0") holds whole numbers: its check
// (CheckField) refuses a number with decimals ("1,5") as no number. The
// field builder marks such fields from their format; a window that builds a
// field by hand marks it itself.

class QString;
class QWidget;

namespace velmarp::forms {

bool IsWholeNumberFormat(const QString& displayFormat);
void MarkWholeNumberField(QWidget* control);

}  // namespace velmarp::forms
