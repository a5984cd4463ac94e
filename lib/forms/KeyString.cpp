/*
 * Turns a key string such as "+{TAB}" into single key presses and releases and sends them to the
 * widget with the focus. Parser reads the string once from left to right, adding to one list of
 * strokes, while held_ carries the modifiers in force for nested elements. SendKeyString parses
 * the whole string before the first stroke goes out, then delivers the strokes one after another.
 */
#include "forms/KeyString.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace velmarp::forms {

namespace {

// The names are stored in capitals and braced() raises its word to capitals before the lookup, so
// "{tab}" and "{TAB}" are the same key.
const QHash<QString, int>& NamedKeys() {
    static const QHash<QString, int> names = [] {
        QHash<QString, int> n;
        for (const char* s : {"BACKSPACE", "BS", "BKSP"}) n.insert(QString::fromLatin1(s), Qt::Key_Backspace);
        n.insert(QStringLiteral("BREAK"), Qt::Key_Pause);
        n.insert(QStringLiteral("PAUSE"), Qt::Key_Pause);
        n.insert(QStringLiteral("CAPSLOCK"), Qt::Key_CapsLock);
        n.insert(QStringLiteral("DELETE"), Qt::Key_Delete);
        n.insert(QStringLiteral("DEL"), Qt::Key_Delete);
        n.insert(QStringLiteral("DOWN"), Qt::Key_Down);
        n.insert(QStringLiteral("END"), Qt::Key_End);
        n.insert(QStringLiteral("ENTER"), Qt::Key_Return);
        n.insert(QStringLiteral("ESC"), Qt::Key_Escape);
        n.insert(QStringLiteral("HELP"), Qt::Key_Help);
        n.insert(QStringLiteral("HOME"), Qt::Key_Home);
        n.insert(QStringLiteral("INS"), Qt::Key_Insert);
        n.insert(QStringLiteral("INSERT"), Qt::Key_Insert);
        n.insert(QStringLiteral("LEFT"), Qt::Key_Left);
        n.insert(QStringLiteral("NUMLOCK"), Qt::Key_NumLock);
        n.insert(QStringLiteral("PGDN"), Qt::Key_PageDown);
        n.insert(QStringLiteral("PGUP"), Qt::Key_PageUp);
        n.insert(QStringLiteral("PRINT"), Qt::Key_Print);
        for (const char* s : {"PRTSC", "PRTSCN", "PRINTSCRN", "PRINTSCREEN"})
            n.insert(QString::fromLatin1(s), Qt::Key_Print);
        n.insert(QStringLiteral("RIGHT"), Qt::Key_Right);
        n.insert(QStringLiteral("SCROLLLOCK"), Qt::Key_ScrollLock);
        n.insert(QStringLiteral("SELECT"), Qt::Key_Select);
        n.insert(QStringLiteral("TAB"), Qt::Key_Tab);
        n.insert(QStringLiteral("UP"), Qt::Key_Up);
        for (int f = 1; f <= 16; ++f) n.insert(QStringLiteral("F%1").arg(f), Qt::Key_F1 + f - 1);
        return n;
    }();
    return names;
}

// Characters typed with Shift on the Italian keyboard.
bool NeedsShift(QChar c) {
    static const QString shifted = QStringLiteral("!\"£$%&/()=?^é*ç°§;:_>|");
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || shifted.contains(c);
}

// Letters map to Qt's key for the capital, and other characters below 256 use their own code.
// Above that the key is unknown, but the stroke still carries the character as its text.
int KeyOfCharacter(QChar c) {
    if (c.unicode() >= 256) return Qt::Key_unknown;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return Qt::Key_A + (c.unicode() - 'a');
    return c.unicode();
}

class Parser {
public:
    explicit Parser(const QString& keys) : text_(keys) {}

    // An element that returns false ends the parse, yet the strokes gathered so far are kept:
    // "a(b" types only "a". The list is moved out, so a Parser serves for one run.
    std::vector<KeyStroke> run() {
        while (pos_ < text_.size() && element()) {}
        return std::move(strokes_);
    }

private:
    // One element; false when the string ends there (an unclosed group or brace).
    bool element() {
        const QChar c = text_.at(pos_);
        switch (c.unicode()) {
        case '+': return modified(Qt::Key_Shift, Qt::ShiftModifier);
        case '^': return modified(Qt::Key_Control, Qt::ControlModifier);
        case '%': return modified(Qt::Key_Alt, Qt::AltModifier);
        case '(': return group();
        case '{': return braced();
        case '~':
            ++pos_;
            press(Qt::Key_Return, QStringLiteral("\r"));
            return true;
        default:
            ++pos_;
            character(c);
            return true;
        }
    }

