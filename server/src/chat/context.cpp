/*
 * Collects the passages a question is answered from and turns them, with the facts of the cases
 * concerned, into the input of the answer writer. gather_context comes first: it searches the
 * whole scope, then lets each armed silo add its finds to the same Context, and a failed emit ends
 * it with nothing. compose_input takes that Context, classifies the question and adds a portfolio
 * list or the findings of one case. Their citations carry chunk ids, and fill_from_passages uses
 * these as the last step to put the quoted passages next to the retrieved ones.
 */
#include "chat/context.hpp"

#include <algorithm>

#include "chat/findings.hpp"
#include "chat/question.hpp"
#include "chat/retrieval_store.hpp"
#include "chat/silos.hpp"
#include "chat/store.hpp"
#include "documents/store.hpp"
#include "intelligence/rules.hpp"
#include "intelligence/store.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

// Searches the silo's kinds of documents within the scope and adds the passages not found yet;
// false when the asker left.
bool search_silo(store::Connection& c, const Silo& silo, const std::set<std::int64_t>& scope,
                 Context& context, EventSink& sink) {
    // The same object serves both events, so the "done" event repeats the silo and tool of the
    // "running" one and replaces just status and summary.
    json::object act;
    act["silo"] = silo.slug;
    act["tool"] = "search_" + silo.slug;
    act["status"] = "running";
    act["summary"] = "Searching " + silo.description;
    if (!sink.emit("silo_activity", act)) return false;
    std::set<std::int64_t> docs;
    for (auto id : scope) {
        // The ids come from the scope, so a silo can narrow it but not reach past it. A document
        // without an effective type belongs to no silo and is skipped.
        const auto type = documents::effective_type(c, id);
        if (type && silo.document_types.count(*type)) docs.insert(id);
    }
    RetrieveOptions so;
    so.keep = 3;
    so.per_document = 1;
    auto found = retrieve(c, context.terms, docs, so);
    std::set<std::int64_t> from;
    for (auto& f : found) {
        // The document id is noted before the passage may be moved into the context, and for
        // duplicates too.
        from.insert(f.document_id);
        const bool dup = std::any_of(context.passages.begin(), context.passages.end(),
                                     [&](const Candidate& p) { return p.chunk_id == f.chunk_id; });
        if (!dup) context.passages.push_back(std::move(f));
    }
    act["status"] = "done";
    // Counts what the search found, not what it added: with three finds of which one was already
    // in the context, the event says 3 passages while the context grows by two.
    act["summary"] = std::to_string(found.size()) + (found.size() == 1 ? " passage" : " passages") +
                     " from " + std::to_string(from.size()) +
                     (from.size() == 1 ? " document" : " documents");
    return sink.emit("silo_activity", act);
}

}  // namespace

std::optional<Context> gather_context(store::Connection& c, const http::Principal& who,
                                      const ChatRequest& r, const ResolvedScope& scope,
                                      EventSink& sink) {
    Context context;
    context.terms = expand_terms(query_terms(r.query));
    const bool full = r.response_mode == "full";
    RetrieveOptions ro;
    ro.keep = full ? 10 : 5;
    ro.per_document = full ? 3 : 2;
    // Both conditions are needed: an administrator asking about one case, or another role asking
    // across the portfolio, leaves this off.
    ro.all_documents = scope.response_scope == "cross_portfolio" && who.role == "admin";
    context.passages = retrieve(c, context.terms, scope.effective, ro);

    // Runs after the main retrieval so that the silos' finds land behind the best matches and are
    // checked against them for duplicates. An unknown or inactive slug is passed over without an
    // event.
    for (const auto& slug : r.armed_silos) {
        const auto* silo = find_silo(slug);
        if (!silo || !silo->active) continue;
        if (!search_silo(c, *silo, scope.effective, context, sink)) return std::nullopt;
        // Recorded even when the search found nothing; the list says what was searched, not what
        // contributed.
        context.silos_used.push_back(silo->name);
    }

    // Estimates one token per four bytes, silo finds included: ten passages of 800 bytes give
    // 2000. The size is in bytes, so accented letters weigh more than plain ones.
    std::int64_t chars = 0;
    for (const auto& p : context.passages) chars += static_cast<std::int64_t>(p.text.size());
    context.context_tokens = chars / 4;
    return context;
}

