/*
 * Turns an incident into a matching medical story by drawing from fixed tables of diagnoses and
 * practice names. Fall height and hazard set the severity, severity picks the table for the
 * primary diagnosis, and that diagnosis fixes the possible operation and the lead specialist.
 * Whether an operation took place then decides the surgery date, the weeks off work and the odds
 * of a return. Choices come from the caller's random generator, so adding, removing or reordering
 * a draw changes what follows it for the same seed.
 */
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "civil_date.hpp"
#include "incident_generator.hpp"
#include "reference_data.hpp"

namespace merid::server::demo::content {
namespace {

using SV = std::string_view;

struct Diagnosis {
    SV text;
    SV surgery;     // empty when treated without surgery
    SV specialist;  // who treats it
};

// Injuries a fall or a blow from above typically produces.
constexpr std::array<Diagnosis, 10> kMajor = {{
    {"comminuted fracture of the right calcaneus",
     "open reduction and internal fixation (ORIF) of the right calcaneus", "Orthopedic Surgery"},
    {"left tibial plateau fracture",
     "open reduction and internal fixation of the left tibial plateau", "Orthopedic Surgery"},
    {"right trimalleolar ankle fracture", "open reduction and internal fixation of the right ankle",
     "Orthopedic Surgery"},
    {"left distal radius fracture",
     "open reduction and internal fixation of the left distal radius with volar plate",
     "Orthopedic Surgery"},
    {"L1 vertebral compression fracture", "T12-L2 posterior spinal fusion with instrumentation",
     "Neurosurgery"},
    {"L4-L5 disc herniation with left-sided radiculopathy", "L4-L5 microdiscectomy and laminectomy",
     "Neurosurgery"},
    {"C5-C6 disc herniation with cervical radiculopathy",
     "anterior cervical discectomy and fusion (ACDF) at C5-C6", "Neurosurgery"},
    {"full-thickness tear of the right rotator cuff (supraspinatus)",
     "arthroscopic rotator cuff repair of the right shoulder", "Orthopedic Surgery"},
    {"right olecranon fracture", "tension band wiring of the right olecranon",
     "Orthopedic Surgery"},
    {"fractures of the left seventh through ninth ribs with small pneumothorax", "",
     "Trauma Surgery"},
}};

// Injuries from a trip, a slip or a short fall.
constexpr std::array<Diagnosis, 8> kModerate = {{
    {"tear of the posterior horn of the medial meniscus of the left knee",
     "arthroscopic partial medial meniscectomy of the left knee", "Orthopedic Surgery"},
    {"L5-S1 disc herniation impinging the S1 nerve root", "", "Pain Management"},
    {"C4-C5 and C5-C6 disc bulges with cervical strain", "", "Pain Management"},
    {"superior labral (SLAP) tear of the right shoulder",
     "arthroscopic labral repair of the right shoulder", "Orthopedic Surgery"},
    {"right wrist scaphoid fracture", "", "Orthopedic Surgery"},
    {"left knee anterior cruciate ligament tear",
     "arthroscopic ACL reconstruction of the left knee", "Orthopedic Surgery"},
    {"lumbar sprain and strain with L4-L5 annular tear", "",
     "Physical Medicine and Rehabilitation"},
    {"right elbow lateral epicondyle contusion with ulnar neuritis", "", "Orthopedic Surgery"},
}};

// Added on top of the other diagnoses, so these entries carry no operation and no specialist.
constexpr std::array<SV, 4> kSecondary = {
    "concussion with post-concussive headaches", "scalp laceration closed with sutures",
    "contusions of the right hip and thigh", "post-traumatic anxiety with sleep disturbance"};

// Looked up by position: draw_injuries passes fixed indexes to match a practice to a specialty, so
// reordering the entries would, for instance, put a radiologist in a pain clinic.
constexpr std::array<SV, 6> kPracticeSuffixes = {"Orthopedic & Spine Associates, P.C.",
                                                 "Medical Care, P.C.",
                                                 "Pain & Rehabilitation, PLLC",
                                                 "Physical Therapy, P.C.",
                                                 "Neurology Group, PLLC",
                                                 "Imaging Center, LLC"};
constexpr std::array<SV, 6> kPracticePlaces = {"Metro",    "Empire",   "Harbor",
                                               "Parkside", "Crossbay", "Hillcrest"};

std::string doctor_name(SeededRandom& rng) {
    const bool female = rng.chance(45);
    // The first name is drawn in its own statement, ahead of the surname, which fixes the order of
    // the draws.
    const auto first = female ? rng.pick(female_first_names()) : rng.pick(male_first_names());
    return "Dr. " + std::string(first) + " " + std::string(rng.pick(last_names()));
}

// The suffix must be below 6, as the array access has no bounds check; only the place is drawn.
// Suffix 5 with Harbor gives "Harbor Imaging Center, LLC".
std::string practice(SeededRandom& rng, std::size_t suffix) {
    return std::string(rng.pick(std::span<const SV>(kPracticePlaces))) + " " +
           std::string(kPracticeSuffixes[suffix]);
}

}  // namespace

Injuries draw_injuries(SeededRandom& rng, const IncidentFacts& incident,
                       std::string_view emergency_facility, bool in_new_york_city) {
    Injuries out;
    // Eight feet already counts as severe: a 7-foot ladder fall draws from kModerate, an 8-foot
    // one from kMajor. The three named hazards are severe at any height, even 0.
    const bool severe = incident.height_feet >= 8 || incident.hazard == "falling_object" ||
                        incident.hazard == "trench" || incident.hazard == "hoist";
    const Diagnosis& primary = severe ? rng.pick(std::span<const Diagnosis>(kMajor))
                                      : rng.pick(std::span<const Diagnosis>(kModerate));
    out.diagnoses.emplace_back(primary.text);
    // The second diagnosis is a lesser one even in a severe case. It can repeat the primary only
    // when that also came from kModerate, since the two tables share no text; a repeat is dropped
    // and the list is one shorter.
    const Diagnosis& second = rng.pick(std::span<const Diagnosis>(kModerate));
    if (second.text != primary.text) out.diagnoses.emplace_back(second.text);
    if (incident.hazard == "falling_object" || rng.chance(30)) {
        out.diagnoses.emplace_back(rng.pick(std::span<const SV>(kSecondary)));
    }

    // An empty surgery text rules out an operation before any roll. The rib fracture entry is
    // therefore severe yet not operated, which gives 4 to 30 weeks off work instead of 20 to 78.
    const bool operated = !primary.surgery.empty() && rng.chance(severe ? 85 : 60);
    const CivilDate loss = CivilDate::parse(incident.loss_date);
    // Surgery and its date are set together or both stay empty. The date counts from the loss, so
    // loss_date must be set before this runs.
    if (operated) {
        out.surgery = std::string(primary.surgery);
        out.surgery_date = loss.plus_days(severe ? rng.between(1, 21) : rng.between(60, 200)).iso();
    }
    out.emergency_facility = std::string(emergency_facility);
    const bool by_ambulance = rng.chance(70);
    out.transport = !by_ambulance      ? "private vehicle driven by a co-worker"
                    : in_new_york_city ? "FDNY EMS ambulance"
                                       : "volunteer ambulance";

    // The primary diagnosis decides who leads the list, the next three specialties are fixed, and
    // a neurologist joins 40 percent of the time. Braced initialisers run left to right, so the
    // doctor is drawn before the practice.
    out.providers.push_back({doctor_name(rng), std::string(primary.specialist), practice(rng, 0)});
    out.providers.push_back({doctor_name(rng), "Pain Management", practice(rng, 2)});
    out.providers.push_back({doctor_name(rng), "Physical Therapy", practice(rng, 3)});
    out.providers.push_back({doctor_name(rng), "Radiology", practice(rng, 5)});
    if (rng.chance(40)) out.providers.push_back({doctor_name(rng), "Neurology", practice(rng, 4)});

    out.weeks_out_of_work = operated ? rng.between(20, 78) : rng.between(4, 30);
    out.returned_to_work = !operated ? rng.chance(70) : rng.chance(25);
    return out;
}

}  // namespace merid::server::demo::content
