/*
 * Loads a stored conversation for its reader and renders it as JSON, with access judged at the
 * time of reading rather than when the answer was written. load_conversation first asks
 * may_read_conversation about the conversation as a whole, then passes each message through
 * withhold_unseen, which trims citations, receipt and text down to what the reader can still see.
 * One Visibility object is shared by all messages of a load, so the many mentions of a document
 * agree with each other. The changes are made to the loaded copy, and nothing here writes them
 * back.
 */
#include "chat/conversation.hpp"

#include <map>
#include <regex>
#include <set>

#include "auth/access.hpp"
#include "chat/store.hpp"
#include "documents/visible.hpp"

namespace merid::server::chat {

namespace json = boost::json;

void tag_invoke(json::value_from_tag, json::value& jv, const ConversationMessage& m) {
    json::object o;
    o["id"] = m.id;
    o["role"] = m.role;
    o["content"] = m.content;
    // An absent model or receipt is written as null, so the keys are present in each message.
    o["model"] = m.model ? json::value(json::string(*m.model)) : json::value(nullptr);
    o["citations"] = m.citations;
    o["receipt"] = m.receipt ? *m.receipt : json::value(nullptr);
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const Conversation& c) {
    json::object o;
    o["conversation_id"] = c.id;
    // Converts the messages one by one through the overload for ConversationMessage above.
    o["messages"] = json::value_from(c.messages);
    jv = std::move(o);
}

namespace {

constexpr const char* kWithheld = "_Withheld: this part quoted a document you can no longer open._";

// Remembers, per document and per case, whether the reader may see it.
class Visibility {
public:
    Visibility(store::Connection& c, const http::Principal& who) : c_(c), who_(who) {}

    bool document(std::int64_t id) {
        // Inserting and looking up are one step: `fresh` is true just for the first question about
        // an id, and that is when the store is asked. Later questions get the remembered answer, a
        // refusal included.
        auto [it, fresh] = documents_.try_emplace(id, false);
        if (fresh) it->second = documents::visible_document(c_, who_, id).ok();
        return it->second;
    }
    bool case_(std::int64_t id) {
        auto [it, fresh] = cases_.try_emplace(id, false);
        if (fresh) it->second = auth::can_see_case(c_, who_, id);
        return it->second;
    }

private:
    store::Connection& c_;
    const http::Principal& who_;
    std::map<std::int64_t, bool> documents_, cases_;
};

// Takes integers alone. An id stored as a string or a fraction gives nothing, and the callers drop
// an entry whose id they cannot read.
std::optional<std::int64_t> id_in(const json::value& v) {
    if (v.is_int64()) return v.as_int64();
    if (v.is_uint64()) return static_cast<std::int64_t>(v.as_uint64());
    return std::nullopt;
}

// Keeps the ids of `key` in `o` that pass `keep`.
template <typename Keep>
void filter_ids(json::object& o, const char* key, Keep keep) {
    auto* arr = o.if_contains(key);
    // A missing key stays missing; no empty array is added in its place.
    if (!arr || !arr->is_array()) return;
    json::array kept;
    for (const auto& v : arr->as_array()) {
        if (auto id = id_in(v); id && keep(*id)) kept.push_back(v);
    }
    *arr = std::move(kept);
}

// Replaces each line that mentions an unseen document with one notice per run of such lines.
std::string withhold_lines(const std::string& text, Visibility& seen) {
    // At most 18 digits are matched, which keeps std::stoll below within the range of a 64-bit
    // integer.
    static const std::regex mention_re("Doc #([0-9]{1,18}) ch\\.");
    std::string out;
    bool last_withheld = false;
    std::size_t start = 0;
    bool changed = false;
    // The bound is inclusive so that the empty piece after a final newline counts as a line. "a\n"
    // gives "a" and "", written as "a\n\n", and removing the last newline at the end restores
    // "a\n".
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        bool hidden = false;
        for (std::sregex_iterator it(line.begin(), line.end(), mention_re), stop; it != stop;
             ++it) {
            // One unseen document hides the whole line, even if it also mentions documents the
            // reader may open.
            if (!seen.document(std::stoll((*it)[1].str()))) hidden = true;
        }
        if (hidden) {
            changed = true;
            // Two hidden lines in a row give one notice. A blank line between them is itself a
            // visible line, so it ends the run and the second hidden line gets its own notice.
            if (!last_withheld) out += std::string(kWithheld) + "\n";
        } else {
            out += line + "\n";
        }
        last_withheld = hidden;
        start = end + 1;
    }
    if (!changed) return text;
    if (!out.empty()) out.pop_back();
    return out;
}

void withhold_unseen(ConversationMessage& m, Visibility& seen) {
    // What the asker wrote is returned as it stands; just the assistant's messages are filtered.
    if (m.role != "assistant") return;
    if (m.citations.is_array()) {
        json::array kept;
        for (const auto& cite : m.citations.as_array()) {
            const auto* doc =
                cite.is_object() ? cite.as_object().if_contains("document_id") : nullptr;
            const auto id = doc ? id_in(*doc) : std::nullopt;
            // A citation without a readable document id is dropped as well, since its visibility
            // cannot be checked.
            if (id && seen.document(*id)) kept.push_back(cite);
        }
        m.citations = std::move(kept);
    }
    if (m.receipt && m.receipt->is_object()) {
        auto& r = m.receipt->as_object();
        auto doc_ok = [&](std::int64_t id) { return seen.document(id); };
        filter_ids(r, "effective_document_ids", doc_ok);
        filter_ids(r, "cited_document_ids", doc_ok);
        // Case ids are checked against case access, not document access, so they need their own
        // test.
        filter_ids(r, "contributing_case_ids", [&](std::int64_t id) { return seen.case_(id); });
        if (auto* d = r.if_contains("scope_disclosure"); d && d->is_object()) {
            filter_ids(d->as_object(), "empty_text_document_ids", doc_ok);
        }
        if (auto* locs = r.if_contains("locators"); locs && locs->is_array()) {
            json::array kept;
            for (const auto& l : locs->as_array()) {
                const auto* doc =
                    l.is_object() ? l.as_object().if_contains("document_id") : nullptr;
                const auto id = doc ? id_in(*doc) : std::nullopt;
                if (id && seen.document(*id)) kept.push_back(l);
            }
            *locs = std::move(kept);
        }
    }
    // The text is filtered by the mentions written in it, independently of the citation list
    // above.
    m.content = withhold_lines(m.content, seen);
}

}  // namespace

bool may_read_conversation(store::Connection& c, const http::Principal& who,
                           const std::string& id) {
    const auto head = conversation_head(c, id);
    // Owning the conversation is required in each case; seeing the case it is about does not open
    // another user's conversation.
    if (!head || head->user_id != who.user_id) return false;
    // Asks for current access, so an owner who has since lost the case can no longer read the
    // conversation.
    if (head->case_id) return auth::can_see_case(c, who, *head->case_id);
    // Without a case it must have been asked across the portfolio; a case-bound conversation
    // whose case is gone is not readable.
    return head->scope == "cross_portfolio";
}

Result<Conversation> load_conversation(store::Connection& c, const http::Principal& who,
                                       const std::string& id) {
    // An unknown id and a refused one give the same error, so the reply does not reveal that a
    // conversation exists. The messages are loaded after this check.
    if (!may_read_conversation(c, who, id)) return Error{Errc::NotFound, "Conversation not found"};
    Conversation out{id, conversation_messages(c, id)};
    Visibility seen(c, who);
    for (auto& m : out.messages) withhold_unseen(m, seen);
    return out;
}

}  // namespace merid::server::chat
