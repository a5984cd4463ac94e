/*
 * Turns a box's text into a validation code and shows the message for a code that is not 0.
 */
#include "dialogs/ValueCheck.h"

#include "core/Prompt.h"
#include "core/Value.h"
#include "forms/ValidationCodes.h"
#include "text/DateUtils.h"
#include "text/TypedEntry.h"

namespace velmarp {

int CheckValueText(const QString& text, ValueKind kind, int maxLength, bool required) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return required ? 1 : 0;
    // The length is that of the untrimmed text, so outer blanks count, and it is tested before the
    // kind. Eleven characters against a limit of 10 give 265; a limit of 0 or less means none.
    if (maxLength > 0 && text.size() > maxLength) return 255 + maxLength;
    switch (kind) {
        case ValueKind::Number:
            return ReadNumberEntry(trimmed) ? 0 : 10;
        case ValueKind::Date:
            return Value(NormalizeDateText(trimmed)).tryDateTime() ? 0 : 15;
        case ValueKind::Text:
            return 0;
    }
    return 0;
}

bool ShowValueError(int code, const QString& title) {
    if (code == 0) return true;
    ShowMessage(forms::ValidationMessage(code), title, PromptIcon::Warning);
    return false;
}

}  // namespace velmarp
