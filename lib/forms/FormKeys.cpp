/*
 * Turns Qt key events into the numeric key-down values the windows compare, and applies the Enter
 * and keypad decimal rules common to their fields. KeyCode gives the bare code, KeyDownValue adds
 * the modifiers, and ApplyFieldKeys acts on the result, sending its Tab through KeyPressAsTab. The
 * list key is one value shared by the whole program.
 */
#include "forms/FormKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>

#include "forms/KeyString.h"

namespace velmarp::forms {

namespace {
int listKey = KeyF8;
}

int KeyCode(const QKeyEvent* event) {
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    // Qt gives both rows of digits the same key, so the keypad flag tells them apart: 5 is 53 on
    // the main row and 96 + 5 = 101 on the keypad.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyEnter;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? KeyKeypadDecimal : 190;
    case Qt::Key_Comma: return keypad ? KeyKeypadDecimal : 188;
    case Qt::Key_Slash: return keypad ? 111 : 0;
    default: return 0;
    }
}

// The codes stay below 1000, so the sums do not collide: Ctrl+F8 is 2000 + 119 = 2119. A key
// without a code still gets its modifiers, so Shift with such a key gives 1000, not 0.
int KeyDownValue(const QKeyEvent* event) {
    const Qt::KeyboardModifiers m = event->modifiers();
    int value = KeyCode(event);
    // A modifier key pressed alone is not a shortcut of itself.
    const int key = event->key();
    if (m.testFlag(Qt::ShiftModifier) && key != Qt::Key_Shift) value += 1000;
    if (m.testFlag(Qt::ControlModifier) && key != Qt::Key_Control) value += 2000;
    if (m.testFlag(Qt::AltModifier) && key != Qt::Key_Alt) value += 4000;
    return value;
}

int ListKey() { return listKey; }
void SetListKey(int keyDownValue) { listKey = keyDownValue > 0 ? keyDownValue : KeyF8; }

int ListKeyFromSetting(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : KeyF8;
}

// The Tab is delivered before this returns, so the focus may already be on another field when the
// caller goes on.
void KeyPressAsTab(int& keyAscii, int lastKeyDown) {
    if (keyAscii == KeyEnter) {
        keyAscii = 0;
        SendKeyString(QStringLiteral("{TAB}"));
    } else if (keyAscii == '.' && lastKeyDown == KeyKeypadDecimal) {
        keyAscii = ',';
    }
}

bool ApplyFieldKeys(QWidget* field, const QKeyEvent* event, bool enterAsTab) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        // The keypad's Enter carries the keypad flag, which would otherwise make it fail the
        // comparisons with the plain modifiers below.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        auto* notes = qobject_cast<QPlainTextEdit*>(field);
        if (qobject_cast<QTextEdit*>(field) || (notes && !notes->tabChangesFocus())) return false;
        if (!enterAsTab) return false;
        if (notes && modifiers == Qt::ControlModifier) {
            if (notes->isReadOnly()) return false;
            notes->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (modifiers != Qt::NoModifier) return false;
        // The character is a throwaway: only the Tab that KeyPressAsTab sends matters here, and it
        // goes to the widget with the focus, which need not be `field`.
        int character = KeyEnter;
        KeyPressAsTab(character, KeyEnter);
        return true;
    }
    // The whole value is compared, so Shift with the keypad decimal (1110) is left to the widget.
    if (KeyDownValue(event) != KeyKeypadDecimal) return false;
    auto* line = qobject_cast<QLineEdit*>(field);
    // When `field` is a grid, the text being typed is in its cell editor, which is the widget with
    // the focus.
    if (!line) line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!line || line->isReadOnly()) return false;
    line->insert(QStringLiteral(","));
    return true;
}

}  // namespace velmarp::forms
