#pragma once
// The colours of data-window fields. The system writes its colours as
// &HBBGGRR numbers (blue, green, red); BgrColor turns one into a QColor.

#include <QColor>
#include <cstdint>

class QWidget;

namespace velmarp::forms {

inline QColor BgrColor(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A field whose value was refused: &H8080FF, a light red.
inline QColor ErrorColor() { return BgrColor(0x8080FF); }
// Locked or disabled in the light style: &HFAFAFA.
inline QColor LightLockedColor() { return BgrColor(0xFAFAFA); }
// An editable field's background (the system's window-background colour).
QColor NormalColor();
// A locked field's background (the system's button-face colour).
QColor ButtonFaceColor();
// The background of hints and description boxes (the info-background colour).
QColor InfoBackgroundColor();

// The background a field shows, and changing it.
QColor BackgroundColor(const QWidget* field);
void SetBackgroundColor(QWidget* field, const QColor& color);

}  // namespace velmarp::forms
