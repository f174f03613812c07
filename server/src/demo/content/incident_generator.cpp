/*
 * Invents a construction accident whose details agree with each other: trade, task, equipment,
 * fall height, account of the event and the code sections cited. The tables hold sentence
 * templates grouped by hazard, and one weighted draw picks the hazard that all later draws stay
 * within. draw_incident then fills the placeholders in steps, equipment size first, then height
 * and equipment, and pronouns last. Several branches recognise a hazard by its key or an equipment
 * entry by a word in its text, so rewording a table entry can change which branch runs.
 */
#include "incident_generator.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "civil_date.hpp"
#include "reference_data.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {
namespace {

using SV = std::string_view;

// Kept as one row so that a trade is never drawn with another trade's task.
struct TradeTask {
    SV trade;
    SV task;
};

// One kind of accident with its pools of wording. The spans and views own nothing; they point at
// the constant arrays and literals below, which live as long as the program.
struct Hazard {
    SV key;
    SV relation;  // how the claimant stood to the equipment; "{a}" is its article
    // Share in the draw relative to the other hazards. The weights in kHazards add up to 100, so
    // each one reads as a percentage.
    int weight;
    std::span<const TradeTask> work;
    std::span<const SV> equipment;   // "{n}" is replaced by a size in feet
    std::span<const SV> mechanisms;  // may use {he} {his} {him} {height} {equipment}
    std::span<const SV> code_sections;
    // Range of the fall in feet, for hazards whose height is not worked out from the equipment. A
    // maximum of 0 means the accident has no height, and its mechanisms must then not use
    // {height}.
    int min_height;
    int max_height;
    bool elevation;  // a fall from or of something at height
};

constexpr std::array<TradeTask, 5> kLadderWork = {{
    {"carpenter", "installing metal ceiling track along the corridor ceiling"},
    {"electrician", "pulling cable above the drop ceiling and mounting light fixtures"},
    {"taper", "taping and spackling ceiling seams in the apartment units"},
    {"sprinkler fitter", "hanging sprinkler branch lines from the slab above"},
    {"sheet metal worker", "installing ductwork hangers at the underside of the slab"},
}};
// The last entry has no {n}. Its leading "28" selects the height range in draw_incident, and the
// word "extension" limits the mechanisms in pick_mechanism, so both must survive any rewording.
constexpr std::array<SV, 4> kLadderEquipment = {
    "{n}-foot A-frame fiberglass ladder", "{n}-foot aluminum A-frame ladder",
    "{n}-foot fiberglass step ladder", "28-foot aluminum extension ladder"};
// The order matters: the first two accounts fit any ladder and are the only ones an extension
// ladder can get. An account that needs an A-frame belongs after them.
constexpr std::array<SV, 4> kLadderMechanisms = {
    "the ladder wobbled and shifted sideways as {he} reached overhead, and {he} fell with the "
    "ladder approximately {height} feet to the concrete floor",
    "the unsecured ladder kicked out at its base on loose debris and dust, and {he} fell "
    "approximately {height} feet to the floor",
    "the rear rail of the ladder buckled beneath {him}, and {he} fell approximately {height} "
    "feet, striking the floor with {his} right side",
    "the ladder's spreader bars were not locked; the ladder closed beneath {him} and {he} fell "
    "approximately {height} feet",
};
constexpr std::array<SV, 5> kLadderCodes = {"12 NYCRR 23-1.21(b)(1)", "12 NYCRR 23-1.21(b)(4)(ii)",
                                            "12 NYCRR 23-1.21(b)(4)(iv)", "12 NYCRR 23-1.21(e)(3)",
                                            "12 NYCRR 23-1.7(d)"};

constexpr std::array<TradeTask, 4> kScaffoldWork = {{
    {"mason", "laying concrete block on the interior shaft wall"},
    {"bricklayer", "pointing and replacing brick on the rear facade"},
    {"drywall finisher", "finishing a double-height lobby ceiling"},
    {"laborer", "stripping formwork from the underside of the second-floor deck"},
}};
// In the Baker entry {n} is the height of the platform, and draw_incident uses the same number as
// the height of the fall. The other two take a height from the hazard's range.
constexpr std::array<SV, 3> kScaffoldEquipment = {
    "rolling Baker scaffold with the platform at {n} feet", "pipe-frame scaffold, third tier",
    "mobile tube-and-coupler scaffold"};
constexpr std::array<SV, 3> kScaffoldMechanisms = {
    "a caster of the rolling scaffold was unlocked; the scaffold rolled as {he} leaned to "
    "reach the work and {he} fell approximately {height} feet from the platform",
    "a plank on the working platform slid off its bearer and {he} fell approximately {height} "
    "feet through the gap",
    "the open side of the platform had no guardrail, and {he} stepped backward off the edge "
    "and fell approximately {height} feet",
};
constexpr std::array<SV, 5> kScaffoldCodes = {"12 NYCRR 23-5.1(c)(1)", "12 NYCRR 23-5.1(j)(1)",
                                              "12 NYCRR 23-5.18(b)", "12 NYCRR 23-5.18(c)",
                                              "12 NYCRR 23-5.1(e)(1)"};

// Row i goes with entry i of kFallingEquipment, so the laborer guiding a hoisted load gets the
// pallet on the material hoist. Both lists must keep the same length and order, because one index
// serves both.
constexpr std::array<TradeTask, 4> kFallingWork = {{
    {"laborer", "guiding a hoisted load of materials onto the deck"},
    {"ironworker", "signaling a crane pick of reinforcing bar bundles"},
    {"carpenter", "building formwork at the base of the hoistway"},
    {"laborer", "sweeping debris at the loading area below active work"},
}};
// Entries carry no article because the mechanisms supply "the" or a fixed "a". A new entry has to
// read well after both, which rules out plurals and a leading vowel sound.
constexpr std::array<SV, 4> kFallingEquipment = {
    "pallet of concrete block on a material hoist",
    "bundle of #5 rebar rigged with a single choker",
    "2x10 plank stored unsecured at the slab edge above",
    "section of ductwork lowered by chain hoist"};
constexpr std::array<SV, 3> kFallingMechanisms = {
    "the load shifted in its rigging and a piece of the {equipment} fell approximately {height} "
    "feet, striking {him} on the head and left shoulder",
    "the {equipment} came loose and fell approximately {height} feet, striking {him} across "
    "the neck and back",
    "without warning a {equipment} fell approximately {height} feet from the floor above and "
    "struck {him}",
};
constexpr std::array<SV, 4> kFallingCodes = {"12 NYCRR 23-1.7(a)(1)", "12 NYCRR 23-2.1(a)(1)",
                                             "12 NYCRR 23-6.1(b)", "12 NYCRR 23-8.1(f)(1)(iv)"};

constexpr std::array<TradeTask, 3> kOpeningWork = {{
    {"laborer", "carrying sheets of plywood across the fourth-floor deck"},
    {"electrician", "laying out conduit runs on the newly poured floor"},
    {"plumber", "setting sleeves for the risers on the upper floor"},
}};
constexpr std::array<SV, 3> kOpeningEquipment = {
    "unguarded floor opening for a future elevator shaft",
    "stairwell opening covered only by a loose sheet of plywood",
    "mechanical chase opening left without a cover or railing"};
constexpr std::array<SV, 2> kOpeningMechanisms = {
    "{he} stepped onto the plywood cover, which was not secured or marked, and it shifted; {he} "
    "fell approximately {height} feet through the opening to the floor below",
    "while walking backward with material, {he} fell approximately {height} feet through the "
    "{equipment} to the level below",
};
constexpr std::array<SV, 3> kOpeningCodes = {
    "12 NYCRR 23-1.7(b)(1)(i)", "12 NYCRR 23-1.7(b)(1)(ii)", "12 NYCRR 23-1.7(b)(1)(iii)"};

constexpr std::array<TradeTask, 2> kTrenchWork = {{
    {"laborer", "installing a new water service line in a trench along the sidewalk"},
    {"pipe layer", "connecting a sewer lateral in an excavation behind the building"},
}};
// Here {n} is a depth, drawn from its own range of 6 to 11 feet instead of the ladder sizes.
constexpr std::array<SV, 2> kTrenchEquipment = {
    "unshored trench approximately {n} feet deep",
    "excavation with no trench box, about {n} feet deep"};
constexpr std::array<SV, 2> kTrenchMechanisms = {
    "the trench wall collapsed and buried {him} to the waist in soil",
    "a section of the excavation wall caved in, pinning {his} legs against the pipe",
};
constexpr std::array<SV, 3> kTrenchCodes = {"12 NYCRR 23-4.2(a)", "12 NYCRR 23-4.2(h)",
                                            "12 NYCRR 23-4.1(b)"};

constexpr std::array<TradeTask, 2> kHoistWork = {{
    {"hoist operator's helper", "loading drywall onto the exterior material hoist"},
    {"laborer", "riding the material hoist with a cart of tile"},
}};
constexpr std::array<SV, 2> kHoistEquipment = {"exterior rack-and-pinion material hoist",
                                               "temporary personnel and material hoist"};
constexpr std::array<SV, 2> kHoistMechanisms = {
    "the hoist car dropped suddenly approximately {height} feet before its brake engaged, "
    "throwing {him} against the car gate",
    "the hoist car moved while {he} was stepping out onto the landing and {he} fell approximately "
    "{height} feet to the landing below",
};
constexpr std::array<SV, 3> kHoistCodes = {"12 NYCRR 23-6.3(j)", "12 NYCRR 23-6.1(c)(1)",
                                           "12 NYCRR 23-6.3(e)"};

constexpr std::array<TradeTask, 4> kDebrisWork = {{
    {"laborer", "carrying bundles of metal studs through the second-floor corridor"},
    {"electrician", "walking to the gang box at the end of the shift"},
    {"carpenter", "moving a rolling table saw across the work floor"},
    {"painter", "carrying five-gallon buckets along the exterior walkway"},
}};
// draw_incident finds the slippery entries by their first word, "ice" or "hydraulic", and
// everything else counts as something to trip over. A new slippery surface needs its prefix added
// to that test.
constexpr std::array<SV, 4> kDebrisEquipment = {
    "scrap drywall and metal stud offcuts in the passageway",
    "electrical conduit left across the corridor", "ice on the exterior plywood walkway",
    "hydraulic oil on the work floor"};
constexpr std::array<SV, 2> kDebrisMechanisms = {
    "{he} tripped over {equipment} and fell forward onto {his} outstretched arm and knee",
    "{he} slipped on {equipment} and fell backward, striking {his} back and head",
};
constexpr std::array<SV, 4> kDebrisCodes = {"12 NYCRR 23-1.7(d)", "12 NYCRR 23-1.7(e)(1)",
                                            "12 NYCRR 23-1.7(e)(2)", "12 NYCRR 23-2.1(a)(1)"};

constexpr std::array<TradeTask, 2> kRoofWork = {{
    {"roofer", "installing modified bitumen membrane at the roof perimeter"},
    {"sheet metal worker", "installing coping and flashing at the parapet"},
}};
constexpr std::array<SV, 2> kRoofEquipment = {"flat roof with a low parapet",
                                              "pitched roof with roofing brackets"};
constexpr std::array<SV, 2> kRoofMechanisms = {
    "{he} lost {his} footing near the roof edge and fell approximately {height} feet to the "
    "rear yard",
    "{he} stepped onto an unprotected skylight, which gave way, and {he} fell approximately "
    "{height} feet to the floor below",
};
constexpr std::array<SV, 3> kRoofCodes = {"12 NYCRR 23-1.24(a)", "12 NYCRR 23-1.16(b)",
                                          "12 NYCRR 23-1.7(b)(1)(i)"};

// The keys are compared as text in pick_mechanism and draw_incident, so a renamed key silently
// falls through to the general branches. A new row also needs an elevation flag that suits it,
// since that flag decides whether a harness can come up at all.
const std::array<Hazard, 8> kHazards = {{
    {"ladder", "using {a} {equipment}", 26, kLadderWork, kLadderEquipment, kLadderMechanisms,
     kLadderCodes, 5, 14, true},
    {"scaffold", "working from {a} {equipment}", 16, kScaffoldWork, kScaffoldEquipment,
     kScaffoldMechanisms, kScaffoldCodes, 6, 22, true},
    {"falling_object", "working below {a} {equipment}", 14, kFallingWork, kFallingEquipment,
     kFallingMechanisms, kFallingCodes, 6, 30, false},
    {"floor_opening", "working near {a} {equipment}", 10, kOpeningWork, kOpeningEquipment,
     kOpeningMechanisms, kOpeningCodes, 9, 14, true},
    {"trench", "working in {a} {equipment}", 5, kTrenchWork, kTrenchEquipment, kTrenchMechanisms,
     kTrenchCodes, 0, 0, false},
    {"hoist", "using the {equipment}", 6, kHoistWork, kHoistEquipment, kHoistMechanisms,
     kHoistCodes, 4, 12, true},
    {"debris", "in a work area that had not been cleaned or cleared", 15, kDebrisWork,
     kDebrisEquipment, kDebrisMechanisms, kDebrisCodes, 0, 0, false},
    {"roof", "working on {a} {equipment}", 8, kRoofWork, kRoofEquipment, kRoofMechanisms,
     kRoofCodes, 14, 32, true},
}};

// Walks the table, taking each weight off the roll until the rest falls inside a row. A roll of 45
// loses 26 for the ladder and 16 for the scaffold; the remaining 3 is below 14, so falling_object
// is chosen.
const Hazard& pick_hazard(SeededRandom& rng) {
    int total = 0;
    for (const auto& h : kHazards) total += h.weight;
    int roll = rng.below(total);
    for (const auto& h : kHazards) {
        if (roll < h.weight) return h;
        roll -= h.weight;
    }
    return kHazards.front();
}

// Only pronouns are swapped, never verbs, so the templates stay in the past tense with forms that
// fit both "he" and "I": "{he} was stepping" works for either, while a present tense would not.
std::string fill_pronouns(std::string text, SV he, SV his, SV him) {
    text = replace_all(std::move(text), "{he}", he);
    text = replace_all(std::move(text), "{his}", his);
    return replace_all(std::move(text), "{him}", him);
}

// Debris mechanisms are trip then slip; only A-frame and step ladders have spreader bars.
SV pick_mechanism(SeededRandom& rng, const Hazard& hazard, const std::string& equipment,
                  bool slippery) {
    if (hazard.key == "debris") return hazard.mechanisms[slippery ? 1 : 0];
    // An extension ladder has neither a rear rail nor spreader bars, so the draw is limited to the
    // first two accounts, the sideways shift and the base kicking out.
    if (hazard.key == "ladder" && equipment.find("extension") != std::string::npos) {
        return hazard.mechanisms[static_cast<std::size_t>(rng.below(2))];
    }
    return rng.pick(hazard.mechanisms);
}

}  // namespace