namespace {

constexpr std::size_t kListLimit = 50;  // cases a list names before it says it stopped

// The case's record, facts and documents within the answer's scope; nothing when it is gone.
std::optional<CaseMaterial> case_material(store::Connection& c, const CaseRecord& record,
                                          const std::set<std::int64_t>& scope, bool items) {
    // The live documents of the case that are also in scope. Facts, fresh extractions and document
    // details below are all held to this set, so nothing outside the scope reaches the answer.
    std::set<std::int64_t> ids;
    for (const auto& d : intelligence::live_documents(c, record.id)) {
        if (scope.count(d.id)) ids.insert(d.id);
    }
    if (ids.empty()) return std::nullopt;
    CaseMaterial m;
    m.record = record;
    for (auto& f : intelligence::case_facts(c, record.id)) {
        if (ids.count(f.document_id)) m.facts.push_back(std::move(f));
    }
    // Documents the case run has not read yet are read here by the same rules, unstored.
    for (const auto id : intelligence::documents_to_extract(c, record.id)) {
        if (!ids.count(id)) continue;
        const auto source = intelligence::load_source(c, id);
        // A document whose source cannot be loaded adds no facts, but it stays in the set and is
        // still described in the material's documents.
        if (!source) continue;
        for (auto& f : intelligence::extract_facts(*source)) m.facts.push_back(std::move(f));
    }
    m.documents = document_info(c, ids);
    // The portfolio list passes false, which spares a query per case and leaves the open items
    // empty.
    if (items) m.open_items = open_action_items(c, record.id);
    // The first ten characters of the ISO time are the date, YYYY-MM-DD, the form document dates
    // have as well.
    m.today = store::now_iso().substr(0, 10);
    return m;
}

// A case's line from its passages when its facts hold no qualifier: the best passage whose
// sentence holds every one.
std::optional<CaseLine> passage_line(store::Connection& c, const Question& q, const CaseMaterial& m,
                                     const std::set<std::int64_t>& ids, const ModelRun& run) {
    RetrieveOptions ro;
    ro.keep = 3;
    ro.per_document = 1;
    for (const auto& p : retrieve(c, q.qualifiers, ids, ro)) {
        const auto [s, e] = best_sentence(p.text, q.qualifiers);
        // An empty range means no sentence was picked from this passage, so the next one is tried.
        if (e <= s) continue;
        const auto words = words_of_text(p.text.substr(s, e - s));
        // One sentence must hold all the qualifiers, compared by stem. With "lumbar" and "surgery"
        // asked for, a sentence that has just "surgery" does not make the case a match, even if
        // the next sentence has "lumbar".
        const bool all = std::all_of(q.qualifiers.begin(), q.qualifiers.end(), [&](auto& qual) {
            return std::any_of(words.begin(), words.end(),
                               [&](const std::string& w) { return same_stem(w, qual); });
        });
        if (!all) continue;
        const auto info =
            m.documents.count(p.document_id) ? m.documents.at(p.document_id) : DocumentInfo{};
        const auto quote = collapse(p.text.substr(s, e - s));
        CaseLine line;
        line.case_id = m.record.id;
        line.group = m.record.stage.empty() ? "unstaged" : m.record.stage;
        line.hot = m.record.is_priority;
        line.text = "**" + escape_markdown(m.record.caption) + "**" + (line.hot ? " (hot)" : "") +
                    ": the " + escape_markdown(source_label(info, false)) + " states “" +
                    escape_markdown(quote) + "” [" + mention(p.document_id, p.chunk_index, p.page) +
                    "]";
        // The citation gets the offsets into the raw passage text, since its character range is
        // worked out from them; the collapsed quote has lost whitespace and would not line up.
        line.citations.push_back(citation_record(p, info, s, e, quote, run));
        return line;
    }
    return std::nullopt;
}

// Position of a stage in the course of a case: "pre_suit" is 0 and "resolved" is 6. A stage not in
// the table, "unstaged" among them, gets 7 and so sorts last.
int stage_rank(const std::string& stage) {
    static const std::vector<std::string> order = {
        "pre_suit", "pleadings", "discovery", "depositions", "dispositive_motions",
        "trial",    "resolved"};
    const auto it = std::find(order.begin(), order.end(), stage);
    return static_cast<int>(it - order.begin());
}

// Every visible case that matches the list question, facts first, then its passages.
PortfolioList portfolio_list(store::Connection& c, const http::Principal& who, const Question& q,
                             const ResolvedScope& scope, const ModelRun& run) {
    PortfolioList list;
    list.limit = kListLimit;
    list.qualifiers = q.qualifiers;
    std::vector<CaseLine> lines;
    for (const auto& record : visible_case_records(c, who)) {
        // Counted before the material is loaded, so a case with no document in scope still counts
        // as searched.
        ++list.searched;
        const auto m = case_material(c, record, scope.effective, false);
        if (!m) continue;
        auto line = list_line(q, *m, run);
        // The passage search is for cases without facts. A case that has facts, none of which
        // match, is left out of the list.
        if (!line && m->facts.empty()) {
            // Nothing read from the case's documents: its passages speak for it.
            std::set<std::int64_t> ids;
            for (const auto& [id, info] : m->documents) ids.insert(id);
            line = passage_line(c, q, *m, ids, run);
        }
        if (line) lines.push_back(std::move(*line));
    }
    // Unknown stages share one rank, so the name is compared next to keep the lines of a group
    // together. Hot cases lead their group, and the stable sort leaves the rest in the order the
    // cases were read.
    std::stable_sort(lines.begin(), lines.end(), [](const CaseLine& a, const CaseLine& b) {
        const int ra = stage_rank(a.group), rb = stage_rank(b.group);
        if (ra != rb) return ra < rb;
        if (a.group != b.group) return a.group < b.group;
        return a.hot && !b.hot;
    });
    // Both totals are taken before the cut: with 73 matches the list holds 50 lines, while matched
    // stays 73 and hot counts over all 73.
    list.matched = lines.size();
    for (const auto& l : lines) list.hot += l.hot ? 1 : 0;
    if (lines.size() > list.limit) lines.resize(list.limit);
    list.lines = std::move(lines);
    return list;
}

// The passage each citation is from, as its snippet, and as a passage a model may cite.
void fill_from_passages(store::Connection& c, std::vector<Citation*> citations, ComposeInput& in) {
    // A set, so several citations of one passage load a single row. The citations are changed in
    // place through the pointers.
    std::set<std::int64_t> ids;
    for (const auto* cit : citations) ids.insert(cit->chunk_id);
    const auto rows = passage_rows(c, ids);
    for (auto* cit : citations) {
        const auto it = rows.find(cit->chunk_id);
        // Without a row the citation keeps the snippet it already had.
        if (it == rows.end()) continue;
        const auto& text = it->second.text;
        cit->snippet = collapse(text.size() > 600 ? text.substr(0, 600) + "…" : text);
    }
    std::set<std::int64_t> docs;
    for (const auto& [id, row] : rows) {
        // Passages already retrieved are not added twice. New ones go to the end, which keeps the
        // best-first order of those before them.
        const bool known = std::any_of(in.passages.begin(), in.passages.end(),
                                       [&](const Candidate& p) { return p.chunk_id == id; });
        if (known) continue;
        Candidate p;
        p.chunk_id = id;
        p.document_id = row.document_id;
        p.case_id = row.case_id;
        p.chunk_index = row.chunk_index;
        p.page = row.page;
        p.char_start = row.char_start;
        p.char_end = row.char_end;
        p.text = row.text;
        p.overlap = 1;
        in.passages.push_back(std::move(p));
        // Gathers the documents not described yet, so that the details are fetched in one call
        // after the loop.
        if (!in.documents.count(row.document_id)) docs.insert(row.document_id);
    }
    for (auto& [id, info] : document_info(c, docs)) in.documents[id] = std::move(info);
}

}  // namespace

