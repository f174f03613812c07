/*
 * Takes a claimed job to a finished .docx through three stages: gathering the case's material,
 * choosing the authorities and drafting. Each stage saves its name and a work object on the run,
 * so a later attempt resumes where the last one stopped, and drafting reads the authorities back
 * from that saved work. The local drafter writes first, then a provider may narrate over its
 * draft. The finished run, its event and the job's result are committed in one transaction, and an
 * exception either leaves the run for another attempt or fails it.
 */
#include "workflows/job.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>

#include "intelligence/material.hpp"
#include "intelligence/store.hpp"
#include "messages/store.hpp"
#include "pipeline/job_payload.hpp"
#include "workflows/catalogue.hpp"
#include "workflows/docx.hpp"
#include "workflows/provider.hpp"
#include "workflows/store.hpp"

namespace merid::server::workflows {

namespace json = boost::json;

namespace {

// Malformed text, or JSON that is not an object, gives an empty object, so callers simply find no
// keys in it.
json::object parse_work(const std::string& text) {
    boost::system::error_code ec;
    auto v = json::parse(text, ec);
    if (ec || !v.is_object()) return {};
    return std::move(v.as_object());
}

// "2027-01-02T09:30:00Z" gives "2027-01-02"; anything under ten characters comes back unchanged.
std::string date_of(const std::string& iso) {
    return iso.size() >= 10 ? iso.substr(0, 10) : iso;
}

// Ends the run and its job in one transaction, so neither is left open without the other. The true
// marks the failure as final, whatever attempts remain.
void fail_for_good(store::Connection& c, const pipeline::ClaimedJob& job, const std::string& owner,
                   const Run& run, const std::string& error) {
    store::Transaction tx(c);
    fail_run(c, run.run_id, error, store::now_iso());
    pipeline::fail_attempt(c, job.id, owner, true, error);
    tx.commit();
}

}  // namespace

std::string download_name(const std::string& short_name, const std::string& claimant,
                          std::int64_t case_id) {
    // A claimant's name is outside text: path separators and control characters never reach
    // the file name.
    std::string who;
    // "A/B" becomes "A-B". The cast to unsigned matters: where char is signed, the bytes of a
    // UTF-8 letter are negative and would be dropped as control characters.
    for (const char ch : claimant) {
        if (ch == '/' || ch == '\\') {
            who += '-';
        } else if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f) {
            who += ch;
        }
    }
    // An empty claimant leaves out its separator too: "Answer" and case 12 give "Answer -
    // TAR-12.docx".
    std::string name = short_name;
    if (!who.empty()) name += " - " + who;
    return name + " - TAR-" + std::to_string(case_id) + ".docx";
}

Drafted draft_run(app::Services& s, store::Connection& c, const Run& run,
                  std::int64_t provider_user) {
    return draft_run(s, c, run, provider_user, intelligence::load_material(c, run.case_id));
}

// The run must be freshly read, because its work_json decides which authorities the draft may
// cite.
Drafted draft_run(app::Services& s, store::Connection& c, const Run& run,
                  std::int64_t provider_user, const intelligence::Material& m) {
    const auto* tpl = find_template(run.template_id);
    if (!tpl) throw std::runtime_error("unknown workflow template " + run.template_id);
    DraftContext ctx;
    ctx.date = date_of(run.started_at);
    const auto counsel = counsel_of(c, run.case_id);
    ctx.lead_name = counsel.lead_name;
    ctx.lead_email = counsel.lead_email;
    ctx.firm_name = counsel.firm_name;
    ctx.details = parse_work(case_details(c, run.case_id));
    const auto work = parse_work(run.work_json);
    // A saved list wins even when it is empty; the choice is worked out afresh only when no array
    // was saved.
    if (const auto* keys = work.if_contains("authorities"); keys && keys->is_array()) {
        for (const auto& k : keys->as_array()) {
            if (k.is_string()) ctx.authorities.insert(std::string(k.as_string()));
        }
    } else {
        ctx.authorities = authorities_for(*tpl, m);
    }
    // The first document whose type contains "complaint" and whose source loads is used; one that
    // fails to load is passed over for the next.
    if (tpl->id == "verified_answer") {
        for (const auto& d : m.documents()) {
            if (d.document_type.find("complaint") == std::string::npos) continue;
            ctx.complaint = intelligence::load_source(c, d.id);
            if (ctx.complaint) break;
        }
    }
    Drafted out;
    out.draft = draft_locally(*tpl, m, ctx);
    out.drafter = kLocalDrafter;
    // A provider_user of 0 means no provider. When narration returns no name, the local drafter
    // stays on record.
    if (provider_user > 0) {
        if (auto named = narrate_with_provider(s, c, provider_user, m, out.draft)) {
            out.drafter = *named;
        }
    }
    // Built last, so the file holds the draft as the provider step left it.
    out.docx = build_docx(out.draft);
    return out;
}

