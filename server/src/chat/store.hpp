#pragma once
// All SQL of the assistant's own records: conversations and their turns, case directives, and
// the case facts answers are checked against.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chat/conversation.hpp"
#include "chat/directive.hpp"
#include "http/message.hpp"
#include "store/database.hpp"

namespace merid::server::chat {

struct StoredTurn {
    std::string conversation_id;  // empty: start a new conversation
    std::int64_t user_id = 0;
    std::optional<std::int64_t> case_id;
    std::string scope;
    std::string question;
    std::string answer;
    std::string model;
    std::string route;
    std::string citations_json;
    std::string receipt_json;
};

// Who a conversation belongs to and what it was about.
struct ConversationHead {
    std::int64_t user_id = 0;
    std::optional<std::int64_t> case_id;  // none across the portfolio, or when the case is gone
    std::string scope;                    // within_case | selected_documents | cross_portfolio
};
std::optional<ConversationHead> conversation_head(store::Connection& c, const std::string& id);

// Stores the question and the answer in one transaction; returns (conversation id, assistant
// message id).
std::pair<std::string, std::string> store_turn(store::Connection& c, const StoredTurn& t);

// The conversation's messages in order.
std::vector<ConversationMessage> conversation_messages(store::Connection& c, const std::string& id);

// The case's active directives, oldest first.
std::vector<Directive> active_directives(store::Connection& c, std::int64_t case_id);

// The case fields a cited passage can contradict; nothing when the case does not exist.
struct CaseFacts {
    std::optional<std::string> assigned_judge;
    std::optional<std::string> county;
};
std::optional<CaseFacts> case_facts(store::Connection& c, std::int64_t case_id);

// The case's claimant, when recorded.
std::optional<std::string> claimant_name(store::Connection& c, std::int64_t case_id);

// A carrier of the case other than the named insured's, when one is recorded.
std::optional<std::string> other_carrier(store::Connection& c, std::int64_t case_id);

// The latest correction of a case field: who made it, when, and from which document.
struct FieldCorrection {
    std::string at;
    std::string by;  // the user's name or e-mail; empty when the user is gone
    std::optional<std::int64_t> source_document_id;
};

// The case record as an answer states it; empty text for a field not recorded.
struct CaseRecord {
    std::int64_t id = 0;
    std::string caption, claimant, index_number, court, county, judge, ias_part, status, stage;
    std::string next_appearance, trial_date, accident_date, employer, plaintiff_employer;
    std::string defense_firm, operating_entity;
    bool is_priority = false;
    std::map<std::string, FieldCorrection> corrections;  // by field (column name)
};
std::optional<CaseRecord> case_record_of(store::Connection& c, std::int64_t case_id);

// The cases the asker sees (skeleton cases aside), by id.
std::vector<CaseRecord> visible_case_records(store::Connection& c, const http::Principal& who);

struct OpenItem {
    std::string action, priority;
    std::optional<std::string> deadline;
};
// The case's open action items, the earliest deadline first.
std::vector<OpenItem> open_action_items(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::chat
