/*
 * Builds a reproducible set of made-up injury cases from a seed. A first generator deals status,
 * priority, firm and missing dates across the whole portfolio in fixed proportions, then each case
 * gets its own generator, derived from the seed and its position, and is filled in by build_case.
 * Inside a case the order matters: the loss date and trade come first, the filing date follows,
 * and injuries, coverage, contract and documents are derived from them. Two sets shared by all
 * cases keep surnames apart while the pool lasts and index numbers unique.
 */
#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>

#include "civil_date.hpp"
#include "document_plan.hpp"
#include "incident_generator.hpp"
#include "portfolio.hpp"
#include "reference_data.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {
namespace {

using SV = std::string_view;

// Portfolio-level traits dealt out in fixed proportions, so every seed yields the same mix.
struct CaseProfile {
    // Decides the loss window, the stage, and whether there are court details or a trial date.
    std::string status;
    bool hot = false;
    // Leaves the case's accident_date empty while the incident keeps its loss_date, so the gap is
    // in the case record only.
    bool undated = false;
    int firm = 0;
};

// One row per case status: its relative weight in the portfolio and the inclusive window its loss
// dates are drawn from.
struct StatusShare {
    SV status;
    int weight;
    SV earliest_loss;
    SV latest_loss;
};

// The weights add up to 100, though deal_profiles works with any positive total. The latest window
// ends on 2025-10-31, which keeps losses before the earliest as-of day that generate_portfolio
// accepts. Extending a window past 2025 would break that.
constexpr std::array<StatusShare, 8> kStatusShares = {{
    {"active", 30, "2019-01-01", "2024-03-31"},
    {"in_suit", 22, "2022-06-01", "2025-03-31"},
    {"pre_suit", 8, "2024-09-01", "2025-10-31"},
    {"trial_ready", 10, "2018-01-01", "2021-12-31"},
    {"settled", 12, "2018-01-01", "2022-06-30"},
    {"dismissed", 6, "2018-01-01", "2022-06-30"},
    {"disposed", 6, "2018-01-01", "2022-06-30"},
    {"verdict", 6, "2018-01-01", "2021-06-30"},
}};

const StatusShare& share_of(const std::string& status) {
    for (const auto& s : kStatusShares)
        if (s.status == status) return s;
    // An unknown status gets the first row, so "active" should stay in front.
    return kStatusShares.front();
}

std::vector<CaseProfile> deal_profiles(SeededRandom& rng, int count) {
    std::vector<CaseProfile> profiles(static_cast<std::size_t>(count));
    int total_weight = 0;
    for (const auto& s : kStatusShares) total_weight += s.weight;
    std::size_t next = 0;
    for (const auto& s : kStatusShares) {
        // Integer division rounds down, but a status gets at least one case while room remains.
        // For 60 cases the rows yield 18, 13, 4, 6, 7, 3, 3 and 3, which is 57, and the three left
        // over become active. For 8 cases the first seven rows use up all places, so no verdict
        // appears.
        const int n = std::max(1, count * s.weight / total_weight);
        for (int i = 0; i < n && next < profiles.size(); ++i)
            profiles[next++].status = std::string(s.status);
    }
    while (next < profiles.size()) profiles[next++].status = "active";
    // Statuses still lie in blocks here, so alternating the firm splits each block about evenly
    // between the two. The hot cases come from the front, which is the active block: 60 / 12 gives
    // 5 of them, all active. Going beyond two firms means changing the modulus along with
    // demo_firm_names and demo_firm_attorneys.
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        profiles[i].firm = static_cast<int>(i % 2);
        profiles[i].hot = static_cast<int>(i) < std::max(1, count / 12);
    }
    // Moves whole profiles, so status, firm and priority stay together while their place in the
    // portfolio becomes random.
    rng.shuffle(profiles);
    // Undated cases: a separate deal so they do not coincide with the hot ones by construction.
    std::vector<std::size_t> order(profiles.size());
    // A shuffled list of positions whose first few entries are distinct, so the undated cases
    // can't land on the same profile twice.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    rng.shuffle(order);
    // With 60 cases 3 are undated, from 8 to 39 cases just one, and below 8 none.
    const int undated = count >= 8 ? std::max(1, count / 20) : 0;
    for (int i = 0; i < undated; ++i) profiles[order[static_cast<std::size_t>(i)]].undated = true;
    return profiles;
}

