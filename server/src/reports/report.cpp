#include "reports/report.hpp"

#include "util/json_fields.hpp"

namespace merid::server::reports {

namespace json = boost::json;

Provenance source(std::string kind, std::string note, std::optional<std::string> as_of) {
    return {std::move(kind), std::move(note), std::move(as_of)};
}

Cell value_cell(std::string display, Provenance p, std::optional<double> confidence) {
    Cell c;
    c.display = std::move(display);
    c.confidence = confidence;
    c.provenance = std::move(p);
    return c;
}

Cell missing_cell() {
    Cell c;
    c.missing = true;
    return c;
}

void assess_gaps(const ReportTemplate& t, ReportRun& run) {
    run.status = "complete";
    run.warnings.clear();
    for (const auto& col : t.columns) {
        if (!col.required) continue;
        std::int64_t gaps = 0;
        for (const auto& row : run.rows) {
            const auto it = row.cells.find(col.key);
            if (it == row.cells.end() || it->second.missing) ++gaps;
        }
        if (gaps == 0) continue;
        run.status = "partial";
        run.warnings.push_back(std::to_string(gaps) + " of " + std::to_string(run.rows.size()) +
                               (run.rows.size() == 1 ? " row has" : " rows have") + " no " +
                               col.label + (col.label.ends_with('.') ? "" : "."));
    }
}

json::object filters_json(const Filters& f) {
    json::object o;
    util::put_present(o, "county", f.county);
    util::put_present(o, "case_stage", f.case_stage);
    util::put_present(o, "window_days", f.window_days);
    return o;
}

void tag_invoke(json::value_from_tag, json::value& jv, const Column& c) {
    jv = {{"key", c.key},
          {"label", c.label},
          {"type", c.type},
          {"required", c.required},
          {"source_rule", c.source_rule},
          {"requires_confirmation", c.requires_confirmation}};
}

void tag_invoke(json::value_from_tag, json::value& jv, const ReportTemplate& t) {
    jv = {{"id", t.id},
          {"title", t.title},
          {"description", t.description},
          {"scope", t.scope},
          {"columns", json::value_from(t.columns)},
          {"runnable", t.runnable},
          {"source_summary", t.source_summary}};
}

void tag_invoke(json::value_from_tag, json::value& jv, const Cell& c) {
    json::object o{{"display", c.display}, {"missing", c.missing}};
    util::put_present(o, "confidence", c.confidence);
    if (c.provenance) {
        json::object p{{"source_kind", c.provenance->source_kind}, {"note", c.provenance->note}};
        util::put_present(p, "as_of", c.provenance->as_of);
        o["provenance"] = std::move(p);
    }
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const Row& r) {
    json::object cells;
    for (const auto& [key, cell] : r.cells) cells[key] = json::value_from(cell);
    jv = {{"row_id", r.row_id},
          {"primary_ref", {{"kind", r.primary_ref.kind}, {"id", r.primary_ref.id}}},
          {"cells", std::move(cells)}};
}

void tag_invoke(json::value_from_tag, json::value& jv, const Chart& c) {
    json::array series;
    for (const auto& s : c.series) series.push_back({{"key", s.key}, {"label", s.label}});
    json::array data;
    for (const auto& d : c.data) {
        json::object values;
        for (const auto& [key, n] : d.values) values[key] = n;
        data.push_back({{"label", d.label}, {"values", std::move(values)}});
    }
    jv = {{"id", c.id},
          {"title", c.title},
          {"kind", c.kind},
          {"series", std::move(series)},
          {"data", std::move(data)}};
}

void tag_invoke(json::value_from_tag, json::value& jv, const ReportRun& r) {
    json::object o{{"run_id", r.run_id},
                   {"template_id", r.template_id},
                   {"status", r.status},
                   {"generated_at", r.generated_at}};
    util::put_nullable(o, "generated_by", r.generated_by);
    o["filters"] = filters_json(r.filters);
    o["warnings"] = json::value_from(r.warnings);
    o["rows"] = json::value_from(r.rows);
    o["charts"] = json::value_from(r.charts);
    jv = std::move(o);
}

}  // namespace merid::server::reports
