#include "grid/ArrayRows.h"

#include <algorithm>
#include <numeric>

namespace velmarp {

namespace {

// Orders two values for a sort: blanks first, then by the compare kind.
bool SortsBefore(const Value& a, const Value& b, SortCompare compare) {
    if (a.isBlank() || b.isBlank()) return a.isBlank() && !b.isBlank();
    switch (compare) {
    case SortCompare::Number: {
        const auto x = a.tryDecimal(), y = b.tryDecimal();
        if (x && y) return *x < *y;
        break;
    }
    case SortCompare::Date: {
        const auto x = a.tryDateTime(), y = b.tryDateTime();
        if (x && y) return *x < *y;
        break;
    }
    case SortCompare::AsStored:
        if (a.isNumber() && b.isNumber()) return a.toDecimal() < b.toDecimal();
        if (a.kind() == Value::Kind::DateTime && b.kind() == Value::Kind::DateTime) return a.toDateTime() < b.toDateTime();
        break;
    case SortCompare::Text: break;
    }
    return a.toText().compare(b.toText(), Qt::CaseInsensitive) < 0;
}

}  // namespace

ArrayRows::ArrayRows(ValueGrid data) : data_(std::move(data)) {
    order_.resize(size_t(data_.rows()));
    std::iota(order_.begin(), order_.end(), 0);
    hidden_.assign(size_t(data_.rows()), false);
}

int ArrayRows::dataIndex(int displayRow) {
    return displayRow >= 0 && displayRow < int(order_.size()) ? order_[size_t(displayRow)] : -1;
}

Value ArrayRows::value(int dataRow, int dataColumn) {
    if (dataRow < 0 || dataRow >= data_.rows() || dataColumn < 0 || dataColumn >= data_.columns()) return {};
    return data_.at(dataColumn, dataRow);
}

bool ArrayRows::setValue(int dataRow, int dataColumn, const Value& value) {
    if (dataRow < 0 || dataRow >= data_.rows() || dataColumn < 0 || dataColumn >= data_.columns()) return false;
    data_.at(dataColumn, dataRow) = value;
    return true;
}

void ArrayRows::insertRow(int displayRow) {
    // The new data row goes at the end of the array; only the display order places it.
    ValueGrid grown(data_.columns(), data_.rows() + 1);
    for (int r = 0; r < data_.rows(); ++r)
        for (int c = 0; c < data_.columns(); ++c) grown.at(c, r) = std::move(data_.at(c, r));
    data_ = std::move(grown);
    hidden_.push_back(false);
    const int at = std::clamp(displayRow, 0, int(order_.size()));
    order_.insert(order_.begin() + at, data_.rows() - 1);
}

void ArrayRows::removeRow(int displayRow) {
    const int dataRow = dataIndex(displayRow);
    if (dataRow < 0) return;
    data_.removeRow(dataRow);
    hidden_.erase(hidden_.begin() + dataRow);
    order_.erase(order_.begin() + displayRow);
    for (int& r : order_)
        if (r > dataRow) --r;
}

void ArrayRows::setHidden(int dataRow, bool hidden) {
    if (dataRow >= 0 && dataRow < int(hidden_.size())) hidden_[size_t(dataRow)] = hidden;
}

bool ArrayRows::isHidden(int dataRow) const {
    return dataRow >= 0 && dataRow < int(hidden_.size()) && hidden_[size_t(dataRow)];
}

void ArrayRows::showAll() { std::fill(hidden_.begin(), hidden_.end(), false); }

void ArrayRows::sort(int dataColumn, SortDirection direction, SortCompare compare) {
    if (dataColumn < 0 || dataColumn >= data_.columns()) return;
    const bool descending = direction == SortDirection::Descending;
    std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) {
        const Value& a = data_.at(dataColumn, x);
        const Value& b = data_.at(dataColumn, y);
        return descending ? SortsBefore(b, a, compare) : SortsBefore(a, b, compare);
    });
}

void ArrayRows::resetOrder() { std::iota(order_.begin(), order_.end(), 0); }

}  // namespace velmarp