// Derives a separate generator seed for each case with SplitMix64-style mixing. Unsigned overflow
// wraps by definition, and each step can be inverted, so two indexes under one seed never give the
// same result. Because a case has its own seed, extra draws in one case don't shift the draws of
// the next.
std::uint64_t mix(std::uint64_t seed, std::uint64_t index) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (index + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

CivilDate date_between(SeededRandom& rng, SV earliest, SV latest) {
    const long a = CivilDate::parse(std::string(earliest)).days_since_epoch();
    const long b = CivilDate::parse(std::string(latest)).days_since_epoch();
    // Both ends are included: a window of three days gives b - a + 1 = 3 and offsets 0 to 2. The
    // earliest day must not come after the latest.
    return CivilDate::from_days(a + rng.below(static_cast<int>(b - a + 1)));
}

const CountyProfile& pick_county(SeededRandom& rng) {
    int total = 0;
    for (const auto& c : counties()) total += c.weight;
    // Walks the counties, subtracting weights until the roll falls inside one. With weights 5 and
    // 3, a roll of 6 passes the first county, becomes 1 and picks the second. The weights must add
    // up to more than zero.
    int roll = rng.below(total);
    for (const auto& c : counties()) {
        if (roll < c.weight) return c;
        roll -= c.weight;
    }
    return counties().front();
}

std::string zip_code(SeededRandom& rng, const CountyProfile& county) {
    // The tail is padded to two digits, so a prefix of 112 and a tail of 7 give 11207.
    const int tail = rng.between(1, 99);
    return std::string(county.zip_prefix) + (tail < 10 ? "0" : "") + std::to_string(tail);
}

std::string person(SeededRandom& rng) {
    const bool female = rng.chance(20);
    return std::string(female ? rng.pick(female_first_names()) : rng.pick(male_first_names())) +
           " " + std::string(rng.pick(last_names()));
}

std::string employer_for(SeededRandom& rng, const std::string& trade,
                         const std::string& avoid_last) {
    static const std::array<std::pair<SV, SV>, 14> kTradeBusiness = {
        {{"carpenter", "Carpentry"},
         {"electrician", "Electrical Contracting"},
         {"taper", "Drywall & Acoustics"},
         {"drywall finisher", "Drywall & Acoustics"},
         {"sprinkler fitter", "Fire Protection"},
         {"sheet metal worker", "Sheet Metal"},
         {"mason", "Masonry"},
         {"bricklayer", "Restoration"},
         {"laborer", "Contracting"},
         {"ironworker", "Steel Erectors"},
         {"pipe layer", "Site Utilities"},
         {"roofer", "Roofing & Waterproofing"},
         {"plumber", "Plumbing & Heating"},
         {"painter", "Painting & Decorating"}}};
    // Kept when the trade isn't in the table. The match is exact, so a trade newly added to
    // draw_incident needs a row here and a branch in scope_for_trade to get fitting wording.
    SV business = "Construction Services";
    for (const auto& [t, b] : kTradeBusiness)
        if (t == trade) business = b;
    // Redrawn until it differs from the claimant's surname, so the claimant doesn't seem to work
    // for a family firm. This ends only if the pool holds another name.
    std::string family(rng.pick(last_names()));
    while (family == avoid_last) family = std::string(rng.pick(last_names()));
    static constexpr std::array<SV, 4> kSuffixes = {"Inc.", "Corp.", "LLC", "Co., Inc."};
    return family + " " + std::string(business) + " " +
           std::string(rng.pick(std::span<const SV>(kSuffixes)));
}

std::string policy_number(SeededRandom& rng, const std::string& carrier) {
    std::string prefix;
    // Takes the first three capital letters of the carrier: "Aaa Bbb Ccc Ddd" gives ABC, and a
    // name with two capitals gives a two-letter prefix.
    for (const char ch : carrier)
        if (ch >= 'A' && ch <= 'Z' && prefix.size() < 3) prefix.push_back(ch);
    return prefix + "-GL-" + std::to_string(rng.between(1000000, 9999999)) + "-0" +
           std::to_string(rng.between(1, 6));
}

// Reads the case's filing_date, so it must run after the suit has been set up; an empty date is
// taken to mean no suit.
void fill_coverage(SeededRandom& rng, CaseSpec& c, const CivilDate& loss, const CivilDate& as_of) {
    auto& cov = c.coverage;
    cov.carrier = std::string(rng.pick(carriers()));
    // The employer's carrier has to differ from the defendant's, or the tender would go from an
    // insurer to itself. The loop needs at least two different carriers in the pool.
    do {
        cov.sub_carrier = std::string(rng.pick(carriers()));
    } while (cov.sub_carrier == cov.carrier);
    cov.policy_number = policy_number(rng, cov.carrier);
    cov.sub_policy_number = policy_number(rng, cov.sub_carrier);
    // Starting at most 364 days before the loss keeps the loss inside the one-year policy. A loss
    // on 2023-06-15 with the full offset gives a policy from 2022-06-16 to 2023-06-16.
    const CivilDate start = loss.plus_days(-rng.between(0, 364));
    cov.policy_start = start.iso();
    // A start on February 29 ends on February 28, because the following year has no 29th.
    cov.policy_end =
        CivilDate{start.year + 1, start.month, start.month == 2 && start.day == 29 ? 28 : start.day}
            .iso();
    cov.per_occurrence = rng.chance(75) ? 1'000'000 : 2'000'000;
    cov.aggregate = cov.per_occurrence * 2;
    static constexpr std::array<long long, 4> kDeductibles = {0, 10'000, 25'000, 50'000};
    cov.deductible = rng.pick(std::span<const long long>(kDeductibles));
    cov.broker = std::string(rng.pick(brokers()));
    cov.claim_number =
        "CL" + std::to_string(loss.year % 100) + "-" + std::to_string(rng.between(100000, 999999));
    // In a suit the tender follows the filing; before suit it follows the loss itself.
    CivilDate tender = c.filing_date.empty()
                           ? loss.plus_days(rng.between(25, 120))
                           : CivilDate::parse(c.filing_date).plus_days(rng.between(12, 60));
    // Keeps the tender from falling after the as-of day. A loss on 2025-10-31 plus 120 days is
    // 2026-02-28, which is too late for a portfolio as of 2026-01-01 and is pulled back into the
    // weeks before it.
    if (tender > as_of.plus_days(-5)) tender = as_of.plus_days(-rng.between(5, 30));
    cov.tender_date = next_business_day(tender).iso();
    cov.response_date = next_business_day(tender.plus_days(rng.between(21, 80))).iso();
    cov.disclaimed = rng.chance(45);
    static constexpr std::array<SV, 4> kDisclaimerGrounds = {
        "late notice: the tender was received long after the occurrence, and the insurer gives "
        "written notice of disclaimer under Insurance Law § 3420(d)(2)",
        "the additional insured endorsement applies only where the named insured agreed in a "
        "written contract executed before the loss directly with the additional insured, and no "
        "such contract exists",
        "the policy's employer's liability exclusion and the Action Over exclusion bar coverage "
        "for bodily injury to an employee of the named insured",
        "the bodily injury was not caused, in whole or in part, by the acts or omissions of the "
        "named insured in the performance of its ongoing operations for the additional insured"};
    static constexpr std::array<SV, 3> kReservationGrounds = {
        "coverage is limited to liability caused, in whole or in part, by the named insured's acts "
        "or omissions in the performance of its ongoing operations",
        "the insurer reserves its right to withdraw if discovery shows the injury did not arise "
        "out of the named insured's work, and to seek reimbursement of defense costs",
        "any recovery in excess of the policy limits, and any award of punitive damages, is not "
        "covered"};
    // The ground has to agree with the flag: a refusal takes a reason for no coverage, an
    // acceptance only a limit or a reserved right.
    cov.response_ground = cov.disclaimed
                              ? std::string(rng.pick(std::span<const SV>(kDisclaimerGrounds)))
                              : std::string(rng.pick(std::span<const SV>(kReservationGrounds)));
}

std::string scope_for_trade(const std::string& trade) {
    if (trade == "carpenter")
        return "metal stud framing, drywall partitions and acoustical ceilings";
    if (trade == "electrician") return "electrical power, lighting and low-voltage systems";
    if (trade == "taper" || trade == "drywall finisher")
        return "drywall installation, taping and finishing";
    if (trade == "sprinkler fitter") return "fire sprinkler and standpipe systems";
    if (trade == "sheet metal worker") return "HVAC ductwork, louvers and sheet metal flashing";
    if (trade == "mason" || trade == "bricklayer")
        return "masonry, block walls and facade restoration";
    if (trade == "ironworker") return "structural steel and reinforcing steel placement";
    if (trade == "pipe layer") return "site utilities, water and sewer connections and excavation";
    if (trade == "roofer") return "roofing, waterproofing and parapet flashing";
    if (trade == "plumber") return "plumbing, domestic water and sanitary systems";
    if (trade == "painter") return "interior and exterior painting and wall coverings";
    // Covers the laborer as well as any trade not matched above.
    return "general labor, debris removal, material handling and hoisting";
}

std::string stage_for(SeededRandom& rng, const std::string& status) {
    if (status == "pre_suit") return "pre_suit";
    // The choice between these two matters later: build_case assigns a judge less often, and
    // brings in no third party, while a case is in pleadings.
    if (status == "in_suit") return rng.chance(50) ? "pleadings" : "discovery";
    if (status == "active") {
        static constexpr std::array<SV, 3> kStages = {"discovery", "depositions",
                                                      "dispositive_motions"};
        return std::string(rng.pick(std::span<const SV>(kStages)));
    }
    if (status == "trial_ready") return "trial";
    // Settled, dismissed, disposed and verdict cases all end up here, as would an unknown status.
    return "resolved";
}

// Fills one case from top to bottom, with later steps reading fields set by earlier ones. The two
// sets are changed here and carry over from case to case, so the cases must be built in the same
// order to come out the same.
CaseSpec build_case(SeededRandom& rng, const CaseProfile& profile, const CivilDate& as_of,
                    const std::vector<std::string>& firms, std::set<std::string>& used_claimants,
                    std::set<std::string>& used_indexes) {
    CaseSpec c;
    const CountyProfile& county = pick_county(rng);
    c.county = std::string(county.county);

    auto& cl = c.claimant;
    // Redraws the whole name until the surname is new. Once the set has grown to the size of the
    // pool, repeats are accepted, or the loop would never end. This relies on the pool holding no
    // name twice; otherwise the set could never reach that size.
    do {
        cl.female = rng.chance(12);
        cl.first_name =
            std::string(cl.female ? rng.pick(female_first_names()) : rng.pick(male_first_names()));
        cl.last_name = std::string(rng.pick(last_names()));
    } while (!used_claimants.insert(cl.last_name).second &&
             used_claimants.size() < last_names().size());
    cl.age_at_loss = rng.between(21, 61);
    // Drawn separately from the site's county, so the claimant may live in one county and be hurt
    // in another.
    const CountyProfile& home = pick_county(rng);
    cl.home_address = std::to_string(rng.between(10, 2999)) + " " +
                      std::string(rng.pick(home.streets)) + ", Apt. " +
                      std::to_string(rng.between(1, 6)) +
                      std::string(1, static_cast<char>('A' + rng.below(6))) + ", " +
                      std::string(home.locality) + ", New York " + zip_code(rng, home);
    c.claimant_name = cl.full_name();

    const StatusShare& share = share_of(profile.status);
    const CivilDate loss = date_between(rng, share.earliest_loss, share.latest_loss);
    auto& inc = c.incident;
    inc.loss_date = loss.iso();
    // Also sets the claimant's trade, which the union local, the employer's name and the
    // subcontract scope depend on.
    draw_incident(rng, cl, inc);
    cl.union_local = rng.chance(55) ? std::string(union_local_for(cl.trade)) : "";

    // Street and number are kept because an owner may be named after the address, as in "455
    // Atlantic Avenue Realty Holdings LLC".
    const std::string street(rng.pick(county.streets));
    const int number = rng.between(2, 980);
    inc.site_address = std::to_string(number) + " " + street + ", " + std::string(county.locality) +
                       ", New York " + zip_code(rng, county);
    static constexpr std::array<SV, 6> kProjects = {
        "construction of a new eight-story residential building",
        "gut renovation of a four-story mixed-use building",
        "interior fit-out of a ground-floor retail space",
        "construction of a twelve-story hotel",
        "facade restoration and roof replacement of a six-story apartment building",
        "conversion of a warehouse into a self-storage facility"};
    inc.project = std::string(rng.pick(std::span<const SV>(kProjects)));
    static constexpr std::array<SV, 4> kOwnerForms = {"Owner LLC", "Associates LLC",
                                                      "Development LLC", "Realty Holdings LLC"};
    inc.property_owner = rng.chance(50)
                             ? std::to_string(number) + " " + street + " " +
                                   std::string(rng.pick(std::span<const SV>(kOwnerForms)))
                             : std::string(rng.pick(owner_name_stems())) + " " +
                                   std::string(rng.pick(std::span<const SV>(kOwnerForms)));
    inc.general_contractor = std::string(rng.pick(general_contractors()));
    // Nobody on site shares the claimant's surname; readers would take them for relatives.
    auto site_person = [&] {
        // The leading space makes the test match a whole surname: for Lee it rejects "Ann Lee" but
        // keeps "Ann Ashlee".
        std::string name = person(rng);
        while (name.ends_with(" " + cl.last_name)) name = person(rng);
        return name;
    };
    inc.directed_by = site_person();
    inc.site_superintendent = site_person();
    inc.witness = site_person();

    c.plaintiff_employer = employer_for(rng, cl.trade, cl.last_name);
    // Rolls 0 to 5 fill both employer fields, 6 to 8 only plaintiff_employer, and 9 only employer.
    // At least one is always set, which the third-party step below relies on.
    const int employer_form = rng.below(10);
    if (employer_form < 6) {
        c.employer = c.plaintiff_employer;
    } else if (employer_form == 9) {
        c.employer = c.plaintiff_employer;
        c.plaintiff_employer.clear();
    }

    c.operating_entity = rng.chance(50) ? inc.property_owner : inc.general_contractor;
    const std::string other =
        c.operating_entity == inc.property_owner ? inc.general_contractor : inc.property_owner;
    // The operating entity must come first, as the caption is built from the front of this list.
    c.defendants = {c.operating_entity};
    if (rng.chance(80)) c.defendants.push_back(other);

    c.case_status = profile.status;
    c.case_stage = stage_for(rng, c.case_status);
    c.is_priority = profile.hot;
    c.firm_index = profile.firm;
    c.defense_firm = firms[static_cast<std::size_t>(profile.firm)];
    c.handling_attorney = rng.pick(demo_firm_attorneys(profile.firm));
    c.plaintiff_firm = std::string(rng.pick(plaintiff_firms()));
    c.plaintiff_attorney = person(rng);

    // A case before suit skips this block, so filing date, index number, court, judge and third
    // party stay empty.
    if (c.case_status != "pre_suit") {
        CivilDate filed = next_business_day(loss.plus_days(rng.between(60, 640)));
        // Even the earliest result still follows the loss: filed cases have losses up to
        // 2025-03-31, and 90 days before 2026-01-01 is 2025-10-03.
        if (filed > as_of) filed = as_of.plus_days(-rng.between(20, 90));
        c.filing_date = filed.iso();
        std::string index;
        do {
            // Both branches give six digits for bases 1 to 99: base 5 yields 500000 to 599999,
            // base 50 yields 500000 to 509999. Such ranges can overlap, so the loop redraws until
            // the serial with its year is unused.
            const int serial = county.index_base < 10
                                   ? county.index_base * 100000 + rng.below(100000)
                                   : county.index_base * 10000 + rng.below(10000);
            index = std::to_string(serial) + "/" + std::to_string(filed.year);
        } while (!used_indexes.insert(index).second);
        c.nyscef_index_number = index;
        c.court = "Supreme Court of the State of New York, County of " + c.county;
        if (c.case_stage != "pleadings" || rng.chance(40)) {
            c.assigned_judge = std::string(rng.pick(county.judges));
            c.ias_part = "IAS Part " + std::to_string(rng.between(2, 45));
        }
        if (c.case_stage != "pleadings" && rng.chance(55)) {
            // Falls back to employer for the cases where plaintiff_employer was cleared above.
            c.third_party_defendant =
                c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
        }
    }

    // The firm's own entry leads and the plaintiff's closes the list. A co-defendant's firm
    // appears only if there is a second defendant.
    c.counsel.emplace_back("defendant", c.defense_firm);
    if (c.defendants.size() > 1 && rng.chance(55))
        c.counsel.emplace_back("defendant", std::string(rng.pick(co_defense_firms())));
    if (!c.third_party_defendant.empty())
        c.counsel.emplace_back("third_party_defendant", std::string(rng.pick(co_defense_firms())));
    c.counsel.emplace_back("plaintiff", c.plaintiff_firm);

    std::string caption =
        cl.last_name + " v. " + c.defendants.front() + (c.defendants.size() > 1 ? ", et al." : "");
    if (rng.chance(10)) caption = upper(caption);
    c.case_caption = caption;

    // Only open cases get a coming appearance, counted forward from the as-of day rather than from
    // the loss.
    const bool open =
        c.case_status == "active" || c.case_status == "in_suit" || c.case_status == "trial_ready";
    if (open) c.next_appearance = next_business_day(as_of.plus_days(rng.between(5, 150))).iso();
    if (c.case_status == "trial_ready" || (c.case_status == "active" && rng.chance(15))) {
        c.trial_date = next_business_day(as_of.plus_days(rng.between(40, 240))).iso();
    }
    if (c.case_status == "verdict") {
        // A verdict needs a trial in the past. A case filed in spring 2023 plus 1400 days lands in
        // early 2027, after the default as-of day, so the check below moves such a trial to before
        // that day.
        c.trial_date =
            next_business_day(CivilDate::parse(c.filing_date).plus_days(rng.between(900, 1400)))
                .iso();
        if (CivilDate::parse(c.trial_date) > as_of)
            c.trial_date = next_business_day(as_of.plus_days(-rng.between(30, 200))).iso();
    }

    // The five counties that make up New York City, matched by exact name; this decides which
    // ambulance service draw_injuries names.
    const bool nyc = c.county == "Kings" || c.county == "New York" || c.county == "Queens" ||
                     c.county == "Bronx" || c.county == "Richmond";
    c.injuries = draw_injuries(rng, inc, rng.pick(county.hospitals), nyc);
    fill_coverage(rng, c, loss, as_of);

    auto& k = c.contract;
    // Signed at least 30 days before the loss, a margin that leaves room for the move to a
    // business day.
    const CivilDate signed_on = next_business_day(loss.plus_days(-rng.between(30, 420)));
    k.subcontract_date = signed_on.iso();
    k.subcontract_number =
        "SC-" + std::to_string(signed_on.year) + "-" + std::to_string(rng.between(101, 488));
    // Multiples of 5,000 from 85,000 to 2,400,000 dollars.
    k.contract_sum = static_cast<long long>(rng.between(17, 480)) * 5'000;
    k.scope = scope_for_trade(cl.trade);
    k.required_limit = rng.chance(60) ? 1'000'000 : 2'000'000;

    if (!profile.undated) c.accident_date = inc.loss_date;
    // Comes last because the plan is given the whole case, with its dates, stage and parties
    // already settled.
    c.documents = plan_documents(rng, c, as_of);
    return c;
}

}  // namespace

std::vector<std::string> demo_firm_names() {
    return {"Whitcombe Adler & Reyes LLP", "Castellano Brandt Kessler LLP"};
}

std::vector<std::string> demo_firm_attorneys(int firm_index) {
    if (firm_index == 0) return {"Eleanor Whitcombe", "Marcus Reyes"};
    if (firm_index == 1) return {"Sofia Castellano", "Daniel Kessler"};
    // An index other than 0 or 1 gives an empty list; deal_profiles hands out only those two.
    return {};
}

std::vector<CaseSpec> generate_portfolio(std::uint64_t seed, int count, const std::string& as_of) {
    // Parsed before the count is looked at, so a day that is too early throws even when no cases
    // are wanted.
    const CivilDate as_of_day = CivilDate::parse(as_of);
    if (as_of_day < CivilDate{2026, 1, 1}) {
        throw std::invalid_argument("a demo portfolio is written as of 2026-01-01 or later");
    }
    std::vector<CaseSpec> cases;
    if (count <= 0) return cases;
    SeededRandom portfolio_rng(seed);
    const auto profiles = deal_profiles(portfolio_rng, count);
    const auto firms = demo_firm_names();
    std::set<std::string> used_claimants;
    std::set<std::string> used_indexes;
    cases.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Depends on seed and position only, but the dealt profile also depends on the count, so
        // the first ten cases of a larger portfolio need not equal a portfolio of ten.
        SeededRandom rng(mix(seed, static_cast<std::uint64_t>(i)));
        cases.push_back(build_case(rng, profiles[static_cast<std::size_t>(i)], as_of_day, firms,
                                   used_claimants, used_indexes));
    }
    return cases;
}

}  // namespace merid::server::demo::content
