/*
 * Checks calendar dates and the seeded random generator, the two pieces that generated demo
 * content needs to be repeatable. Dates are tested through conversions that must undo each other,
 * then through fixed examples; the generator is tested against a recorded sequence and against its
 * limits.
 */
#include "civil_date.hpp"
#include "seeded_random.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace merid::server::demo::content {
namespace {

// Covers each day from 1899-12-31 to 2100-12-31, so day counts before 1970 are included, as are
// 1900 and 2100, which are not leap years, and 2000, which is. ASSERT stops at the first bad day
// instead of reporting thousands.
TEST(CivilDate, DayCountRoundTripsAcrossCenturies) {
    for (long day = CivilDate{1899, 12, 31}.days_since_epoch();
         day < CivilDate{2101, 1, 1}.days_since_epoch(); ++day) {
        const CivilDate date = CivilDate::from_days(day);
        ASSERT_EQ(date.days_since_epoch(), day);
        ASSERT_EQ(CivilDate::parse(date.iso()), date);
    }
    EXPECT_EQ((CivilDate{1970, 1, 1}).days_since_epoch(), 0);
    EXPECT_EQ((CivilDate{2024, 2, 28}.plus_days(1)), (CivilDate{2024, 2, 29}));
    EXPECT_EQ((CivilDate{2023, 2, 28}.plus_days(1)), (CivilDate{2023, 3, 1}));
}

TEST(CivilDate, FormatsAndWeekdays) {
    const CivilDate date{2023, 4, 11};
    EXPECT_EQ(date.iso(), "2023-04-11");
    EXPECT_EQ(date.long_form(), "April 11, 2023");
    EXPECT_EQ(date.slashed(), "04/11/2023");
    EXPECT_EQ(date.weekday(), 2);                                                    // a Tuesday
    // Saturday the 15th moves two days on to Monday; a date that is already a business day is
    // returned unchanged.
    EXPECT_EQ(next_business_day(CivilDate{2023, 4, 15}), (CivilDate{2023, 4, 17}));  // Saturday
    EXPECT_EQ(next_business_day(date), date);
}

TEST(CivilDate, ParseRejectsAnythingButRealIsoDays) {
    // In turn: no leap day in 2023, no month 13, a month without its leading zero, missing
    // hyphens, a trailing character and no text at all.
    for (const char* bad :
         {"2023-02-29", "2023-13-01", "2023-4-11", "20230411", "2023-04-11x", ""}) {
        EXPECT_THROW(CivilDate::parse(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(CivilDate::parse("2024-02-29"), (CivilDate{2024, 2, 29}));
}

// The portfolio must be identical on every standard library, so the random mapping is our
// own; these values were produced once and must never change.
TEST(SeededRandom, SequenceIsFixedAcrossPlatforms) {
    // Each draw advances the generator, so the order of these values matters as much as the
    // values.
    SeededRandom rng(20240611);
    const int expected[] = {285, 256, 593, 959, 636, 445, 384, 242};
    for (const int value : expected) EXPECT_EQ(rng.below(1000), value);
}

// Both ends of between are inclusive. A range of zero values has no possible result, so below(0)
// must throw.
TEST(SeededRandom, StaysWithinBounds) {
    SeededRandom rng(7);
    for (int i = 0; i < 5000; ++i) {
        const int v = rng.between(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
    }
    EXPECT_THROW(rng.below(0), std::invalid_argument);
}

}  // namespace
}  // namespace merid::server::demo::content
