#pragma once
// The keys of data windows. A key is known by its key-down value: Shift x
// 1000 + Ctrl x 2000 + Alt x 4000 + the key code (the system's codes: F1 =
// 112, F8 = 119, Enter = 13, keypad decimal = 110, letters their capital's
// character code).

class QKeyEvent;
class QString;
class QWidget;

namespace velmarp::forms {

inline constexpr int KeyEnter = 13;
inline constexpr int KeyF6 = 117;
inline constexpr int KeyF8 = 119;
inline constexpr int KeyF10 = 121;
inline constexpr int KeyKeypadDecimal = 110;

// The key code of an event (0 for a key the system has no code for).
int KeyCode(const QKeyEvent* event);
// Shift x 1000 + Ctrl x 2000 + Alt x 4000 + the key code.
int KeyDownValue(const QKeyEvent* event);

// The list key, which opens the lookup list of a field: 119 (F8) until the
// session sets it from its settings.
int ListKey();
void SetListKey(int keyDownValue);
// The setting's text as a list key: a whole number; 0, missing or not a
// number gives 119.
int ListKeyFromSetting(const QString& text);

// A key typed in a field, as a character code: Enter (13) becomes 0 and a Tab
// keystroke is sent in its place, so Enter moves to the next field; a "."
// typed with the keypad decimal key (lastKeyDown 110) becomes ",".
void KeyPressAsTab(int& keyAscii, int lastKeyDown);

// The keys every field of the program's windows shares, for the windows'
// key filters: Enter without Ctrl, Shift or Alt moves on as Tab does (not
// when `enterAsTab` is false), in a multi-line field too, where Ctrl+Enter
// starts a new line instead (a multi-line field whose Tab types a tab
// character keeps its own Enter); the keypad's decimal
// key types "," into the editable one-line field, or the cell editor, that
// has the focus, whatever the keyboard layout gives for it. True when the key
// was taken.
bool ApplyFieldKeys(QWidget* field, const QKeyEvent* event, bool enterAsTab = true);

}  // namespace velmarp::forms
