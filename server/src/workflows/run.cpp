/*
 * Writes a run as JSON in a full shape and a short status shape, both without internal fields such
 * as `work_json` and `job_id`.
 */
#include "workflows/run.hpp"

#include "util/json_fields.hpp"

namespace merid::server::workflows {

namespace json = boost::json;

// json::value_from finds this by argument-dependent lookup, for a single run and for each element
// of a vector.
void tag_invoke(json::value_from_tag, json::value& jv, const Run& r) {
    json::object o;
    o["run_id"] = r.run_id;
    o["template_id"] = r.template_id;
    o["case_id"] = r.case_id;
    o["status"] = r.status;
    o["stage"] = r.stage;
    util::put_nullable(o, "output", r.output);
    o["created_by"] = r.created_by;
    util::put_nullable(o, "drafter", r.drafter);
    util::put_nullable(o, "file_name", r.file_name);
    o["started_at"] = r.started_at;
    util::put_nullable(o, "completed_at", r.completed_at);
    util::put_nullable(o, "error", r.error);
    jv = std::move(o);
}

// Reads only fields that find_run_state fills; a new one must be added to that query too.
json::object status_json(const Run& r) {
    json::object o;
    o["run_id"] = r.run_id;
    o["status"] = r.status;
    o["stage"] = r.stage;
    util::put_nullable(o, "drafter", r.drafter);
    util::put_nullable(o, "error", r.error);
    return o;
}

}  // namespace merid::server::workflows
