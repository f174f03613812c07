#pragma once
// The entries of a case thread as the case page reads them: messages among the people who work
// the case, interleaved with the case's activity events.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace merid::server::messages {

namespace json = boost::json;

// A document a message cites, as it stands now.
struct Attachment {
    enum class Status { Referenced, Superseded, Removed };
    std::int64_t document_id = 0;
    std::string filename;  // "Document <id>" once the document is gone
    Status status = Status::Referenced;
};
// `error` is always null.
void tag_invoke(json::value_from_tag, json::value& jv, const Attachment& a);

struct MessageAuthor {
    std::string name;   // empty when unknown
    std::string email;  // empty when unknown
    std::optional<std::string> color;
};

struct MessageEntry {
    std::int64_t id = 0;
    bool unread = false;  // for the reader the thread was read for
    MessageAuthor author;
    std::string at;
    std::string body;
    std::vector<Attachment> attachments;
    std::string source;  // "app" or "email"
    std::optional<std::int64_t> reply_to_message_id;
};
// `kind` "message"; author color and reply_to_message_id are null when absent.
void tag_invoke(json::value_from_tag, json::value& jv, const MessageEntry& m);

struct EventEntry {
    std::int64_t id = 0;
    std::string event_type;
    std::optional<std::string> ref_id;
    std::string label;
    std::string at;
};
// `kind` "event"; ref_id is null when absent.
void tag_invoke(json::value_from_tag, json::value& jv, const EventEntry& e);

using ThreadEntry = std::variant<MessageEntry, EventEntry>;

struct Thread {
    std::int64_t case_id = 0;
    std::vector<ThreadEntry> entries;  // oldest first
};
void tag_invoke(json::value_from_tag, json::value& jv, const Thread& t);

}  // namespace merid::server::messages