    // Wraps the next element in the modifier's press and release. Elements may be modifiers
    // themselves: "^+a" gives Ctrl down, Shift down, A down, A up, Shift up, Ctrl up. The release
    // is added even when the element is unclosed, so no modifier stays down.
    bool modified(int key, Qt::KeyboardModifier flag) {
        ++pos_;
        held_ |= flag;
        push(key, false, QString());
        const bool more = pos_ < text_.size() ? element() : true;
        push(key, true, QString());
        held_ &= ~flag;
        return more;
    }

    // Everything up to the first ")" is typed as plain characters, so "+(ab)" types "AB", and
    // signs such as "~" or "{" have no special meaning inside.
    bool group() {
        const int close = text_.indexOf(QLatin1Char(')'), pos_ + 1);
        if (close < 0) {
            pos_ = text_.size();
            return false;
        }
        for (int i = pos_ + 1; i < close; ++i) character(text_.at(i));
        pos_ = close + 1;
        return true;
    }

    bool braced() {
        // The search starts one character in, so that "{}}" types a "}".
        const int close = text_.indexOf(QLatin1Char('}'), pos_ + 2);
        if (close < 0) {
            pos_ = text_.size();
            return false;
        }
        const QString inside = text_.mid(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        if (inside.isEmpty()) return true;
        const QStringList words = inside.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int count = 1;
        // The second word is a repeat count read from its leading digits: "{LEFT 3}" presses Left
        // three times, and "{LEFT 0}" or "{LEFT x}" once.
        if (words.size() > 1) {
            QString digits;
            for (QChar d : words.at(1)) {
                if (!d.isDigit()) break;
                digits += d;
            }
            count = std::max(1, digits.toInt());
        }
        // A word that names no key falls back to the first character inside the braces, which is
        // how "{+}" types a plus sign and "{ }" a space.
        const auto named = NamedKeys().constFind(words.value(0).toUpper());
        for (int i = 0; i < count; ++i) {
            if (named != NamedKeys().constEnd()) press(*named, named.key() == QLatin1String("TAB") ? QStringLiteral("\t") : QString());
            else character(inside.at(0));
        }
        return true;
    }

    void character(QChar c) {
        QChar typed = c;
        if (held_ & Qt::ShiftModifier) typed = c.toUpper();
        // A character that needs Shift brings its own Shift strokes unless Shift is already held:
        // "A" alone becomes four strokes, Shift down, A down, A up, Shift up. held_ is not changed
        // for this, so the flag is passed along as `extra`.
        const bool shift = NeedsShift(typed) && !(held_ & Qt::ShiftModifier);
        if (shift) push(Qt::Key_Shift, false, QString(), Qt::ShiftModifier);
        press(KeyOfCharacter(typed), QString(typed), shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (shift) push(Qt::Key_Shift, true, QString());
    }

    void press(int key, const QString& text, Qt::KeyboardModifiers extra = Qt::NoModifier) {
        // Ctrl and Alt turn a key into a command: it types nothing.
        const bool command = held_ & (Qt::ControlModifier | Qt::AltModifier);
        const QString typed = command ? QString() : text;
        push(key, false, typed, extra);
        push(key, true, typed, extra);
    }

    void push(int key, bool release, const QString& text, Qt::KeyboardModifiers extra = Qt::NoModifier) {
        strokes_.push_back(KeyStroke{key, release, int(held_ | extra), text});
    }

    // Only a reference, so the string must outlive the parser; ParseKeyString meets this by
    // parsing within one expression.
    const QString& text_;
    int pos_ = 0;
    Qt::KeyboardModifiers held_;
    std::vector<KeyStroke> strokes_;
};

}  // namespace

std::vector<KeyStroke> ParseKeyString(const QString& keys) { return Parser(keys).run(); }

int SendKeyString(const QString& keys) {
    int delivered = 0;
    for (const KeyStroke& s : ParseKeyString(keys)) {
        // The target is looked up anew for each stroke because a stroke may move the focus: in
        // "{TAB}x" the "x" goes to the field the Tab led to. With no focus widget and no active
        // window the stroke is dropped and not counted.
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) continue;
        QKeyEvent event(s.release ? QEvent::KeyRelease : QEvent::KeyPress, s.key,
                        Qt::KeyboardModifiers(s.modifiers), s.text);
        QApplication::sendEvent(target, &event);
        // Counts strokes, not keys: "{TAB}" adds two, its press and its release.
        ++delivered;
    }
    return delivered;
}

}  // namespace velmarp::forms
