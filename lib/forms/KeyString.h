#pragma once
// Typing a key string into the focused widget of the program, as if the user
// had typed it. The syntax is the classic key-string one:
//   plain characters;  "+" Shift, "^" Ctrl, "%" Alt before the element they
//   hold down;  "(...)" a group of plain characters under the modifiers in
//   force;  "{NAME count}" a named key (TAB, ENTER, ESC, LEFT, F1..F16 ...)
//   or a character ("{%}", "{}}"), pressed count times;  "~" Enter.
// Keys are delivered as Qt key events (press and release, modifier keys
// included) one after the other to whichever widget has the focus when each
// arrives, before SendKeyString returns; nothing else can come between them.

#include <QString>
#include <vector>

namespace velmarp::forms {

struct KeyStroke {
    int key = 0;                  // Qt::Key
    bool release = false;
    int modifiers = 0;            // Qt::KeyboardModifiers in force
    QString text;                 // the character typed ('' for keys that type none)
    bool operator==(const KeyStroke&) const = default;
};

// The strokes a key string stands for, in order. An unclosed group or brace
// ends the string; an empty one sends nothing.
std::vector<KeyStroke> ParseKeyString(const QString& keys);

// Parses and delivers the strokes; answers how many were delivered (none
// when no widget of the program has the focus).
int SendKeyString(const QString& keys);

}  // namespace velmarp::forms
