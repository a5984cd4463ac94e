#include "dialogs/ValueCheck.h"

#include "core/Prompt.h"
#include "core/Value.h"
#include "text/DateUtils.h"

namespace velmarp {

int CheckValueText(const QString& text, ValueKind kind, int maxLength, bool required) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return required ? 1 : 0;
    if (maxLength > 0 && text.size() > maxLength) return 255 + maxLength;
    switch (kind) {
        case ValueKind::Number:
            return Value(trimmed).tryDecimal() ? 0 : 10;
        case ValueKind::Date:
            return Value(NormalizeDateText(trimmed)).tryDateTime() ? 0 : 15;
        case ValueKind::Text:
            return 0;
    }
    return 0;
}

bool ShowValueError(int code, const QString& title) {
    QString text;
    if (code == 0) return true;
    if (code == 1)
        text = QStringLiteral("Il campo è obbligatorio.");
    else if (code == 10)
        text = QStringLiteral("Il valore digitato non è un numero valido.");
    else if (code == 15)
        text = QStringLiteral("Il valore digitato non è una data valida.");
    else if (code > 255)
        text = QStringLiteral("Il testo digitato supera la lunghezza massima di %1 caratteri.").arg(code - 255);
    else
        text = QStringLiteral("Il valore digitato non è valido.");
    ShowMessage(text, title, PromptIcon::Warning);
    return false;
}

}  // namespace velmarp
