#pragma once
// Option buttons that stand together for the values of one stored column.
// Showing a stored value ticks its button, or none when no button stands for
// the value (an empty one included); while none is ticked there is nothing
// chosen, and the caller keeps what is stored.

#include <QPointer>
#include <QRadioButton>
#include <optional>
#include <vector>

#include "core/Value.h"

class QButtonGroup;

namespace velmarp::forms {

class OptionGroup {
public:
    // The buttons become one exclusive group, whatever widget holds them.
    void add(QRadioButton* option, int value);
    // Ticks the button of the stored value, or none.
    void show(const Value& stored);
    void choose(int value);
    void clear();
    // The ticked button's value; nothing while none is ticked.
    std::optional<int> chosen() const;
    QRadioButton* option(int value) const;

private:
    struct Option {
        QPointer<QRadioButton> button;
        int value;
    };
    std::vector<Option> options_;
    QPointer<QButtonGroup> group_;
};

}  // namespace velmarp::forms