ComposeInput compose_input(store::Connection& c, const http::Principal& who, const ChatRequest& r,
                           const ResolvedScope& scope, const Context& context) {
    ComposeInput in;
    in.question = r.query;
    in.terms = context.terms;
    in.full = r.response_mode == "full";
    in.name_cases = scope.response_scope == "cross_portfolio";
    in.context_tokens = context.context_tokens;
    std::set<std::int64_t> used;
    for (const auto& p : context.passages) used.insert(p.document_id);
    in.documents = document_info(c, used);
    in.passages = context.passages;

    const auto q = classify(r.query);
    in.subject = q.subject();
    // Built once the token estimate is set, because the run is handed to the citations made below.
    const ModelRun run{in.provider, in.model, in.route, in.context_tokens};
    // Points into the list lines or findings held by `in`. These vectors must not grow, shrink or
    // be replaced between collecting the pointers and the call to fill_from_passages, or the
    // pointers dangle.
    std::vector<Citation*> cited;
    if (scope.response_scope == "cross_portfolio") {
        if (q.intent == Intent::List && !q.qualifiers.empty()) {
            in.list = portfolio_list(c, who, q, scope, run);
            for (auto& line : in.list->lines) {
                for (auto& cit : line.citations) cited.push_back(&cit);
            }
        }
    } else if (scope.case_id && !q.subjects.empty()) {
        const auto record = case_record_of(c, *scope.case_id);
        // Here the open items are loaded too. A missing record or a case with no document in scope
        // leaves the findings empty, and the passages alone answer.
        const auto m = record ? case_material(c, *record, scope.effective, true) : std::nullopt;
        if (m) in.findings = case_findings(q, *m, run);
        // A gap is not claimed while a retrieved passage speaks to the subject: the passages
        // answer then. What the file lacks by kind of document (a tender letter) and what the
        // case record lacks (a judge, a court date) stand.
        const auto& f = in.findings;
        static const std::set<Subject> authoritative = {Subject::Tender, Subject::Disclaimer,
                                                        Subject::VerifyFirst, Subject::CourtDates,
                                                        Subject::Judge};
        if (f.gap && !f.answered && !authoritative.count(q.subject())) {
            const bool spoken = std::any_of(
                in.passages.begin(), in.passages.end(),
                [&](const Candidate& p) { return passage_speaks_to(q.subject(), p.text); });
            // Clears the lead, support and citations together, and does so before the pointers are
            // collected, so no pointer refers to a dropped citation.
            if (spoken) in.findings = {};
        }
        for (auto& cit : in.findings.citations) cited.push_back(&cit);
    }
    if (!cited.empty()) fill_from_passages(c, cited, in);
    return in;
}

}  // namespace merid::server::chat
