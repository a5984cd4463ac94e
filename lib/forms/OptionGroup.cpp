/*
 * Ties radio buttons to whole-number column values by a list of button and value pairs searched in
 * the order added; what is chosen lives only in the buttons' ticked state.
 */
#include "forms/OptionGroup.h"

#include <QButtonGroup>

#include "core/FixedDecimal.h"
#include "forms/ClearForm.h"

namespace velmarp::forms {

void OptionGroup::add(QRadioButton* option, int value) {
    if (!option) return;
    // The group belongs to the first button's parent; later buttons join it wherever they stand.
    if (!group_) group_ = new QButtonGroup(option->parent());
    group_->addButton(option);
    options_.push_back({option, value});
}

void OptionGroup::show(const Value& stored) {
    // A blank value and one that gives no decimal both leave this unset, so the loop matches
    // nothing and all buttons go off.
    const std::optional<Decimal8> number = stored.isBlank() ? std::nullopt : stored.tryDecimal();
    for (const Option& o : options_)
        if (number && *number == Decimal8::fromInt(o.value)) {
            choose(o.value);
            return;
        }
    clear();
}

void OptionGroup::choose(int value) {
    if (QRadioButton* button = option(value)) button->setChecked(true);
}

void OptionGroup::clear() {
    for (const Option& o : options_)
        if (o.button) TurnOffOption(o.button);
}

std::optional<int> OptionGroup::chosen() const {
    for (const Option& o : options_)
        if (o.button && o.button->isChecked()) return o.value;
    return std::nullopt;
}

QRadioButton* OptionGroup::option(int value) const {
    for (const Option& o : options_)
        if (o.value == value) return o.button;
    return nullptr;
}

}  // namespace velmarp::forms