void run_workflow_job(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                      const std::string& owner, int lease_seconds) {
    const auto payload = pipeline::payload_object(job.payload);
    const auto* id = payload.if_contains("run_id");
    auto run = id && id->is_string() ? find_run(c, std::string(id->as_string())) : std::nullopt;
    // The job_id check stops an old job from working on a run that now belongs to another.
    if (!run || run->job_id != job.id || run->status == "complete" || run->status == "failed") {
        // Removed, re-queued under another job, or already settled: nothing left to do.
        pipeline::complete_job(c, job.id, owner, "{}");
        return;
    }
    count_attempt(c, run->run_id);
    auto work = parse_work(run->work_json);
    std::string stage = run->stage;
    const auto renew = [&] { pipeline::renew_lease(c, job.id, owner, lease_seconds); };
    // The case's material, read once per attempt.
    std::optional<intelligence::Material> material;
    // Loaded on first use, because an attempt that resumes at a later stage skips the earlier ones
    // but still needs it to draft.
    const auto material_of = [&]() -> const intelligence::Material& {
        if (!material) material.emplace(intelligence::load_material(c, run->case_id));
        return *material;
    };
    try {
        if (stage == "queued" || stage == "fetching_facts") {
            set_stage(c, run->run_id, "fetching_facts", json::serialize(work));
            // Ends the run at once instead of using up its attempts.
            if (const auto doc = document_still_processing(c, run->case_id)) {
                fail_for_good(c, job, owner, *run,
                              "Doc #" + std::to_string(*doc) +
                                  " is still being processed — retry when it is done");
                return;
            }
            const auto& m = material_of();
            work["facts"] = m.facts().size();
            work["documents"] = m.documents().size();
            work["material_digest"] = m.digest();
            stage = "searching_caselaw";
            // The stage name and the work it relies on are saved in one call, so a resumed attempt
            // finds the results of the stages it skips.
            set_stage(c, run->run_id, stage, json::serialize(work));
            renew();
        }
        if (stage == "searching_caselaw") {
            const auto* tpl = find_template(run->template_id);
            if (!tpl) {
                fail_for_good(c, job, owner, *run, "This workflow template no longer exists.");
                return;
            }
            const auto& m = material_of();
            json::array keys;
            for (const auto& k : authorities_for(*tpl, m)) keys.emplace_back(k);
            work["authorities"] = std::move(keys);
            stage = "drafting_document";
            set_stage(c, run->run_id, stage, json::serialize(work));
            renew();
        }
        // This is only the planned drafter; complete_run later records the one that draft_run
        // reports.
        set_drafter(c, run->run_id, planned_drafter(s, c, run->provider_user.value_or(0)));
        // Read again so that work_json includes the authorities saved above, which draft_run takes
        // from the run and not from the local work object.
        run = find_run(c, run->run_id);
        auto drafted = draft_run(s, c, *run, run->provider_user.value_or(0), material_of());
        renew();
        // The bytes are stored whole (written beside their place, then renamed) before the run
        // points at them.
        const auto sha = s.documents->put(drafted.docx);
        // Not checked for null, because draft_run has already thrown if the template is unknown.
        const auto* tpl = find_template(run->template_id);
        const auto record = intelligence::case_record(c, run->case_id);
        const auto name = download_name(tpl->short_name, record.claimant_name, run->case_id);
        // Replaces the authorities the draft was allowed to cite with those it did cite. The
        // change stays in memory until the transaction below, so a failure before then leaves the
        // saved list for the next attempt.
        for (const auto& [k, v] : draft_record(drafted.draft)) work[k] = v;
        const auto now = store::now_iso();
        store::Transaction tx(c);
        set_stage(c, run->run_id, "drafting_document", json::serialize(work));
        complete_run(c, run->run_id, draft_text(drafted.draft), sha, name, drafted.drafter, now);
        messages::record_event(c, run->case_id, "workflow_completed", run->run_id,
                               tpl->title + " drafted", run->created_by_user, now);
        json::object result{{"run_id", run->run_id}, {"docx_sha256", sha}};
        pipeline::complete_job(c, job.id, owner, json::serialize(result));
        tx.commit();
    } catch (const std::exception& e) {
        // With max_attempts at 3, failures on attempts 1 and 2 leave the run at its saved stage,
        // and the third fails it along with the job.
        const bool final = job.attempts >= job.max_attempts;
        spdlog::warn("workflow run {} attempt {} failed: {}", run->run_id, job.attempts, e.what());
        store::Transaction tx(c);
        if (final)
            fail_run(c, run->run_id, std::string("Drafting failed: ") + e.what(), store::now_iso());
        pipeline::fail_attempt(c, job.id, owner, final, e.what());
        tx.commit();
    }
}

}  // namespace merid::server::workflows
