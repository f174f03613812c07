/*
 * Turns case data into the wording that the document templates share: dates, forms of address,
 * invented names and addresses, captions and statute lists. The results depend just on the
 * arguments and fixed tables, so separate documents about one case agree without passing state
 * between them. Names and addresses are picked by hashing a key into a table, and captions are put
 * together from index_label and defendant_names. elevation_related is the common test behind the §
 * 240(1) wording.
 */
#include "template_support.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "civil_date.hpp"
#include "reference_data.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {

// The empty case is caught first, so the parser is not handed an empty string.
std::string long_date(const std::string& iso) {
    return iso.empty() ? "a date not stated" : CivilDate::parse(iso).long_form();
}

// Takes what follows the last space, so "Mary Ann Lee" gives "Lee". A name without a space is
// returned whole, and a suffix such as "Jr." would be taken for the surname.
std::string surname(const std::string& full_name) {
    const auto space = full_name.rfind(' ');
    return space == std::string::npos ? full_name : full_name.substr(space + 1);
}

namespace {

// Compares the text before the first space with the list exactly, including case. A name that is
// not listed counts as male, so honorific and pronoun fall back to "Mr." and "he".
bool female_name(const std::string& full_name) {
    const std::string first = full_name.substr(0, full_name.find(' '));
    for (const auto name : female_first_names()) {
        if (name == first) return true;
    }
    return false;
}

}  // namespace

std::string honorific(const std::string& full_name) {
    return (female_name(full_name) ? "Ms. " : "Mr. ") + surname(full_name);
}

std::string pronoun(const std::string& full_name) {
    return female_name(full_name) ? "she" : "he";
}

namespace {

// 32-bit FNV-1a, which relies on unsigned multiplication wrapping around. The cast keeps bytes
// above 0x7F from being sign-extended where char is signed. Unlike std::hash, the result is the
// same on each platform, which keeps generated names and addresses stable.
std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
    return hash;
}

}  // namespace

// Different bits of one hash make the three choices: bit 0 the list, the bits from 1 up the first
// name, those from 9 up the surname. For hash 1027 that is the female list, 513 modulo its size,
// and 2 modulo the surname count. The lists must not be empty, and changing their order or length
// renames people already generated.
std::string stable_person_name(const std::string& key) {
    const std::uint32_t hash = fnv1a(key);
    const auto firsts = (hash & 1u) != 0 ? female_first_names() : male_first_names();
    return std::string(firsts[(hash >> 1) % firsts.size()]) + " " +
           std::string(last_names()[(hash >> 9) % last_names().size()]);
}

std::string office_address(const std::string& organisation) {
    static constexpr std::array<std::string_view, 8> kLawAndBusinessOffices = {
        "120 Broadway, 28th Floor, New York, New York 10271",
        "1 Old Country Road, Suite 410, Carle Place, New York 11514",
        "26 Court Street, Suite 1900, Brooklyn, New York 11242",
        "80 Pine Street, 12th Floor, New York, New York 10005",
        "1200 Veterans Memorial Highway, Hauppauge, New York 11788",
        "50 Main Street, Suite 1000, White Plains, New York 10606",
        "118-35 Queens Boulevard, Forest Hills, New York 11375",
        "2 Park Avenue, 19th Floor, New York, New York 10016"};
    // Carriers keep claims offices of their own, so a letter never shares its addressee's address.
    static constexpr std::array<std::string_view, 4> kClaimsOffices = {
        "P.O. Box 5120, Syracuse, New York 13220", "P.O. Box 9012, Melville, New York 11747",
        "P.O. Box 2277, Albany, New York 12220", "P.O. Box 660, Tarrytown, New York 10591"};
    // The match is case-sensitive and finds these words anywhere in the name.
    const bool insurer = organisation.find("Insurance") != std::string::npos ||
                         organisation.find("Casualty") != std::string::npos ||
                         organisation.find("Indemnity") != std::string::npos ||
                         organisation.find("Assurance") != std::string::npos;
    // The remainder selects the row: a hash of 13 takes row 1 of the four claims offices or row 5
    // of the eight others. Two organisations can share a row, and adding or reordering rows moves
    // existing ones.
    const std::uint32_t hash = fnv1a(organisation);
    return std::string(insurer ? kClaimsOffices[hash % kClaimsOffices.size()]
                               : kLawAndBusinessOffices[hash % kLawAndBusinessOffices.size()]);
}

// One defendant entry with a firm other than the defense firm is enough to narrow the clients to
// the operating entity. Without such an entry, the firm speaks for the whole list.
std::string our_clients(const CaseSpec& c) {
    for (const auto& [role, firm] : c.counsel) {
        if (role == "defendant" && firm != c.defense_firm) return c.operating_entity;
    }
    return join_list(c.defendants);
}

std::string index_label(const CaseSpec& c) {
    return c.nyscef_index_number.empty() ? "Pre-suit claim (no index number)"
                                         : "Index No. " + c.nyscef_index_number;
}

std::string defendant_names(const CaseSpec& c, bool caps) {
    std::vector<std::string> names;
    for (const auto& d : c.defendants) names.push_back(caps ? upper(d) : d);
    return join_list(names);
}

// Draws the party box between two rules, with the parties on the left and the index number and
// title on the right. The spaces inside the strings are the layout, so changing them moves the
// party labels.
void court_caption(BlockList& out, const CaseSpec& c, const std::string& paper_title,
                   bool with_court_heading) {
    if (with_court_heading)
        out.para("SUPREME COURT OF THE STATE OF NEW YORK\nCOUNTY OF " + upper(c.county));
    out.rule();
    const std::string party = c.defendants.size() > 1 ? "Defendants." : "Defendant.";
    out.columns(upper(c.claimant.full_name()) +
                    ",\n                                        Plaintiff,\n" +
                    "                    - against -\n" + defendant_names(c, true) +
                    ",\n                                        " + party,
                index_label(c) + "\n\n" + upper(paper_title));
    // The third-party box is left out when the title contains "COMPLAINT". The test sees the title
    // as passed in, before it is capitalized for printing, so callers must supply it in capitals.
    // The first defendant is taken as the third-party plaintiff, which requires a nonempty list.
    if (!c.third_party_defendant.empty() && paper_title.find("COMPLAINT") == std::string::npos) {
        out.columns(upper(c.defendants.front()) +
                        ",\n                           Third-Party Plaintiff,\n" +
                        "                    - against -\n" + upper(c.third_party_defendant) +
                        ",\n                           Third-Party Defendant.",
                    "Third-Party Index No. " + c.nyscef_index_number);
    }
    out.rule();
}

// Defined by exclusion: a hazard that is neither debris nor trench counts, including an unknown or
// empty value. A new ground-level hazard has to be added here, or its papers will plead § 240(1).
bool elevation_related(const CaseSpec& c) {
    const auto& h = c.incident.hazard;
    return h != "debris" && h != "trench";
}

std::string labor_law_claims(const CaseSpec& c) {
    return elevation_related(c) ? "Labor Law §§ 200, 240(1) and 241(6)"
                                : "Labor Law §§ 200 and 241(6)";
}

}  // namespace merid::server::demo::content
