/*
 * Links the mentions in a model's answer to the passages it was given. `find_mentions` reads the
 * bracketed runs, `claim_before` takes the text each run supports, and `cite_answer` looks for the
 * passage sentence that fits that claim best. The answer text itself is passed on unchanged,
 * including mentions that match no passage.
 */
#include "chat/cite.hpp"

#include <regex>
#include <set>

namespace merid::server::chat {

std::vector<Mention> find_mentions(const std::string& text) {
    static const std::regex run(R"(\[Doc[^\]]*\])", std::regex::icase);
    static const std::string sep = R"(\s*(?:[,;:-]|at)?\s*)";
    // Chunk and page are optional, but the chunk must come first. The digit limits keep the
    // conversions below in range: 12 digits fit a 64-bit integer and 6 digits fit an int.
    static const std::regex one("#(\\d{1,12})(?:" + sep + "(?:chunk|ch\\.?)\\s*(\\d{1,6}))?(?:" +
                                    sep + "(?:page|p\\.?)\\s*(\\d{1,6}))?",
                                std::regex::icase);
    std::vector<Mention> out;
    for (auto r = std::sregex_iterator(text.begin(), text.end(), run); r != std::sregex_iterator();
         ++r) {
        // One run can hold several mentions: "[Doc #12 ch.3 p.4; Doc #15 p.2]" gives two with the
        // same `run_start`, the second without a chunk.
        const auto body = r->str();
        for (auto m = std::sregex_iterator(body.begin(), body.end(), one);
             m != std::sregex_iterator(); ++m) {
            Mention x;
            x.document_id = std::stoll((*m)[1].str());
            if ((*m)[2].matched) x.chunk_index = std::stoi((*m)[2].str());
            if ((*m)[3].matched) x.page = std::stoi((*m)[3].str());
            x.run_start = static_cast<std::size_t>(r->position());
            out.push_back(x);
        }
    }
    return out;
}

namespace {

// The claim a mention supports: the text from the previous sentence end, line break or mention
// run up to the mention, stripped of list and emphasis marks.
std::string claim_before(const std::string& text, std::size_t run_start) {
    auto is_end = [](char ch) { return ch == '.' || ch == '?' || ch == '!'; };
    std::size_t end = run_start;
    while (end > 0 && text[end - 1] == ' ') --end;
    std::size_t scan = end;
    if (scan > 0 && is_end(text[scan - 1])) --scan;  // "… a ladder. [Doc #1]" cites that sentence
    std::size_t from = 0;
    // Walks back to the nearest boundary. A stop counts only before a blank, so "3.5" does not cut
    // the claim. In "He fell. The rung broke. [Doc #1]" the claim is "The rung broke." With two
    // runs in a row, the second meets the "]" at once and its claim is empty.
    for (std::size_t i = scan; i > 0; --i) {
        const char ch = text[i - 1];
        if (ch == '\n' || ch == ']' || (is_end(ch) && (text[i] == ' ' || text[i] == '\n'))) {
            from = i;
            break;
        }
    }
    std::string claim;
    for (char ch : text.substr(from, end - from)) {
        if (ch != '*' && ch != '_' && ch != '#' && ch != '`' && ch != '>') claim += ch;
    }
    // Collapsing first removes leading blanks, so a list dash is then the first character.
    claim = collapse(claim);
    while (!claim.empty() && (claim.front() == '-' || claim.front() == ' ')) claim.erase(0, 1);
    return claim;
}

}  // namespace

Composed cite_answer(const std::string& answer, const ComposeInput& in) {
    Composed out;
    out.markdown = answer;
    // Keyed by passage and quote: two mentions that lead to the same sentence give one citation,
    // which keeps the first claim.
    std::set<std::pair<std::int64_t, std::string>> seen;
    std::set<std::int64_t> docs;
    std::set<std::pair<std::int64_t, int>> located;
    const ModelRun run{in.provider, in.model, in.route, in.context_tokens};
    for (const auto& m : find_mentions(answer)) {
        const Candidate* passage = nullptr;
        for (const auto& p : in.passages) {
            if (p.document_id != m.document_id) continue;
            // A given chunk decides alone and the page is not compared. Without a chunk the page
            // decides, and without either the first passage of the document is taken.
            if (m.chunk_index >= 0 ? p.chunk_index == m.chunk_index
                                   : (m.page < 0 || p.page == m.page)) {
                passage = &p;
                break;
            }
        }
        if (!passage) continue;  // the model named something it was not given
        const auto claim = claim_before(answer, m.run_start);
        // The words of the claim are joined by the question's terms, which alone choose the
        // sentence when the claim is empty.
        auto terms = query_terms(claim);
        for (const auto& t : in.terms) terms.push_back(t);
        const auto [s, e] = best_sentence(passage->text, terms);
        if (e <= s) continue;
        const auto quote = passage->text.substr(s, e - s);
        if (!seen.insert({passage->chunk_id, quote}).second) continue;
        const auto info_it = in.documents.find(passage->document_id);
        const DocumentInfo info = info_it == in.documents.end() ? DocumentInfo{} : info_it->second;
        // An empty claim is replaced by the quote, so the citation still has an assertion.
        out.citations.push_back(
            citation_record(*passage, info, s, e, claim.empty() ? collapse(quote) : claim, run));
        if (docs.insert(passage->document_id).second)
            out.cited_document_ids.push_back(passage->document_id);
        // One locator per passage, from its first citation. It keeps the page the answer named: if
        // "[Doc #12 ch.3 p.9]" matches a passage on page 4, the locator says 9 and the citation
        // says 4.
        if (located.insert({passage->document_id, passage->chunk_index}).second) {
            out.locators.push_back(
                {passage->document_id, passage->chunk_index, m.page >= 0 ? m.page : passage->page});
        }
    }
    return out;
}

}  // namespace merid::server::chat
