/*
 * Writes the seed's rows through prepared statements with bound values. The insert functions
 * return the new row's id, which a caller needs for what hangs off it: firm and case ids for
 * grants, a message id for the read position. Ages given in days or seconds become timestamps
 * counted back from the current time, so seeded activity looks equally recent whenever the seed
 * runs. The job functions at the end work on one jobs table: documents are queued, chosen cases
 * are moved forward, and their unfinished jobs are counted until none remain. No function here
 * opens a transaction of its own.
 */
#include "demo/store.hpp"

#include <boost/json.hpp>

#include "pipeline/jobs_store.hpp"

namespace merid::server::demo {

namespace {

constexpr std::int64_t kDay = 86400;

// Turns an empty string into NULL, so a field left blank in the case spec is stored as absent and
// not as empty text.
std::optional<std::string> opt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return s;
}

}  // namespace

// COUNT(*) yields one row even for an empty table, so the result of step() needs no check before
// the column is read.
bool store_is_empty(store::Connection& c) {
    auto st = c.prepare("SELECT COUNT(*) FROM users");
    st.step();
    return st.get_int(0) == 0;
}

std::int64_t insert_firm(store::Connection& c, const std::string& name) {
    c.prepare("INSERT INTO firms (name, created_at) VALUES (?, ?)")
        .bind_all(name, store::now_iso())
        .run();
    return c.last_insert_id();
}

