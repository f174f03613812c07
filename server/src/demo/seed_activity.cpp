/*
 * Writes the history in two passes: one filing event per document, then notes and thread messages
 * for each case that has attorneys. Which entries a case gets follows from its position in
 * `cases`, and their ages from positions and ids, with nothing random, so reordering the cases
 * changes the history. The helpers turn a case's spec into sentences, `note` fills in the author's
 * name and colour, and the functions of the demo store do the inserts. The returned report counts
 * events, notes and messages, but not read marks.
 */
#include "demo/seed_activity.hpp"

#include "demo/store.hpp"
#include "messages/store.hpp"

namespace merid::server::demo {

namespace {

constexpr std::int64_t kDay = 86400;  // seconds

// Without a space `find` gives npos and the whole name comes back; "Jane Doe" gives "Jane".
std::string first_name(const std::string& full) {
    return full.substr(0, full.find(' '));
}

// Reorders by position: "2024-03-09" becomes "03/09/2024". Only the length is checked, and text of
// another length is returned unchanged.
std::string us_date(const std::string& ymd) {
    if (ymd.size() != 10) return ymd;
    return ymd.substr(5, 2) + "/" + ymd.substr(8, 2) + "/" + ymd.substr(0, 4);
}

// Both forms start with "the", so the result fits after "for" in the sentences that use it.
std::string loss_words(const content::CaseSpec& c) {
    return c.accident_date.empty() ? std::string("the date of loss")
                                   : "the " + us_date(c.accident_date) + " loss";
}

// A note by `author` written `days_ago` days back, in their colour when they have one.
void note(store::Connection& c, std::int64_t case_id, std::int64_t author,
          const std::map<std::int64_t, std::string>& names,
          const std::map<std::int64_t, std::string>& colors, const std::string& content,
          const char* tag, std::int64_t days_ago, const char* conversation = nullptr,
          const char* message = nullptr) {
    SeedNote n;
    n.case_id = case_id;
    n.author = author;
    // `at` throws when the author has no entry, so `names` must cover every attorney of the seeded
    // cases. A missing or empty colour just leaves the note without one.
    n.author_name = names.at(author);
    if (auto color = colors.find(author); color != colors.end() && !color->second.empty()) {
        n.author_color = color->second;
    }
    n.content = content;
    // A null tag, conversation or message leaves the optional unset instead of building a string
    // from a null pointer.
    if (tag) n.tag = tag;
    n.days_ago = days_ago;
    if (conversation) n.source_conversation_id = conversation;
    if (message) n.source_message_id = message;
    add_note(c, n);
}

// Ends a sentence with a full stop unless its last word already carries one ("Inc.").
std::string period(const std::string& text) {
    // "Acme Inc." stays as it is and "Acme LLC" becomes "Acme LLC."; empty text gives a lone full
    // stop.
    return !text.empty() && text.back() == '.' ? text : text + ".";
}

// Composes the strategy note as Markdown from the case's incident facts: an opening paragraph,
// three bullets and a closing remark below a rule.
std::string promoted_note(const content::CaseSpec& c) {
    const auto& in = c.incident;
    std::string md = "## Section 240(1) exposure\n\n";
    md += c.claimant.full_name() + " was " + in.task + " when " + in.mechanism + ". ";
    md += "The claim turns on whether the " + in.equipment + " gave proper protection";
    // A height of zero or less drops the fall clause; 14 gives "against a fall of about 14 feet."
    // Both branches end with a blank line, which separates the paragraph from the list.
    md += in.height_feet > 0
              ? " against a fall of about " + std::to_string(in.height_feet) + " feet.\n\n"
              : ".\n\n";
    md += "- **Safety devices:** ";
    // The two facts vary independently, so the second half starts with a comma and fits after
    // either form of the first.
    md += in.harness_provided ? "a harness was provided" : "no harness was provided";
    md += in.anchor_point_available ? ", and an anchor point was available.\n"
                                    : ", and no anchor point was available.\n";
    md += "- **Direction and control:** the work was directed by " + in.directed_by + "; " +
          in.site_superintendent + " ran the site for " + period(in.general_contractor) + "\n";
    md += "- **Next step:** obtain " + in.witness + "'s statement before depositions.\n";
    md +=
        "\n---\nPromoted from Ask Merid. Scope: this case's documents only. "
        "Review the cited passages before relying on this analysis.";
    return md;
}

}  // namespace

ActivityReport seed_activity(store::Connection& c, const std::vector<SeededCase>& cases,
                             const std::vector<SeededDocument>& documents,
                             const std::map<std::int64_t, std::string>& names,
                             const std::map<std::int64_t, std::string>& colors) {
    ActivityReport report;

    // Documents arrive over the last weeks, a case's papers a day or two apart.
    std::map<std::int64_t, int> per_case;
    for (const auto& d : documents) {
        // A case's counter starts at zero on first use, so `n` is the number of its documents
        // already handled.
        const int n = per_case[d.case_id]++;
        // The remainder is 0 to 37, which keeps ages between 3 and 40 days. Case 1 gets 37 days
        // for its first document and 35 for its second. Once the sum passes 37 it wraps: case 12
        // starts at 4 days and its second document jumps to 40.
        const auto days_ago = 40 - (d.case_id * 3 + n * 2) % 38;
        messages::record_event(c, d.case_id, "document_ingested", std::to_string(d.id),
                               "Filed " + d.filename, std::nullopt,
                               store::iso_from_now(-days_ago * kDay));
        ++report.events;
    }

    // One flag per firm, so only the first case with attorneys in each firm gets the promoted
    // note.
    bool promoted_done[2] = {false, false};
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& sc = cases[i];
        const auto& spec = *sc.spec;
        // Skipping comes before `front()`, which is undefined on an empty vector. The skipped case
        // still uses up its position, but not its firm's promoted note.
        if (sc.attorneys.empty()) continue;
        const auto lead = sc.attorneys.front();
        // With a single attorney `other` is the lead, who then also writes the discovery note; the
        // thread question further down is left out.
        const auto other = sc.attorneys.size() > 1 ? sc.attorneys[1] : lead;

        if (i % 2 == 0) {
            std::string text = spec.coverage.disclaimed
                                   ? spec.coverage.sub_carrier + " disclaimed the tender (" +
                                         spec.coverage.response_ground +
                                         "). Consider a declaratory judgment action."
                                   : "Tender to " + spec.coverage.sub_carrier +
                                         " accepted under reservation; confirm the "
                                         "additional-insured endorsement wording.";
            // Both sentences above name the subcontractor's carrier, so the text is replaced when
            // there is none.
            if (spec.coverage.sub_carrier.empty()) {
                text = "No subcontractor carrier identified yet; ask " + spec.operating_entity +
                       " for the subcontract and certificates of insurance.";
            }
            // Ages run from 12 to 20 days: position 4 gives 16, position 10 gives 13.
            note(c, sc.id, lead, names, colors, text, "coverage", 12 + i % 9);
            ++report.notes;
        }
        // Positions 1, 4, 7 and so on, aged 5 to 11 days; position 4 also has a coverage note,
        // because it is even.
        if (i % 3 == 1) {
            note(c, sc.id, other, names, colors,
                 "Demand the superintendent's daily logs and the site safety plan for " +
                     loss_words(spec) + " before any deposition is scheduled.",
                 "discovery", 5 + i % 7);
            ++report.notes;
        }
        // Every index other than 0 counts as the second firm, which keeps the subscript within the
        // two flags.
        const int firm = spec.firm_index == 0 ? 0 : 1;
        if (!promoted_done[firm]) {
            promoted_done[firm] = true;
            note(c, sc.id, lead, names, colors, promoted_note(spec), "strategy", 3,
                 firm == 0 ? "3f6c1a2e-8b4d-4c1e-9a7f-2d5e8b1c4a90"
                           : "7a2d9e14-5c3b-4f8a-b1e6-0c9d4f2a7e15",
                 firm == 0 ? "c41e7b28-9d3a-4e5f-8b2c-6a1f0d9e3b47"
                           : "e9b3c5d1-2a7f-4b8e-a4c6-1d0f7e3a9b52");
            ++report.notes;
        }

        if (i % 3 == 0 && other != lead) {
            // The question goes one way or the other so that each attorney has some unread.
            const bool from_other = (i / 3) % 2 == 0;
            // Position 0 has the other attorney asking, position 3 the lead, position 6 the other
            // again.
            const auto asker = from_other ? other : lead;
            const auto answerer = from_other ? lead : other;
            const auto diagnosis = spec.injuries.diagnoses.empty()
                                       ? std::string("the claimed injuries")
                                       : spec.injuries.diagnoses.front();
            // The id is kept because the answerer's read mark below has to point at this message.
            const auto question =
                add_message(c, sc.id, asker,
                            "Plaintiff's counsel (" + spec.plaintiff_firm + ") is pressing the " +
                                diagnosis + " claim. @" + first_name(names.at(answerer)) +
                                ", should we authorize an IME before the note of issue?",
                            9 + static_cast<std::int64_t>(i % 5));
            ++report.messages;
            // Within this branch it holds for every third eligible position: 0, 9, 18. The
            // answer's age uses the same remainder as the question's, so it comes two days later:
            // at position 9 the question is 13 days old and the answer 11.
            if (i % 9 == 0) {
                add_message(c, sc.id, answerer,
                            "Yes. I'll also ask " + spec.incident.general_contractor +
                                " for the daily logs for " + loss_words(spec) + ".",
                            7 + static_cast<std::int64_t>(i % 5));
                ++report.messages;
                // The answerer has read the question; the asker has not yet seen the answer.
                mark_read_up_to(c, answerer, sc.id, question);
            }
        }
    }
    return report;
}

}  // namespace merid::server::demo
