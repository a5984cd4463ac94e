/*
 * Writes and reads the text form of stored dates, "YYYY-MM-DD HH:MM:SS", and parses whole numbers.
 * Writing uses fixed positions in a caller's buffer; reading checks length and separators before
 * digits, and reports bad input by an invalid date or an empty optional.
 */
#include "db/StoredForms.h"

#include <charconv>

#include "core/LocalDateTime.h"

namespace velmarp::db {

namespace {

void put(char* out, int value, int digits) {
    // Fills from the right, so 7 in two digits becomes "07".
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

bool digitsAt(const char* s, int from, int count, int& value) {
    value = 0;
    for (int i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

// `out` needs room for 20 bytes: 19 characters and the closing zero.
void WriteStoredDateTime(const QDateTime& dt, char* out) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    put(out, d.year(), 4);
    out[4] = '-';
    put(out + 5, d.month(), 2);
    out[7] = '-';
    put(out + 8, d.day(), 2);
    out[10] = ' ';
    put(out + 11, t.hour(), 2);
    out[13] = ':';
    put(out + 14, t.minute(), 2);
    out[16] = ':';
    put(out + 17, t.second(), 2);
    out[19] = 0;
}

QByteArray StoredDateTimeBytes(const QDateTime& dt) {
    char buf[20];
    WriteStoredDateTime(dt, buf);
    return QByteArray(buf, 19);
}

QDateTime ParseStoredDateTime(const char* s, size_t n) {
    if (n < 10 || s[4] != '-' || s[7] != '-') return {};
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (!digitsAt(s, 0, 4, y) || !digitsAt(s, 5, 2, mo) || !digitsAt(s, 8, 2, d)) return {};
    if (n > 10) {
        if (n < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':') return {};
        if (!digitsAt(s, 11, 2, h) || !digitsAt(s, 14, 2, mi) || !digitsAt(s, 17, 2, sec)) return {};
        // A fraction after the seconds is accepted but ignored, so "10:20:30.750" reads as
        // 10:20:30.
        if (n > 19 && s[19] != '.') return {};
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid()) return {};
    return LocalDateTime(date, time);
}

std::optional<int64_t> ParseInteger(const char* text, size_t length) {
    int64_t v = 0;
    auto r = std::from_chars(text, text + length, v);
    // The whole text must be used: "12a", " 12", "+12", empty text and overflow all give nothing.
    if (r.ec != std::errc() || r.ptr != text + length) return std::nullopt;
    return v;
}

}  // namespace velmarp::db
