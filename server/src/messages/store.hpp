#pragma once
// The case message thread in the store: messages, the case's activity events, and each reader's
// unread position. Callers check case access first.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "http/message.hpp"
#include "messages/thread.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::messages {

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
Thread read_thread(store::Connection& c, std::int64_t reader, std::int64_t case_id,
                   std::int64_t limit);

// Stores a message, or finds the one this author already sent with the same client key.
// Invalid when a reference or the replied-to message is not on this case.
Result<PostResult> post_message(store::Connection& c, std::int64_t author, std::int64_t case_id,
                                const NewMessage& m);

// One stored message as a thread entry for `reader`.
MessageEntry message_entry(store::Connection& c, std::int64_t reader, std::int64_t message_id);

// Marks every message of the case read for `reader`; returns how many were unread.
std::int64_t mark_read(store::Connection& c, std::int64_t reader, std::int64_t case_id);

// Unread message counts per visible case for the caller; cases with none are left out.
std::map<std::int64_t, std::int64_t> unread_counts(store::Connection& c,
                                                   const http::Principal& who);

// Appends an activity event to the case's thread ("document_ingested", "briefing_generated",
// "workflow_completed" …).
void record_event(store::Connection& c, std::int64_t case_id, const std::string& event_type,
                  const std::string& ref_id, const std::string& label,
                  std::optional<std::int64_t> actor_id = std::nullopt,
                  std::optional<std::string> at = std::nullopt);

// A message as its notification mail needs it.
struct MessageForMail {
    std::optional<std::int64_t> author_id;
    std::string body;
    std::string author_name;  // "Someone" when unknown
    std::string case_caption;
};
std::optional<MessageForMail> message_for_mail(store::Connection& c, std::int64_t message_id);

// An active user who may be mailed about a case.
struct Recipient {
    std::int64_t id = 0;
    std::string email;
    std::string full_name;
    std::string role;
    std::optional<std::int64_t> org_id;
};

// Every active user but `except`.
std::vector<Recipient> active_users_except(store::Connection& c, std::int64_t except);

// The people assigned to the case and everyone who has written in its thread.
std::set<std::int64_t> thread_participants(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::messages
