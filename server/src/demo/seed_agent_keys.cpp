/*
 * Issues the demo's agent keys from a fixed table and gives them a call history. For each row it
 * settles owner, firm and creator, issues the key, logs its calls and revokes it if the row says
 * so. The administrator and the owners must already be in `user_ids`, or the lookup throws.
 */
#include "demo/seed_agent_keys.hpp"

#include "agents/keys.hpp"
#include "auth/users_store.hpp"

namespace merid::server::demo {

namespace {

struct SeedKey {
    const char* kind;
    const char* owner;  // e-mail; none for operator keys
    const char* name;
    int calls;  // gateway calls already made with it
    bool revoked;
};

const SeedKey kKeys[] = {
    {agents::kPersonal, "eleanor.whitcombe@whitcombe.example", "Eleanor's MacBook Codex", 6, false},
    {agents::kPersonal, "sofia.castellano@castellanobrandt.example", "My local agent", 2, false},
    {agents::kUserBound, "marcus.reyes@whitcombe.example",
     "marcus.reyes@whitcombe.example — local agent", 4, false},
    {agents::kUserBound, "daniel.kessler@castellanobrandt.example", "Daniel's old laptop", 0, true},
    {agents::kOperator, nullptr, "Portfolio intake agent", 9, false},
    {agents::kOperator, nullptr, "e2e key 1", 0, false},
};

const char* const kTools[] = {"initialize", "tools/list",    "list_cases",  "search_documents",
                              "get_case",   "read_document", "ask_question"};

}  // namespace

void seed_agent_keys(store::Connection& c, const std::map<std::string, std::int64_t>& user_ids) {
    const auto admin = user_ids.at("admin@merid.example");
    for (const auto& k : kKeys) {
        agents::NewKey nk;
        nk.kind = k.kind;
        nk.name = k.name;
        // Operator keys keep this creator and get no user or firm. A user-bound key also keeps it,
        // while a personal key counts as created by its owner.
        nk.created_by = admin;
        if (k.owner) {
            const auto owner = user_ids.at(k.owner);
            nk.user_id = owner;
            nk.org_id = auth::find_user_by_id(c, owner)->org_id;
            if (nk.kind == agents::kPersonal) nk.created_by = owner;
        }
        const auto issued = agents::issue_key(c, nk);
        for (int i = 0; i < k.calls; ++i) {
            // Goes round the seven tools: a key with 9 calls logs each once, then the first two
            // again.
            agents::log_call(c, issued.key.id, kTools[i % std::size(kTools)], "ok");
        }
        if (k.calls > 0) agents::touch_last_used(c, issued.key.id);
        if (k.revoked) agents::revoke_unused_key(c, issued.key.id, "manual");
    }
}

}  // namespace merid::server::demo
