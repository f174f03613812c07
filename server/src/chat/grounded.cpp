/*
 * Turns one question and the material gathered for it into the two messages a model is sent. The
 * system message holds the standing rules plus wording that varies with the request, and the user
 * message holds the question, then any facts and matching cases, then the tagged passages. Both
 * strings grow together, so an instruction about facts appears just when the facts section does.
 */
#include "chat/grounded.hpp"

namespace merid::server::chat {

std::vector<PromptMessage> grounded_prompt(const ComposeInput& in) {
    std::string system =
        "You are Merid, a research assistant for attorneys defending New York construction-injury "
        "cases (Labor Law 200, 240(1) and 241(6)). Answer only from the numbered passages below; "
        "they come from the case file. After every sentence that relies on a passage, cite it with "
        "its tag exactly as written, for example [Doc #12 ch.3 p.4]. Never cite a tag that is not "
        "listed, and never invent facts, names, dates or amounts. If the passages do not answer "
        "the "
        "question, say so plainly and say what is missing. Begin with a direct answer in one or "
        "two "
        "sentences, then give the supporting points as a short list. Write Markdown without HTML.";
    if (in.full) {
        system +=
            " Be thorough: cover every passage that bears on the question, and note where "
            "the documents disagree.";
    } else {
        system += " Be brief: the few points that matter most.";
    }
    std::string user = "Question: " + in.question + "\n";
    // What the case's facts and record already answer, each with the tag of its passage (or
    // "case record"): the model leads with it and cites the same way.
    if (!in.findings.lead.empty() || (in.list && !in.list->lines.empty())) {
        // Added under the same condition as the "Facts:" section, so the model is not told of
        // facts it cannot see.
        system +=
            " Facts read from the case file come first below, each with its tag or marked "
            "[case record]; lead with them when they answer the question, cite them by the same "
            "tags, and state a disagreement between sources with both tags.";
        user += "\nFacts:\n";
        for (const auto& line : in.findings.lead) user += "- " + line + "\n";
        if (in.list) {
            user += "Matching cases: " + std::to_string(in.list->matched) + " of " +
                    std::to_string(in.list->searched) + " searched";
            // The count covers all matches, the lines maybe fewer: 12 matched of 40 with 5 lines
            // reads "Matching cases: 12 of 40 searched (5 listed)".
            if (in.list->matched > in.list->lines.size()) {
                user += " (" + std::to_string(in.list->lines.size()) + " listed)";
            }
            user += "\n";
            for (const auto& line : in.list->lines) user += "- " + line.text + "\n";
        }
    }
    user += "\nPassages:\n";
    for (const auto& p : in.passages) {
        // A passage whose document is not in the map still gets its tag and text, just no
        // description.
        const auto it = in.documents.find(p.document_id);
        // The brackets matter: the system message asks for the tag to be copied exactly as written
        // here.
        user += "\n[" + mention(p.document_id, p.chunk_index, p.page) + "]";
        if (it != in.documents.end()) {
            const auto& d = it->second;
            // With every part present, a header goes on like: deposition, 2023-03-14, "a.pdf",
            // case A v. B.
            user += " " + (d.document_type.empty() ? std::string("document") : d.document_type);
            if (!d.document_date.empty()) user += ", " + d.document_date;
            user += ", \"" + d.filename + "\"";
            if (in.name_cases && !d.case_caption.empty()) user += ", case " + d.case_caption;
        }
        user += "\n" + collapse(p.text) + "\n";
    }
    return {{"system", std::move(system)}, {"user", std::move(user)}};
}

}  // namespace merid::server::chat
