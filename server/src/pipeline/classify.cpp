/*
 * Scores a document against a fixed table of phrases and names the type with the highest total.
 * The file name and the opening of the text are normalised in the same way, and each rule is then
 * looked up as a plain substring in both. The sums per type are ranked; the best one becomes the
 * guess, and its size and its share of all points become the confidence. Nothing is kept between
 * calls, so the table alone decides the result.
 */
#include "pipeline/classify.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace merid::server::pipeline {

namespace {

// The phrase is compared with text that lower() has normalised, so a capital letter or a double
// blank in it would keep the rule from ever matching.
struct Rule {
    const char* phrase;  // lower-case
    const char* type;
    double weight;
};

// Ordered from specific to general; every phrase that occurs adds its weight to its type.
constexpr Rule kRules[] = {
    {"verified bill of particulars", "bill_of_particulars", 3},
    {"supplemental bill of particulars", "supplemental_bop", 3.5},
    {"bill of particulars", "bill_of_particulars", 2},
    {"verified complaint", "verified_complaint", 3},
    {"summons and verified complaint", "verified_complaint", 1},
    {"third-party complaint", "third_party_complaint", 3},
    {"amended complaint", "amended_complaint", 3},
    {"complaint", "complaint", 1},
    {"verified answer", "verified_answer", 3},
    {"notice of claim", "notice_of_claim", 3},
    {"ebt transcript of", "deposition_transcript", 1},
    {"examination before trial", "deposition_transcript", 1},
    {"deposition of", "deposition_transcript", 1},
    {"plaintiff's deposition", "ebt_plaintiff", 2},
    {"the plaintiff herein", "ebt_plaintiff", 3},
    {"non-party witness", "ebt_nonparty", 3},
    {"the defendant herein", "ebt_defendant", 3},
    {"a witness produced by defendant", "ebt_defendant", 3},
    {"testimony of the plaintiff", "ebt_plaintiff", 2},
    {"the plaintiff, having been", "ebt_plaintiff", 2.5},
    {"on behalf of defendant", "ebt_defendant", 1.5},
    {"superintendent", "ebt_defendant", 1},
    // Court orders direct the next papers by name ("serve a verified bill of particulars"); their
    // own title outweighs what they order.
    {"preliminary conference order", "preliminary_conference_order", 4},
    {"compliance conference order", "compliance_conference_order", 4},
    {"decision and order", "decision_and_order", 3},
    {"decision & order", "decision_and_order", 3},
    {"ordered that", "decision_and_order", 1},
    {"summary judgment", "decision_and_order", 0.5},
    {"independent medical examination", "ime_report", 3},
    {"operative report", "surgical_report", 3},
    {"radiology", "radiology_report", 1.5},
    {"mri of the", "radiology_report", 1.5},
    {"medical record", "medical_record", 2},
    {"office visit", "medical_record", 1.5},
    {"history of present illness", "medical_record", 2},
    {"chief complaint", "medical_record", 1.5},
    {"commercial general liability", "insurance_policy", 2},
    {"declarations page", "insurance_policy", 2},
    {"policy period", "insurance_policy", 1},
    {"insurance policy", "insurance_policy", 2},
    {"subcontract agreement", "subcontract", 3},
    {"subcontract", "subcontract", 1.5},
    {"indemnify and hold harmless", "subcontract", 1},
    {"tender of defense", "tender_letter", 3},
    {"tender letter", "tender_letter", 3},
    {"hereby tender", "tender_letter", 2},
    {"we write to tender", "tender_letter", 4},
    {"tender the defense", "tender_letter", 3},
    {"as additional insureds", "tender_letter", 1},
    {"disclaimer of coverage", "disclaimer_letter", 3},
    {"disclaims coverage", "disclaimer_letter", 2.5},
    {"disclaimer", "disclaimer_letter", 1},
    {"reservation of rights", "reservation_of_rights_letter", 3},
    {"accident report", "accident_report", 3},
    {"incident report", "incident_report", 3},
    {"c-2f", "workers_comp_filing", 2},
    {"osha", "osha_inspection_report", 1},
    {"note of issue", "note_of_issue", 3},
    {"notice of motion", "notice_of_motion", 3},
    {"affirmation in support", "affirmation_in_support", 2},
};

// Lower case, with every run of whitespace as one blank, so a phrase broken across lines of the
// page still matches.
std::string lower(std::string_view s) {
    // A run of whitespace is only remembered, and its blank is written when the next visible
    // character comes. Blanks at the start and end therefore vanish. The characters are taken as
    // unsigned because isspace and tolower are undefined for negative values.
    std::string out;
    out.reserve(s.size());
    bool blank = false;
    for (unsigned char ch : s) {
        if (std::isspace(ch)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(ch));
    }
    return out;
}

}  // namespace

// One entry per rule, in table order, so a type named by several rules is repeated. "unclassified"
// is not among them, as no rule names it.
std::vector<std::string> rule_type_keys() {
    std::vector<std::string> out;
    for (const auto& r : kRules) out.emplace_back(r.type);
    return out;
}

TypeGuess classify_document(std::string_view filename, std::string_view text) {
    const auto name = lower(filename);
    // The first pages carry the caption and title; later pages only add noise.
    const auto head = lower(text.substr(0, std::min<std::size_t>(text.size(), 4000)));
    // Rules add up and do not exclude each other, so overlapping phrases both count: a text with
    // "verified bill of particulars" also contains "bill of particulars" and gives that type 3 + 2
    // = 5.
    std::map<std::string, double> score;
    for (const auto& r : kRules) {
        double s = 0;
        // A hit in the file name counts one and a half times. "verified answer" in both places
        // gives 4.5 + 3 = 7.5; repeats within one place add nothing.
        if (name.find(r.phrase) != std::string::npos) s += r.weight * 1.5;
        if (head.find(r.phrase) != std::string::npos) s += r.weight;
        if (s > 0) score[r.type] += s;
    }
    TypeGuess g;
    // Leaving here also keeps front() and the division by total below from meeting an empty list.
    if (score.empty()) {
        g.document_type = "unclassified";
        g.confidence = 0;
        return g;
    }
    // The map hands its entries over in key order and the sort is stable, so types with equal
    // scores stay alphabetical and a tie has the same winner each time.
    std::vector<std::pair<std::string, double>> ranked(score.begin(), score.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    double total = 0;
    for (const auto& [k, v] : ranked) total += v;
    g.document_type = ranked.front().first;
    // Share of the evidence, tempered by its amount (a single weak phrase is not certainty).
    const double share = ranked.front().second / total;
    // Six points count as full evidence. "verified answer" found only in the text has share 1 and
    // amount 3 / 6 = 0.5, which gives 0.35 + 0.6 * 0.5 = 0.65. The confidence of a match stays
    // between 0.35 and 0.95.
    const double amount = std::min(1.0, ranked.front().second / 6.0);
    g.confidence = std::round((0.35 + 0.6 * share * amount) * 100) / 100;
    // At most three runners-up, each with 0.6 of its share: scores of 3 and 1 give the second
    // 0.15. A runner-up holds at most half of the points, hence 0.30 at most, which stays below
    // the 0.35 the winner starts from.
    for (std::size_t i = 1; i < ranked.size() && i <= 3; ++i) {
        g.alternatives.emplace_back(ranked[i].first,
                                    std::round(0.6 * ranked[i].second / total * 100) / 100);
    }
    return g;
}

}  // namespace merid::server::pipeline
