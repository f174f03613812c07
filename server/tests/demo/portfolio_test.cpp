/*
 * Checks generate_portfolio through the CaseSpec values it returns, for a given seed, count and
 * as-of day. The plain tests cover repeatability, count handling and refused as-of days; the
 * fixture then builds 60 cases per parameter set and runs the same test bodies on them. Most
 * expectations relate one field to another, such as index year to filing date or document date to
 * as-of day, so the generated content may change as long as those relations hold.
 */
#include "portfolio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "civil_date.hpp"

namespace merid::server::demo::content {
namespace {

// Everything a consumer stores, flattened, so two portfolios can be compared whole.
std::string fingerprint(const std::vector<CaseSpec>& cases) {
    std::ostringstream out;
    for (const auto& c : cases) {
        // The separators keep neighbouring fields apart; without them "ab" followed by "c" would
        // print the same as "a" followed by "bc".
        out << c.case_caption << '|' << c.claimant_name << '|' << c.nyscef_index_number << '|'
            << c.court << '|' << c.county << '|' << c.operating_entity << '|'
            << c.plaintiff_employer << '|' << c.employer << '|' << c.assigned_judge << '|'
            << c.ias_part << '|' << c.case_status << '|' << c.case_stage << '|' << c.accident_date
            << '|' << c.next_appearance << '|' << c.trial_date << '|' << c.is_priority << '|'
            << c.firm_index << '|' << c.defense_firm << '|' << c.incident.mechanism << '|'
            << c.coverage.policy_number << '\n';
        for (const auto& [role, firm] : c.counsel) out << "  " << role << '=' << firm << '\n';
        // Documents are written in iteration order, so the same documents in another order count
        // as a difference.
        for (const auto& d : c.documents)
            out << "  " << d.document_type << '|' << d.filename << '|' << d.document_date << '|'
                << d.source << '\n';
    }
    return out.str();
}

// Parses the text and prints it back, so a spelling that parse accepts but iso() writes
// differently is rejected too. std::invalid_argument means "not a date"; another exception type
// would escape and fail the test.
bool is_iso_date(const std::string& text) {
    try {
        return CivilDate::parse(text).iso() == text;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

TEST(Portfolio, SameSeedGivesTheSamePortfolio) {
    EXPECT_EQ(fingerprint(generate_portfolio(99, 40)), fingerprint(generate_portfolio(99, 40)));
    // Guards the check above: a generator that ignored its seed would pass that one.
    EXPECT_NE(fingerprint(generate_portfolio(99, 40)), fingerprint(generate_portfolio(100, 40)));
}

TEST(Portfolio, HonoursTheRequestedCount) {
    EXPECT_TRUE(generate_portfolio(1, 0).empty());
    // A negative count yields an empty portfolio instead of an exception.
    EXPECT_TRUE(generate_portfolio(1, -5).empty());
    EXPECT_EQ(generate_portfolio(1, 1).size(), 1u);
    EXPECT_EQ(generate_portfolio(1, 60).size(), 60u);
    // Leaving the count out must equal asking for 60.
    EXPECT_EQ(generate_portfolio(1).size(), 60u);
}

TEST(Portfolio, RefusesAnAsOfDayBeforeItsLosses) {
    // Loss dates may run to 2025-12-31, as CaseRecordsAreWellFormed checks. 2025-06-30 falls
    // inside that range and is refused, while 2026-01-01 is the first day after it and is
    // accepted.
    EXPECT_THROW(generate_portfolio(1, 10, "2025-06-30"), std::invalid_argument);
    EXPECT_THROW(generate_portfolio(1, 10, "December 2026"), std::invalid_argument);
    EXPECT_NO_THROW(generate_portfolio(1, 10, "2026-01-01"));
}

struct PortfolioParams {
    std::uint64_t seed;
    // A bare pointer, so the text must outlive the suite, as string literals do.
    const char* as_of;
};

// GoogleTest builds a new fixture for each test, so the portfolio is generated afresh and no test
// sees another's changes. as_of_ is initialised during construction, before SetUp passes it to the
// generator.
class PortfolioBySeed : public testing::TestWithParam<PortfolioParams> {
protected:
    void SetUp() override { cases_ = generate_portfolio(GetParam().seed, 60, as_of_); }
    std::string as_of_ = GetParam().as_of;
    std::vector<CaseSpec> cases_;
};

TEST_P(PortfolioBySeed, IsVariedLikeARealBook) {
    std::set<std::string> counties, statuses, hazards;
    int hot = 0, undated = 0, firm_cases[2] = {0, 0};
    for (const auto& c : cases_) {
        counties.insert(c.county);
        statuses.insert(c.case_status);
        hazards.insert(c.incident.hazard);
        hot += c.is_priority ? 1 : 0;
        undated += c.accident_date.empty() ? 1 : 0;
        // The firm index is used directly as a subscript, so it has to be 0 or 1.
        ++firm_cases[c.firm_index];
    }
    EXPECT_GE(counties.size(), 5u);
    // Set equality works both ways: a missing status fails, and so does a ninth one.
    EXPECT_EQ(statuses, (std::set<std::string>{"active", "pre_suit", "in_suit", "trial_ready",
                                               "settled", "dismissed", "disposed", "verdict"}));
    EXPECT_GE(hazards.size(), 5u);
    EXPECT_GE(hot, 2);
    // Of 60 cases, between 2 and 10 may be priority, so the flag stays present but rare.
    EXPECT_LE(hot, 10);
    EXPECT_GE(undated, 1);
    EXPECT_LE(undated, 6);
    EXPECT_GE(firm_cases[0], 20);
    // With 60 cases, the two floors allow splits from 20/40 to 40/20.
    EXPECT_GE(firm_cases[1], 20);
}

TEST_P(PortfolioBySeed, CaseRecordsAreWellFormed) {
    const auto firms = demo_firm_names();
    const std::regex index_form(R"(\d{6}/(\d{4}))");
    std::set<std::string> indexes, captions;
    for (const auto& c : cases_) {
        SCOPED_TRACE(c.case_caption);
        // insert().second is false when the caption is already in the set, which is how a repeat
        // is found.
        EXPECT_TRUE(captions.insert(c.case_caption).second) << "duplicate caption";
        // NYSCEF-style captions come in upper case too ("FERMIN V. ...").
        EXPECT_TRUE(c.case_caption.find(" v. ") != std::string::npos ||
                    c.case_caption.find(" V. ") != std::string::npos);
        EXPECT_FALSE(c.claimant_name.empty());
        EXPECT_FALSE(c.operating_entity.empty());
        // One of the two employer fields may be blank, but not both.
        EXPECT_FALSE(c.plaintiff_employer.empty() && c.employer.empty());
        // ASSERT rather than EXPECT, because the next line uses the index as a subscript into
        // firms.
        ASSERT_TRUE(c.firm_index == 0 || c.firm_index == 1);
        EXPECT_EQ(c.defense_firm, firms[static_cast<std::size_t>(c.firm_index)]);
        const auto attorneys = demo_firm_attorneys(c.firm_index);
        EXPECT_NE(std::find(attorneys.begin(), attorneys.end(), c.handling_attorney),
                  attorneys.end());
        EXPECT_NE(std::find(c.counsel.begin(), c.counsel.end(),
                            std::pair<std::string, std::string>{"defendant", c.defense_firm}),
                  c.counsel.end());

        // A pre-suit case has no court filing yet, so the index number and court stay blank; the
        // other statuses need both.
        if (c.case_status == "pre_suit") {
            EXPECT_TRUE(c.nyscef_index_number.empty());
            EXPECT_TRUE(c.court.empty());
        } else {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(c.nyscef_index_number, m, index_form))
                << c.nyscef_index_number;
            // The regex captures the year after the slash: "123456/2024" gives "2024", which must
            // match a filing date such as "2024-03-05".
            EXPECT_EQ(m[1].str(), c.filing_date.substr(0, 4)) << "index year is the filing year";
            EXPECT_TRUE(indexes.insert(c.nyscef_index_number).second) << "duplicate index number";
            EXPECT_EQ(c.court, "Supreme Court of the State of New York, County of " + c.county);
            // ISO dates have a fixed width with the year first, so comparing them as text orders
            // them by day. The check is strict: a loss on the filing day fails.
            EXPECT_LT(c.incident.loss_date, c.filing_date);
        }

        EXPECT_TRUE(is_iso_date(c.incident.loss_date));
        EXPECT_GE(c.incident.loss_date, "2018-01-01");
        EXPECT_LE(c.incident.loss_date, "2025-12-31");
        // loss_date is required, but accident_date may be blank; those blanks are what the variety
        // test counts as undated.
        EXPECT_TRUE(c.accident_date.empty() || c.accident_date == c.incident.loss_date);
        for (const auto* date : {&c.next_appearance, &c.trial_date, &c.filing_date}) {
            EXPECT_TRUE(date->empty() || is_iso_date(*date)) << *date;
        }
        const bool closed = c.case_status == "settled" || c.case_status == "dismissed" ||
                            c.case_status == "disposed" || c.case_status == "verdict";
        if (closed) {
            EXPECT_TRUE(c.next_appearance.empty());
        }
        if (!c.next_appearance.empty()) {
            // Strictly later: with an as-of day of 2026-01-12, an appearance on the 12th fails and
            // one on the 13th passes.
            EXPECT_GT(c.next_appearance, as_of_);
        }
    }
}

TEST_P(PortfolioBySeed, DocumentsAreFiledLikeAFirmFilesThem) {
    const auto& renderable = renderable_document_types();
    const std::set<std::string> sources = {"NYSCEF", "L_Drive", "Manual_Upload", "Google_Drive"};
    for (const auto& c : cases_) {
        SCOPED_TRACE(c.case_caption);
        EXPECT_GE(c.documents.size(), 4u);
        EXPECT_LE(c.documents.size(), 8u);
        // Declared inside the loop, so filenames must be unique within a case but may repeat
        // across cases.
        std::set<std::string> names;
        for (const auto& d : c.documents) {
            EXPECT_NE(std::find(renderable.begin(), renderable.end(), d.document_type),
                      renderable.end())
                << d.document_type;
            EXPECT_TRUE(sources.count(d.source)) << d.source;
            EXPECT_TRUE(names.insert(d.filename).second) << "duplicate filename " << d.filename;
            EXPECT_TRUE(d.filename.ends_with(".pdf")) << d.filename;
            EXPECT_EQ(d.filename.find('/'), std::string::npos) << d.filename;
            // A document may be undated; a date that is present must be valid and not after the
            // as-of day.
            if (!d.document_date.empty()) {
                EXPECT_TRUE(is_iso_date(d.document_date)) << d.document_date;
                EXPECT_LE(d.document_date, as_of_) << d.filename;
            }
            // A document from this source needs an index number, so pre-suit cases cannot have
            // one.
            if (d.source == "NYSCEF") {
                EXPECT_FALSE(c.nyscef_index_number.empty());
            }
            if (d.document_type == "verified_complaint") {
                EXPECT_EQ(d.document_date, c.filing_date);
            }
        }
    }
}

// The last two sets also name their own as-of day, so the date rules are tested against more than
// the default. 0xDEADBEEF lies above the signed 32-bit range.
INSTANTIATE_TEST_SUITE_P(Seeds, PortfolioBySeed,
                         testing::Values(PortfolioParams{1, kDefaultPortfolioAsOf},
                                         PortfolioParams{42, kDefaultPortfolioAsOf},
                                         PortfolioParams{20240611, "2026-01-12"},
                                         PortfolioParams{0xDEADBEEF, "2027-06-30"}));

}  // namespace
}  // namespace merid::server::demo::content