std::int64_t insert_case(store::Connection& c, const content::CaseSpec& spec,
                         const std::string& details_json) {
    const auto now = store::now_iso();
    // The spec's priority flag is bound twice, to is_priority and to priority_decided, so a
    // priority case is also stored as decided and the others get false in both. The bound values
    // must keep the order of the column list.
    c.prepare(
         "INSERT INTO cases (case_caption, claimant_name, nyscef_index_number, court, county, "
         "operating_entity, accident_date, is_priority, priority_decided, case_status, "
         "case_stage, plaintiff_employer, employer, defense_firm, assigned_judge, ias_part, "
         "next_appearance, trial_date, details_json, created_at, updated_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(spec.case_caption, spec.claimant_name, opt(spec.nyscef_index_number),
                  opt(spec.court), opt(spec.county), opt(spec.operating_entity),
                  opt(spec.accident_date), spec.is_priority, spec.is_priority,
                  opt(spec.case_status), opt(spec.case_stage), opt(spec.plaintiff_employer),
                  opt(spec.employer), opt(spec.defense_firm), opt(spec.assigned_judge),
                  opt(spec.ias_part), opt(spec.next_appearance), opt(spec.trial_date), details_json,
                  now, now)
        .run();
    // Read at once, because the counsel and coverage inserts below would replace the connection's
    // last insert id.
    const auto case_id = c.last_insert_id();
    auto counsel =
        c.prepare("INSERT INTO case_counsel (case_id, role, counsel_firm_name) VALUES (?, ?, ?)");
    // One prepared statement serves every counsel row; it has to be reset after each run before it
    // can be bound again.
    for (const auto& [role, firm] : spec.counsel) {
        counsel.bind_all(case_id, role, firm).run();
        counsel.reset();
    }
    const auto& cov = spec.coverage;
    auto coverage = c.prepare(
        "INSERT INTO coverages (case_id, coverage_basis, coverage_status, carrier, policy_number, "
        "policy_start, policy_end, per_occurrence_limit, aggregate_limit, deductible) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    coverage
        .bind_all(case_id, "named_insured", "accepted", cov.carrier, cov.policy_number,
                  opt(cov.policy_start), opt(cov.policy_end), cov.per_occurrence, cov.aggregate,
                  cov.deductible)
        .run();
    // An empty subcontractor carrier means there was no tender, and the case keeps a single
    // coverage row. Otherwise the second row reuses the statement, with policy dates, limits and
    // deductible left NULL and the status either disclaimed or reserved.
    if (!cov.sub_carrier.empty()) {
        coverage.reset();
        coverage
            .bind_all(case_id, "additional_insured_tender",
                      cov.disclaimed ? "disclaimed" : "reserved", cov.sub_carrier,
                      cov.sub_policy_number, store::Null{}, store::Null{}, store::Null{},
                      store::Null{}, store::Null{})
            .run();
    }
    return case_id;
}

void grant_case_to_firm(store::Connection& c, std::int64_t firm_id, std::int64_t case_id) {
    c.prepare("INSERT INTO firm_case_grants (firm_id, case_id) VALUES (?, ?)")
        .bind_all(firm_id, case_id)
        .run();
}

void grant_case_to_user(store::Connection& c, std::int64_t user_id, std::int64_t case_id) {
    c.prepare("INSERT INTO user_case_grants (user_id, case_id) VALUES (?, ?)")
        .bind_all(user_id, case_id)
        .run();
}

// Takes a positive age and negates it: 3600 gives a sign-in one hour ago.
void set_last_login_ago(store::Connection& c, std::int64_t user_id, std::int64_t seconds) {
    c.prepare("UPDATE users SET last_login_at = ? WHERE id = ?")
        .bind_all(store::iso_from_now(-seconds), user_id)
        .run();
}

void assign(store::Connection& c, std::int64_t case_id, std::int64_t user_id,
            const std::string& role) {
    c.prepare(
         "INSERT INTO case_assignments (case_id, user_id, role, created_at) VALUES (?, ?, ?, ?)")
        .bind_all(case_id, user_id, role, store::now_iso())
        .run();
}

void queue_processing(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      bool first) {
    boost::json::object payload;
    payload["document_id"] = document_id;
    // The placeholders are numbered so that the priority expression can refer to the case id again
    // as ?1 without a fifth bound value. With `first` the priority is a plain number written into
    // the SQL instead.
    c.prepare(
         "INSERT INTO jobs (kind, case_id, document_id, payload, created_at, priority) "
         "VALUES ('document.process', ?1, ?2, ?3, ?4, " +
         (first ? std::to_string(static_cast<int>(pipeline::JobPriority::HotCase))
                : pipeline::priority_sql("?1", pipeline::JobPriority::Batch)) +
         ")")
        .bind_all(case_id, document_id, boost::json::serialize(payload), store::now_iso())
        .run();
}

std::int64_t add_message(store::Connection& c, std::int64_t case_id, std::int64_t author,
                         const std::string& body, std::int64_t days_ago) {
    c.prepare(
         "INSERT INTO case_messages (case_id, author_id, body, source, created_at) "
         "VALUES (?, ?, ?, 'app', ?)")
        .bind_all(case_id, author, body, store::iso_from_now(-days_ago * kDay))
        .run();
    return c.last_insert_id();
}

void mark_read_up_to(store::Connection& c, std::int64_t user, std::int64_t case_id,
                     std::int64_t message_id) {
    // The upsert needs a unique key on user and case. It overwrites the old position without
    // comparing, so a lower message id moves the reader back.
    c.prepare(
         "INSERT INTO message_read_state (user_id, case_id, last_read_message_id) VALUES (?, ?, ?) "
         "ON CONFLICT(user_id, case_id) DO UPDATE SET last_read_message_id = "
         "excluded.last_read_message_id")
        .bind_all(user, case_id, message_id)
        .run();
}

void add_note(store::Connection& c, const SeedNote& n) {
    c.prepare(
         "INSERT INTO case_notes (case_id, content, tag, author, author_color, created_by, "
         "source_conversation_id, source_message_id, created_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(n.case_id, n.content, n.tag, n.author_name, n.author_color, n.author,
                  n.source_conversation_id, n.source_message_id,
                  store::iso_from_now(-n.days_ago * kDay))
        .run();
}

}  // namespace merid::server::demo

namespace merid::server::demo {

// The ids travel as one JSON array, such as [3,7], which json_each unfolds into rows, so one
// parameter serves a list of any length. An empty list matches nothing. Jobs already running keep
// their priority.
void put_cases_first(store::Connection& c, const std::vector<std::int64_t>& case_ids) {
    boost::json::array ids;
    for (const auto id : case_ids) ids.emplace_back(id);
    c.prepare(
         "UPDATE jobs SET priority = 0 WHERE state = 'queued' AND case_id IN "
         "(SELECT value FROM json_each(?))")
        .bind_all(boost::json::serialize(ids))
        .run();
}

// Counts queued and running jobs alike, so zero means that nothing of these cases is waiting or
// under way.
std::int64_t open_jobs_of(store::Connection& c, const std::vector<std::int64_t>& case_ids) {
    boost::json::array ids;
    for (const auto id : case_ids) ids.emplace_back(id);
    auto st = c.prepare(
        "SELECT count(*) FROM jobs WHERE state IN ('queued', 'running') AND case_id IN "
        "(SELECT value FROM json_each(?))");
    st.bind(1, boost::json::serialize(ids));
    st.step();
    return st.get_int(0);
}

}  // namespace merid::server::demo
