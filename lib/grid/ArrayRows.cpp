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
    hidden_.assign(size_t(data_.rows()), 0);
    filteredOut_.assign(size_t(data_.rows()), 0);
    shown_ = order_;
}

int ArrayRows::dataIndex(int displayRow) {
    return displayRow >= 0 && displayRow < int(shown_.size()) ? shown_[size_t(displayRow)] : -1;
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
    // The new data row goes at the end of the array; only the order places it:
    // before the row shown there, or after every row when inserted past the end.
    ValueGrid grown(data_.columns(), data_.rows() + 1);
    for (int r = 0; r < data_.rows(); ++r)
        for (int c = 0; c < data_.columns(); ++c) grown.at(c, r) = std::move(data_.at(c, r));
    data_ = std::move(grown);
    const int added = data_.rows() - 1;
    hidden_.push_back(0);
    filteredOut_.push_back(0);
    const int at = std::clamp(displayRow, 0, int(shown_.size()));
    const auto before = at < int(shown_.size()) ? std::find(order_.begin(), order_.end(), shown_[size_t(at)]) : order_.end();
    order_.insert(before, added);
    shown_.insert(shown_.begin() + at, added);
}

void ArrayRows::removeRow(int displayRow) {
    const int dataRow = dataIndex(displayRow);
    if (dataRow < 0) return;
    data_.removeRow(dataRow);
    hidden_.erase(hidden_.begin() + dataRow);
    filteredOut_.erase(filteredOut_.begin() + dataRow);
    shown_.erase(shown_.begin() + displayRow);
    order_.erase(std::find(order_.begin(), order_.end(), dataRow));
    for (std::vector<int>* rows : {&order_, &shown_})
        for (int& r : *rows)
            if (r > dataRow) --r;
}

void ArrayRows::hideRow(int displayRow) {
    const int dataRow = dataIndex(displayRow);
    if (dataRow < 0) return;
    hidden_[size_t(dataRow)] = 1;
    shown_.erase(shown_.begin() + displayRow);
}

bool ArrayRows::isHidden(int dataRow) const {
    return dataRow >= 0 && dataRow < int(hidden_.size()) && hidden_[size_t(dataRow)];
}

void ArrayRows::filter(const std::function<bool(int dataRow)>& passes) {
    for (int r = 0; r < data_.rows(); ++r) filteredOut_[size_t(r)] = !hidden_[size_t(r)] && !passes(r);
    showPassing();
}

void ArrayRows::showPassing() {
    shown_.clear();
    for (int r : order_)
        if (!hidden_[size_t(r)] && !filteredOut_[size_t(r)]) shown_.push_back(r);
}

void ArrayRows::sort(int dataColumn, SortDirection direction, SortCompare compare) {
    if (dataColumn < 0 || dataColumn >= data_.columns()) return;
    const bool descending = direction == SortDirection::Descending;
    std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) {
        const Value& a = data_.at(dataColumn, x);
        const Value& b = data_.at(dataColumn, y);
        return descending ? SortsBefore(b, a, compare) : SortsBefore(a, b, compare);
    });
    showPassing();
}

void ArrayRows::resetOrder() {
    std::iota(order_.begin(), order_.end(), 0);
    showPassing();
}

std::vector<int> ArrayRows::displayRows() const {
    std::vector<int> out(size_t(data_.rows()), -1);
    for (size_t d = 0; d < shown_.size(); ++d) out[size_t(shown_[d])] = int(d);
    return out;
}

}  // namespace velmarp