// Reads the claimant's pronouns, so whatever they depend on must be set before the call, while the
// trade is written here. Code sections are appended without clearing the list, so the incident
// should arrive with none.
void draw_incident(SeededRandom& rng, Claimant& claimant, IncidentFacts& incident) {
    const Hazard& hazard = pick_hazard(rng);
    const int work_index = rng.below(static_cast<int>(hazard.work.size()));
    const TradeTask& work = hazard.work[static_cast<std::size_t>(work_index)];
    claimant.trade = std::string(work.trade);
    incident.hazard = std::string(hazard.key);
    incident.task = std::string(work.task);

    constexpr std::array<int, 4> kLadderSizes = {6, 8, 10, 12};
    // Drawn for every hazard, even when the chosen equipment has no {n}; the number then stays out
    // of the text. It is kept because ladder and Baker scaffold heights are worked out from it
    // below.
    const int size =
        hazard.key == "trench" ? rng.between(6, 11) : rng.pick(std::span<const int>(kLadderSizes));
    // What falls depends on the work going on, so those lists pair up by position.
    const SV equipment = hazard.key == "falling_object"
                             ? hazard.equipment[static_cast<std::size_t>(work_index)]
                             : rng.pick(hazard.equipment);
    const bool slippery = hazard.key == "debris" &&
                          (equipment.starts_with("ice") || equipment.starts_with("hydraulic"));
    incident.equipment = replace_all(std::string(equipment), "{n}", std::to_string(size));
    // A worker stands below the top, so the fall is two or three feet less than the ladder's size:
    // an 8-foot ladder gives 5 or 6 feet. The extension ladder ignores the drawn size and uses its
    // own range.
    if (hazard.key == "ladder") {
        incident.height_feet =
            incident.equipment.starts_with("28") ? rng.between(12, 18) : size - rng.between(2, 3);
    } else if (hazard.key == "scaffold" && incident.equipment.find("Baker") != std::string::npos) {
        // The equipment text already states the platform height, so the fall must repeat that
        // number or the two would disagree.
        incident.height_feet = size;
    } else {
        incident.height_feet =
            hazard.max_height == 0 ? 0 : rng.between(hazard.min_height, hazard.max_height);
    }

    // Picks the article that fits the filled-in equipment, as in "working near an unguarded floor
    // opening". front() needs text, which every table entry provides.
    const bool vowel =
        std::string_view("aeiou").find(incident.equipment.front()) != std::string_view::npos;
    // Relations without {a} or {equipment} pass through unchanged. The debris phrase names no
    // object, so there the equipment shows up only in the mechanism.
    incident.equipment_phrase =
        replace_all(replace_all(std::string(hazard.relation), "{a}", vowel ? "an" : "a"),
                    "{equipment}", incident.equipment);
    // Narrower than the elevation flag: roof and floor_opening are falls from height too, but the
    // claimant was not standing on a device.
    incident.worked_from_device =
        hazard.key == "ladder" || hazard.key == "scaffold" || hazard.key == "hoist";

    // Height and equipment go in once while the pronouns stay open, so the two accounts made from
    // this text below describe the same event with the same figures.
    const std::string mechanism = replace_all(
        replace_all(std::string(pick_mechanism(rng, hazard, incident.equipment, slippery)),
                    "{height}", std::to_string(incident.height_feet)),
        "{equipment}", incident.equipment);
    incident.mechanism = fill_pronouns(mechanism, claimant.he(), claimant.his(), claimant.him());
    incident.mechanism_first_person = fill_pronouns(mechanism, "I", "my", "me");

    // Hazards without elevation get false and use no draw. An anchor point is considered only once
    // a harness was provided, so both hold in about 16 of 100 elevated accidents (35% of 45%).
    incident.harness_provided = hazard.elevation && rng.chance(35);
    incident.anchor_point_available = incident.harness_provided && rng.chance(45);
    incident.weather = std::string(rng.pick(weather_conditions()));
    // Ice on the walkway needs freezing weather, so it overrides whatever was drawn above.
    if (hazard.key == "debris" && incident.equipment.starts_with("ice")) {
        incident.weather = "cold and clear, below freezing";
    }

    // A copy, because the shuffle must not reorder the shared constant table.
    std::vector<SV> codes(hazard.code_sections.begin(), hazard.code_sections.end());
    rng.shuffle(codes);
    // Taking the front of a shuffled list gives random sections without repeats. The cap by list
    // size guards the indexing below should a table ever hold fewer than three.
    const int keep = std::min<int>(static_cast<int>(codes.size()), rng.between(2, 3));
    for (int i = 0; i < keep; ++i)
        incident.industrial_code_sections.emplace_back(codes[static_cast<std::size_t>(i)]);
    // Undoes the shuffled order for display. The sort is by text, not by number, so 23-1.21 comes
    // before 23-1.7.
    std::sort(incident.industrial_code_sections.begin(), incident.industrial_code_sections.end());

    // Keeps the accident within a daytime shift, at a multiple of five minutes.
    const int hour = rng.between(7, 15);
    const int minute = rng.below(12) * 5;
    char time[32];
    // Noon stays 12 and counts as p.m.; later hours drop by 12, so hour 15 and minute 5 print as
    // "3:05 p.m.".
    std::snprintf(time, sizeof time, "%d:%02d %s", hour > 12 ? hour - 12 : hour, minute,
                  hour >= 12 ? "p.m." : "a.m.");
    incident.time_of_day = time;
}

}  // namespace merid::server::demo::content
