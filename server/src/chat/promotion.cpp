/*
 * Decides whether a note may be stored as a promoted answer. The conversation must be readable by
 * the user, the message must be an assistant answer whose receipt names this case, and the note's
 * body must occur in that answer word for word.
 */
#include "chat/promotion.hpp"

#include "chat/conversation.hpp"
#include "chat/store.hpp"

namespace merid::server::chat {

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The note's text before its promotion disclosure (after the last "---" line), if any.
std::string body_of(const std::string& content) {
    // The last separator is the one cut at, so a "---" rule inside the answer's own text survives
    // when a disclosure follows it.
    const auto cut = content.rfind("\n---\n");
    return trimmed(cut == std::string::npos ? content : content.substr(0, cut));
}

// The case an answer was about, as its receipt records it.
std::optional<std::int64_t> answer_case(const ConversationMessage& m) {
    if (!m.receipt || !m.receipt->is_object()) return std::nullopt;
    const auto* id = m.receipt->as_object().if_contains("case_id");
    if (!id || !id->is_int64()) return std::nullopt;
    return id->as_int64();
}

}  // namespace

Result<void> check_promotion(store::Connection& c, const http::Principal& who, std::int64_t case_id,
                             const Promotion& p) {
    static const std::string kNotYours =
        "Only an answer you were given about this case can be promoted to its notes.";
    if (!may_read_conversation(c, who, p.conversation_id)) return Error{Errc::Invalid, kNotYours};
    for (const auto& m : conversation_messages(c, p.conversation_id)) {
        if (m.id != p.message_id) continue;
        // An answer with no case in its receipt yields nullopt, which differs from every case id
        // and is refused.
        if (m.role != "assistant" || answer_case(m) != case_id) {
            return Error{Errc::Invalid, kNotYours};
        }
        const auto body = body_of(p.content);
        // The empty test is needed because find("") succeeds at position 0, which would let a note
        // with only a disclosure pass.
        if (body.empty() || m.content.find(body) == std::string::npos) {
            return Error{Errc::Invalid,
                         "A promoted note must carry the answer's own text (or a part of it)."};
        }
        return {};
    }
    return Error{Errc::Invalid, kNotYours};
}

}  // namespace merid::server::chat
