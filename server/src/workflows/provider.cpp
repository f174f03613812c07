/*
 * Turns a model provider's reply into a cited summary and merges it into a draft that already has
 * its local text. Passages go out labelled with their mentions, the streamed reply is cut at those
 * same mentions, and a recognised one becomes a footnote built from the stored fact, so quotes and
 * offsets never come from the model. The draft is changed only once a usable summary exists; every
 * earlier exit leaves it untouched.
 */
#include "workflows/provider.hpp"

#include <spdlog/spdlog.h>

#include <map>
#include <regex>

#include "chat/provider.hpp"
#include "chat/provider_keys.hpp"

namespace merid::server::workflows {

namespace {

// Caps both the facts listed in the prompt and the distinct mentions accepted back from the reply.
constexpr std::size_t kMaxPassages = 40;

// A type of "police_report" on page 4 of document 12 gives "Police report, Doc #12, p. 4". The
// fallback word also keeps `type` non-empty, which the write to `type[0]` relies on.
std::string source_of(const intelligence::Material& m, const intelligence::Fact& f) {
    const auto* doc = m.document(f.document_id);
    std::string type = doc && !doc->document_type.empty() ? doc->document_type : "document";
    for (auto& ch : type) ch = ch == '_' ? ' ' : ch;
    type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    return type + ", Doc #" + std::to_string(f.document_id) + ", p. " + std::to_string(f.page);
}

}  // namespace

Paragraph summary_from_reply(const std::string& reply, const intelligence::Material& m, Draft& d) {
    std::map<std::string, const intelligence::Fact*> given;
    for (const auto& f : m.facts()) {
        if (given.size() >= kMaxPassages) break;
        // When several facts share a mention, emplace keeps the first, so that one's quote reaches
        // the footnote.
        given.emplace(intelligence::Material::mention(f), &f);
    }
    Paragraph p;
    p.style = Style::Body;
    // Each statement is the text before a mention (back to the previous mention); one that
    // cites a passage it was not given is left out, and so is text after the last mention.
    static const std::regex mention(R"(\[(Doc #\d+ ch\.\d+ p\.\d+)\])");
    std::size_t from = 0;
    for (auto it = std::sregex_iterator(reply.begin(), reply.end(), mention);
         it != std::sregex_iterator(); ++it) {
        std::string text = reply.substr(from, static_cast<std::size_t>(it->position()) - from);
        from = static_cast<std::size_t>(it->position() + it->length());
        std::string end;
        // The stop after the bracket belongs to this statement. It is consumed before the lookup,
        // so the next statement does not begin with it even when this mention is rejected.
        if (from < reply.size() && (reply[from] == '.' || reply[from] == ';')) {
            end = reply.substr(from, 1);
            ++from;
        }
        const auto hit = given.find((*it)[1].str());
        // `from` has already moved past the mention, so the uncited text is dropped and not joined
        // to the next statement.
        if (hit == given.end()) continue;
        // Markdown marks and list bullets are the model's, not the draft's.
        text = std::regex_replace(text, std::regex(R"(\*\*|^\s*[-*]\s+|\n\s*[-*]\s+)"), " ");
        text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
        while (!text.empty() && (text.front() == ' ' || text.front() == '.')) text.erase(0, 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // The second of two adjacent mentions has no text of its own and adds no footnote.
        if (text.empty()) continue;
        Span sp;
        sp.text = (p.spans.empty() ? "" : " ") + text;
        p.spans.push_back(sp);
        const auto* f = hit->second;
        d.footnotes.push_back(
            {f->document_id, f->page, f->char_start, f->char_end, source_of(m, *f), f->quote});
        Span ref;
        // Numbers are 1-based, taken after the push: the first footnote of an empty draft is 1,
        // leaving 0 to mean no footnote.
        ref.footnote = static_cast<int>(d.footnotes.size());
        ref.text = end;
        p.spans.push_back(ref);
    }
    return p;
}

std::optional<std::string> narrate_with_provider(app::Services& s, store::Connection& c,
                                                 std::int64_t user_id,
                                                 const intelligence::Material& m, Draft& d) {
    const auto endpoint = chat::provider_for(c, s, user_id);
    if (!endpoint || m.facts().empty()) return std::nullopt;
    std::string passages;
    std::size_t n = 0;
    for (const auto& f : m.facts()) {
        if (++n > kMaxPassages) break;
        passages += "[" + intelligence::Material::mention(f) + "] " + f.quote + "\n";
    }
    const std::vector<chat::PromptMessage> prompt = {
        {"system",
         "You write the summary paragraph of a litigation draft for defense counsel. Use only the "
         "passages given. End every sentence with the bracketed mention of the passage it rests "
         "on, exactly as given, e.g. [Doc #12 ch.3 p.4]. Do not cite law. Do not invent facts. "
         "Plain prose, at most six sentences."},
        {"user", "Draft: " + d.title + "\nPassages:\n" + passages},
    };
    std::string reply;
    try {
        auto provider = chat::make_chat_completions_provider(*endpoint);
        // The size is tested after appending, so the reply can pass 16 KiB by the rest of the last
        // piece.
        provider->stream(prompt, 0.0, [&](std::string_view piece) {
            reply.append(piece);
            return reply.size() < 16 * 1024;
        });
    } catch (const std::exception& e) {
        spdlog::warn("workflow draft: provider {} failed, the local drafter writes alone: {}",
                     endpoint->provider, e.what());
        // Any text received before the failure is discarded with `reply`.
        return std::nullopt;
    }
    // Footnotes are numbered in reading order: the summary goes first, so the local draft's
    // citations are renumbered behind it.
    Draft summary_holder;
    // Parsing into a separate draft starts the summary's numbers at 1 and keeps `d` intact if
    // nothing is citable.
    auto summary = summary_from_reply(reply, m, summary_holder);
    if (summary.spans.empty()) return std::nullopt;
    // With three summary footnotes, local reference 1 becomes 4, matching its place after the
    // lists are joined below; 0 stays 0.
    const int shift = static_cast<int>(summary_holder.footnotes.size());
    for (auto& p : d.body) {
        for (auto& sp : p.spans) {
            if (sp.footnote) sp.footnote += shift;
        }
    }
    summary_holder.footnotes.insert(summary_holder.footnotes.end(), d.footnotes.begin(),
                                    d.footnotes.end());
    d.footnotes = std::move(summary_holder.footnotes);
    // After the title (when the draft opens with one), a "Summary" heading and the paragraph.
    auto at = d.body.begin();
    if (at != d.body.end() && at->style == Style::Title) ++at;
    Paragraph heading;
    heading.style = Style::Heading;
    heading.spans.push_back({Span::Kind::Bold, "Summary", 0});
    // Inserting invalidates iterators, so `at` is taken again from the result; `at + 1` then lands
    // right behind the heading.
    at = d.body.insert(at, std::move(heading));
    d.body.insert(at + 1, std::move(summary));
    return endpoint->provider + " " + endpoint->model;
}

// Uses the same lookup and name format as narrate_with_provider but calls no model, so the name
// can differ from the final drafter when the provider fails.
std::string planned_drafter(app::Services& s, store::Connection& c, std::int64_t user_id) {
    if (user_id <= 0) return kLocalDrafter;
    const auto endpoint = chat::provider_for(c, s, user_id);
    return endpoint ? endpoint->provider + " " + endpoint->model : kLocalDrafter;
}

}  // namespace merid::server::workflows
