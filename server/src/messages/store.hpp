#pragma once
// The case message thread: messages among the people who work a case, interleaved with the
// case's activity events, and each reader's unread position. Callers check case access first.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"
#include "store/database.hpp"

namespace merid::server::messages {

namespace json = boost::json;

inline constexpr size_t kMaxReferences = 20;
inline constexpr size_t kMaxClientKey = 128;
inline constexpr size_t kMaxBodyChars = 20000;

struct NewMessage {
    std::string body;
    std::optional<std::int64_t> reply_to_message_id;
    std::optional<std::string> client_key;
    std::vector<std::int64_t> document_references;  // distinct, in the caller's order
    std::string source = "app";                     // "app" or "email"
};

struct PostResult {
    std::int64_t message_id = 0;
    bool created = false;  // false: the same client key already made this message
};

// The newest `limit` entries of the thread, oldest first, `unread` as `reader` sees them.
json::object read_thread(store::Connection& c, std::int64_t reader, std::int64_t case_id,
                         std::int64_t limit);

// Stores a message, or finds the one this author already sent with the same client key.
// Fails with 422 when a reference or the replied-to message is not on this case.
PostResult post_message(store::Connection& c, std::int64_t author, std::int64_t case_id,
                        const NewMessage& m);

// One message as a thread entry.
json::object message_entry(store::Connection& c, std::int64_t reader, std::int64_t message_id);

// Marks every message of the case read for `reader`; returns how many were unread.
std::int64_t mark_read(store::Connection& c, std::int64_t reader, std::int64_t case_id);

// Unread message counts per visible case for the caller; cases with none are left out.
json::object unread_counts(store::Connection& c, const http::Principal& who);

// Appends an activity event to the case's thread ("document_ingested", "briefing_generated",
// "workflow_completed" …).
void record_event(store::Connection& c, std::int64_t case_id, const std::string& event_type,
                  const std::string& ref_id, const std::string& label,
                  std::optional<std::int64_t> actor_id = std::nullopt,
                  std::optional<std::string> at = std::nullopt);

}  // namespace merid::server::messages
