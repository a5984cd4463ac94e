/*
 * Keeps a table of values in place while the view of it is sorted, filtered and hidden through row
 * numbers. order_ holds every data row in sort order, and shown_ is the part of it neither hidden
 * nor filtered out; a display row is an index into shown_. Sorting, filtering and resetting
 * rebuild shown_ from order_, while inserting, removing and hiding adjust it directly. The two
 * flag arrays are indexed by data row and must grow and shrink with the data.
 */
#include "grid/ArrayRows.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

namespace velmarp {

namespace {

// A value's place in a sort, worked out once for each row rather than at
// every comparison: the number or date its compare kind orders by, and its
// text only when a comparison falls back to it (folded once when it is plain
// ASCII, where comparing the folded bytes orders as a case-blind compare does).
class SortKey {
public:
    // The compare kind matters: "9" and "10" as text put "10" first, as numbers 9. AsStored
    // converts nothing, so a text "10" stays text. The key points at the value, which must outlive
    // it.
    SortKey(const Value& value, SortCompare compare) : value_(&value), blank_(value.isBlank()) {
        if (blank_) return;
        switch (compare) {
        case SortCompare::Number: number_ = value.tryDecimal(); break;
        case SortCompare::Date: date_ = value.tryDateTime(); break;
        case SortCompare::AsStored:
            if (value.isNumber()) number_ = value.tryDecimal();
            else if (value.kind() == Value::Kind::DateTime) date_ = value.toDateTime();
            break;
        case SortCompare::Text: break;
        }
    }

    // Blanks first, then by the compare kind, else by the text without regard to case.
    bool before(const SortKey& other) const {
        // Two blanks count as equal, so neither comes before the other.
        if (blank_ || other.blank_) return blank_ && !other.blank_;
        if (number_ && other.number_) return *number_ < *other.number_;
        if (date_ && other.date_) return *date_ < *other.date_;
        if (ascii() && other.ascii()) return folded_ < other.folded_;
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }

private:
    const QString& text() const {
        if (!text_) text_ = value_->toText();
        return *text_;
    }
    bool ascii() const {
        // -1 means not examined yet; the answer and the folded text are then kept, since a sort
        // compares a key many times. One character outside ASCII sends the comparison to the Qt
        // one.
        if (ascii_ < 0) {
            const QString& t = text();
            folded_.reserve(size_t(t.size()));
            ascii_ = 1;
            for (const QChar c : t) {
                if (c.unicode() >= 0x80) {
                    ascii_ = 0;
                    folded_.clear();
                    break;
                }
                folded_.push_back(char(c >= u'A' && c <= u'Z' ? c.unicode() + 32 : c.unicode()));
            }
        }
        return ascii_ == 1;
    }

    const Value* value_;
    bool blank_;
    std::optional<Decimal8> number_;
    std::optional<QDateTime> date_;
    mutable std::optional<QString> text_;
    mutable int ascii_ = -1;
    mutable std::string folded_;
};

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
    // Out of range gives an empty value, so the -1 of dataIndex can be passed on unchecked. The
    // grid itself takes the column first.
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
    // With order_ and shown_ both {2, 0, 1}, inserting at display row 1 finds data row 0 and makes
    // both {2, 3, 0, 1}. The new row shows at once, whatever the filter, until filter runs again.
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
    // Data rows after the removed one moved up, so their numbers drop by one: {2, 0, 1} without
    // data row 0 is {2, 1}, then {1, 0}. The removed number must leave both lists before this.
    for (std::vector<int>* rows : {&order_, &shown_})
        for (int& r : *rows)
            if (r > dataRow) --r;
}

void ArrayRows::hideRow(int displayRow) {
    const int dataRow = dataIndex(displayRow);
    if (dataRow < 0) return;
    // The row stays in the data and in order_; the flag keeps it out when a later sort or filter
    // rebuilds shown_.
    hidden_[size_t(dataRow)] = 1;
    shown_.erase(shown_.begin() + displayRow);
}

bool ArrayRows::isHidden(int dataRow) const {
    return dataRow >= 0 && dataRow < int(hidden_.size()) && hidden_[size_t(dataRow)];
}

void ArrayRows::filter(const std::function<bool(int dataRow)>& passes) {
    // Each call replaces the previous filter's result. Hidden rows are not put to the test.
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
    std::vector<SortKey> keys;
    keys.reserve(size_t(data_.rows()));
    for (int r = 0; r < data_.rows(); ++r) keys.emplace_back(data_.at(dataColumn, r), compare);
    // Rows not shown are sorted too, so they reappear in their sorted place. The sort is stable:
    // equal rows keep the order an earlier sort gave them.
    std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) {
        // Descending swaps the operands instead of negating the result, which would make equal
        // rows each come before the other. Blanks thus come last.
        return descending ? keys[size_t(y)].before(keys[size_t(x)]) : keys[size_t(x)].before(keys[size_t(y)]);
    });
    showPassing();
}

void ArrayRows::resetOrder() {
    // Back to array order, with inserted rows at the end; hidden and filtered rows stay out.
    std::iota(order_.begin(), order_.end(), 0);
    showPassing();
}

std::vector<int> ArrayRows::displayRows() const {
    // The inverse of shown_, with -1 for a row not shown: {2, 0} over three rows gives {1, -1, 0}.
    std::vector<int> out(size_t(data_.rows()), -1);
    for (size_t d = 0; d < shown_.size(); ++d) out[size_t(shown_[d])] = int(d);
    return out;
}

}  // namespace velmarp
