/*
 * Converts calendar dates to and from a count of days since 1970-01-01, and parses and prints
 * them. Date arithmetic and weekdays go through that count, so month ends and leap days need no
 * special case there. Only parse checks ranges; the other methods expect a real month and day.
 */
#include "civil_date.hpp"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace merid::server::demo::content {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

bool is_leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

}  // namespace

// Day counting after Howard Hinnant's public-domain civil calendar algorithms.
long CivilDate::days_since_epoch() const {
    // Years start in March here, which puts the leap day last. For 1970-01-01, y is 1969, era 4,
    // yoe 369, mp 10 and doy 306, so doe is 135080 and 4 * 146097 + 135080 - 719468 gives 0.
    const long y = month <= 2 ? year - 1 : year;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long mp = (month + 9) % 12;
    const long doy = (153 * mp + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilDate::from_days(long z) {
    z += 719468;
    // Shifting a negative z first makes the division round down, so doe stays within 0 to 146096.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

CivilDate CivilDate::parse(const std::string& iso) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The %c must find nothing: "2023-4-011" has ten characters but fills all four fields and is
    // refused. The month is tested before days_in_month uses it as an index.
    if (iso.size() != 10 || std::sscanf(iso.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
        m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) {
        throw std::invalid_argument("not a YYYY-MM-DD date: " + iso);
    }
    return {y, m, d};
}

int CivilDate::weekday() const {
    const long z = days_since_epoch();
    // Day 0 was a Thursday, hence the 4. Before day -4 the remainder is zero or negative, so 6 is
    // added: day -5 gives 6, a Saturday.
    return static_cast<int>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

std::string CivilDate::iso() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string CivilDate::slashed() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", month, day, year);
    return buf;
}

std::string CivilDate::month_name() const {
    return kMonthNames[static_cast<std::size_t>(month - 1)];
}

std::string CivilDate::long_form() const {
    return month_name() + " " + std::to_string(day) + ", " + std::to_string(year);
}

CivilDate next_business_day(CivilDate date) {
    while (date.weekday() == 0 || date.weekday() == 6) date = date.plus_days(1);
    return date;
}

}  // namespace merid::server::demo::content
