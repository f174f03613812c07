#pragma once

#include <string>

namespace merid::server::demo::content {

// A proleptic Gregorian calendar day, free of time zones.
struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    static CivilDate from_days(long days_since_epoch);
    // Parses "YYYY-MM-DD"; throws std::invalid_argument on anything else.
    static CivilDate parse(const std::string& iso);

    long days_since_epoch() const;
    CivilDate plus_days(long days) const { return from_days(days_since_epoch() + days); }
    int weekday() const;  // 0 = Sunday

    std::string iso() const;         // 2023-04-11
    std::string long_form() const;   // April 11, 2023
    std::string slashed() const;     // 04/11/2023
    std::string month_name() const;  // April

    auto operator<=>(const CivilDate&) const = default;
};

// The weekday on or after the given day (Saturdays and Sundays move to Monday).
CivilDate next_business_day(CivilDate date);

}  // namespace merid::server::demo::content
