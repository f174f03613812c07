#include "demo/seed.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <cctype>
#include <chrono>
#include <map>

#include "auth/crypto.hpp"
#include "auth/users_store.hpp"
#include "demo/credentials.hpp"
#include "demo/seed_activity.hpp"
#include "documents/store.hpp"
#include "seed/portfolio.hpp"

namespace merid::server::demo {

namespace json = boost::json;
using store::Connection;

namespace {

struct DemoUser {
    std::string full_name;
    std::string email;
    std::string role;
    int firm_index;  // -1: no firm
    std::string color;
};

std::vector<DemoUser> demo_users() {
    return {
        {"Dana Whitfield", "admin@merid.example", "admin", -1, "indigo"},
        {"Eleanor Whitcombe", "eleanor.whitcombe@whitcombe.example", "attorney", 0, "navy"},
        {"Marcus Reyes", "marcus.reyes@whitcombe.example", "attorney", 0, "teal"},
        {"Priya Nandakumar", "priya.nandakumar@whitcombe.example", "cfo", 0, "amber"},
        {"Tom Galloway", "tom.galloway@whitcombe.example", "viewer", 0, ""},
        {"Sofia Castellano", "sofia.castellano@castellanobrandt.example", "attorney", 1, "crimson"},
        {"Daniel Kessler", "daniel.kessler@castellanobrandt.example", "attorney", 1, "forest"},
        {"Ruth Okafor", "ruth.okafor@castellanobrandt.example", "cfo", 1, "plum"},
        {"Liam Brandt", "liam.brandt@castellanobrandt.example", "viewer", 1, ""},
        {"Jordan Lee", "new.associate@merid.example", "attorney", -1, "sky"},
    };
}

std::optional<std::string> opt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return s;
}

json::object case_details(const seed::CaseSpec& c) {
    json::object d;
    d["claimant_trade"] = c.claimant.trade;
    d["site_address"] = c.incident.site_address;
    d["project"] = c.incident.project;
    d["property_owner"] = c.incident.property_owner;
    d["general_contractor"] = c.incident.general_contractor;
    d["hazard"] = c.incident.hazard;
    d["equipment"] = c.incident.equipment;
    d["task"] = c.incident.task;
    d["mechanism"] = c.incident.mechanism;
    d["height_feet"] = c.incident.height_feet;
    d["harness_provided"] = c.incident.harness_provided;
    json::array dx;
    for (const auto& x : c.injuries.diagnoses) dx.emplace_back(x);
    d["diagnoses"] = std::move(dx);
    d["surgery"] = c.injuries.surgery;
    json::array providers;
    for (const auto& p : c.injuries.providers) {
        json::object o;
        o["name"] = p.name;
        o["specialty"] = p.specialty;
        providers.emplace_back(std::move(o));
    }
    d["treating_providers"] = std::move(providers);
    d["plaintiff_firm"] = c.plaintiff_firm;
    d["filing_date"] = c.filing_date;
    return d;
}

std::int64_t insert_case(Connection& conn, const seed::CaseSpec& c) {
    const auto now = store::now_iso();
    conn.prepare(
            "INSERT INTO cases (case_caption, claimant_name, nyscef_index_number, court, county, "
            "operating_entity, accident_date, is_priority, priority_decided, case_status, "
            "case_stage, "
            "plaintiff_employer, employer, defense_firm, assigned_judge, ias_part, "
            "next_appearance, trial_date, details_json, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(c.case_caption, c.claimant_name, opt(c.nyscef_index_number), opt(c.court),
                  opt(c.county), opt(c.operating_entity), opt(c.accident_date), c.is_priority,
                  c.is_priority, opt(c.case_status), opt(c.case_stage), opt(c.plaintiff_employer),
                  opt(c.employer), opt(c.defense_firm), opt(c.assigned_judge), opt(c.ias_part),
                  opt(c.next_appearance), opt(c.trial_date), json::serialize(case_details(c)), now,
                  now)
        .run();
    const auto case_id = conn.last_insert_id();
    auto counsel = conn.prepare(
        "INSERT INTO case_counsel (case_id, role, counsel_firm_name) VALUES (?, ?, ?)");
    for (const auto& [role, firm] : c.counsel) {
        counsel.bind_all(case_id, role, firm).run();
        counsel.reset();
    }
    const auto& cov = c.coverage;
    auto coverage = conn.prepare(
        "INSERT INTO coverages (case_id, coverage_basis, coverage_status, carrier, policy_number, "
        "policy_start, policy_end, per_occurrence_limit, aggregate_limit, deductible) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    coverage
        .bind_all(case_id, "named_insured", "accepted", cov.carrier, cov.policy_number,
                  opt(cov.policy_start), opt(cov.policy_end), cov.per_occurrence, cov.aggregate,
                  cov.deductible)
        .run();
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

struct RenderedDoc {
    size_t case_pos;
    const seed::DocumentSpec* spec;
    std::string sha256;
    std::int64_t size;
    int pages;
};

}  // namespace

SeedReport seed_demo(app::Services& s, int case_count) {
    SeedReport report;
    auto conn = s.db->lease();
    {
        auto st = conn->prepare("SELECT COUNT(*) FROM users");
        st.step();
        if (st.get_int(0) > 0) return report;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto cases = seed::generate_portfolio(20261215, case_count);

    // Render and store the documents before the transaction: it is the slow part.
    std::vector<RenderedDoc> docs;
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const auto& d : cases[i].documents) {
            auto pdf = seed::render_document(cases[i], d);
            auto sha = s.documents->put(pdf.bytes);
            docs.push_back(
                {i, &d, sha, static_cast<std::int64_t>(pdf.bytes.size()), pdf.page_count});
        }
    }

    std::vector<Credential> creds;
    std::vector<std::pair<DemoUser, std::string>> hashed;
    for (const auto& u : demo_users()) {
        auto password = generate_password();
        creds.push_back({u.email, password, u.role});
        hashed.emplace_back(u, auth::hash_password(password));
    }

    store::Transaction tx(*conn);
    std::vector<std::int64_t> firm_ids;
    for (const auto& name : seed::demo_firm_names()) {
        conn->prepare("INSERT INTO firms (name, created_at) VALUES (?, ?)")
            .bind_all(name, store::now_iso())
            .run();
        firm_ids.push_back(conn->last_insert_id());
    }
    std::map<std::string, std::int64_t> user_ids;
    std::map<std::int64_t, std::string> user_names, user_colors;
    std::vector<std::vector<std::int64_t>> firm_attorneys(firm_ids.size());
    for (const auto& [u, hash] : hashed) {
        auth::NewUser nu;
        nu.email = u.email;
        nu.full_name = u.full_name;
        nu.role = u.role;
        if (u.firm_index >= 0) nu.org_id = firm_ids.at(static_cast<size_t>(u.firm_index));
        nu.password_hash = hash;
        nu.color = opt(u.color);
        auto id = auth::create_user(*conn, nu);
        user_ids[u.email] = id;
        user_names[id] = u.full_name;
        user_colors[id] = u.color;
        if (u.role == "attorney" && u.firm_index >= 0) {
            firm_attorneys[static_cast<size_t>(u.firm_index)].push_back(id);
        }
        ++report.users;
    }

    std::vector<std::int64_t> case_ids;
    std::vector<SeededCase> seeded_cases;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto case_id = insert_case(*conn, c);
        case_ids.push_back(case_id);
        const auto firm = static_cast<size_t>(c.firm_index);
        conn->prepare("INSERT INTO firm_case_grants (firm_id, case_id) VALUES (?, ?)")
            .bind_all(firm_ids.at(firm), case_id)
            .run();
        // The firm's attorneys share the work: a lead on every case, a second on some.
        const auto& attorneys = firm_attorneys.at(firm);
        SeededCase sc{&c, case_id, {}};
        if (!attorneys.empty()) {
            sc.attorneys.push_back(attorneys[i % attorneys.size()]);
            if (attorneys.size() > 1) sc.attorneys.push_back(attorneys[(i + 1) % attorneys.size()]);
            auto assign = conn->prepare(
                "INSERT INTO case_assignments (case_id, user_id, role, created_at) "
                "VALUES (?, ?, ?, ?)");
            assign.bind_all(case_id, attorneys[i % attorneys.size()], "lead", store::now_iso())
                .run();
            if (attorneys.size() > 1 && i % 3 == 0) {
                assign.reset();
                assign
                    .bind_all(case_id, attorneys[(i + 1) % attorneys.size()],
                              i % 6 == 0 ? "case_admin" : "assigned", store::now_iso())
                    .run();
            }
        }
        seeded_cases.push_back(std::move(sc));
        ++report.cases;
    }
    // One cross-firm direct grant: co-counsel from the other firm on a single matter.
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].firm_index == 0) {
            conn->prepare("INSERT INTO user_case_grants (user_id, case_id) VALUES (?, ?)")
                .bind_all(user_ids.at("daniel.kessler@castellanobrandt.example"), case_ids[i])
                .run();
            break;
        }
    }

    auto job = conn->prepare(
        "INSERT INTO jobs (kind, case_id, document_id, payload, created_at) "
        "VALUES ('document.process', ?, ?, ?, ?)");
    std::vector<SeededDocument> seeded_docs;
    for (const auto& d : docs) {
        store::NewDocument nd;
        nd.case_id = case_ids.at(d.case_pos);
        nd.filename = d.spec->filename;
        nd.original_filename = d.spec->filename;
        nd.source = d.spec->source;
        nd.sha256 = d.sha256;
        nd.size = d.size;
        nd.page_count = d.pages;
        nd.document_date = opt(d.spec->document_date);
        nd.document_type = d.spec->document_type;
        auto doc_id = store::insert_document(*conn, nd);
        json::object payload;
        payload["document_id"] = doc_id;
        job.bind_all(nd.case_id, doc_id, json::serialize(payload), store::now_iso()).run();
        job.reset();
        seeded_docs.push_back({nd.case_id, doc_id, nd.filename});
        ++report.documents;
    }
    const auto activity = seed_activity(*conn, seeded_cases, seeded_docs, user_names, user_colors);
    tx.commit();

    write_credentials(s.config.data_dir / "initial-credentials.txt", creds);
    report.seeded = true;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - started)
                  .count();
    spdlog::info(
        "seeded the demo portfolio: {} users, {} cases, {} documents, {} notes, {} messages, "
        "{} events in {} ms",
        report.users, report.cases, report.documents, activity.notes, activity.messages,
        activity.events, ms);
    return report;
}

}  // namespace merid::server::demo
