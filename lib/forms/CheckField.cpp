/*
 * Validates one field or grid cell according to its kind and puts shorthand dates and times into
 * their full form. The value is read as display text, tested by the branch for its kind, and
 * written back only after it has passed. A field marked through MarkWholeNumberField gets a
 * stricter numeric test, the mark being kept on the widget itself as a dynamic property.
 */
#include "forms/CheckField.h"
#include "forms/WholeNumberFields.h"

#include <QVariant>
#include <QWidget>

#include "core/Clock.h"
#include "forms/ControlValue.h"
#include "forms/GridCells.h"
#include "text/Checks.h"
#include "text/TypedEntry.h"

namespace velmarp::forms {

namespace {

const char* const kWholeNumbers = "velmarpWholeNumbers";

// A typed number with nothing after the decimal comma but zeros: rounded down and up alike.
bool IsWholeNumberEntry(const QString& text) {
    const QString t = text.trimmed();
    // "12,00" gives 12 both ways and passes; "12,5" gives two different numbers and fails. Text
    // that does not parse leaves down empty and fails too.
    const auto down = FixedDecimal<0>::parseItalian(t, Rounding::Down);
    return down && down == FixedDecimal<0>::parseItalian(t, Rounding::Up);
}

bool IsPlain(int row, int col) { return row == -1 && col == -1; }

QString ReadValue(QWidget* control, GridCells* grid, int row, int col) {
    if (grid && !IsPlain(row, col)) return DisplayText(grid->cellValue(control, row, col));
    return DisplayText(ControlValue(control));
}

void WriteBack(QWidget* control, GridCells* grid, int row, int col, const QString& text) {
    if (grid && !IsPlain(row, col)) grid->setCellValue(control, row, col, text);
    else SetControlText(control, text);
}

}  // namespace

// At least one digit place is needed, so "" and "," are refused. "#,##0" passes, while "0.00"
// fails on its point.
bool IsWholeNumberFormat(const QString& displayFormat) {
    if (!displayFormat.contains(QLatin1Char('0')) && !displayFormat.contains(QLatin1Char('#'))) return false;
    for (const QChar c : displayFormat)
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && c != QLatin1Char(',')) return false;
    return true;
}

void MarkWholeNumberField(QWidget* control) { control->setProperty(kWholeNumbers, true); }

bool CheckField(QWidget* control, int kind, int maxLength, bool required, int& errorCode, int row, int col) {
    GridCells* grid = FindGridCells(control);
    const QString value = ReadValue(control, grid, row, col);
    if (value.isEmpty()) {
        if (!required) return true;
        errorCode = FieldRequired;
        return false;
    }
    QString normalised;
    switch (kind) {
    case CheckText:
        if (maxLength > 0 && value.size() > maxLength) errorCode = TooLongCode(maxLength);
        break;
    case CheckNumeric:
    case CheckNumber: {
        // The mark belongs to the whole widget, so it is consulted for plain controls only; grid
        // cells get the ordinary number test.
        const bool whole = IsPlain(row, col) && control->property(kWholeNumbers).toBool();
        if (whole ? !IsWholeNumberEntry(value) : !IsNumberEntry(value)) errorCode = FieldNotNumeric;
        break;
    }
    case CheckDate:
        if (auto d = ReadDateEntry(value, Today())) normalised = DateEntryText(*d);
        else errorCode = FieldBadDate;
        break;
    case CheckTime:
        if (auto t = ReadTimeEntry(value)) normalised = TimeEntryText(*t);
        else errorCode = FieldBadTime;
        break;
    case CheckEan13:
        if (!IsValidEAN13(value)) errorCode = FieldBadEan;
        break;
    default: break;
    }
    // The branches set errorCode only to refuse, so the caller must pass it in as FieldValid; a
    // code left from an earlier check would refuse a good value.
    if (errorCode != FieldValid) return false;
    // An entry already in full form is not rewritten, which spares the control a needless change.
    if (!normalised.isEmpty() && normalised != value) WriteBack(control, grid, row, col, normalised);
    return true;
}

}  // namespace velmarp::forms
