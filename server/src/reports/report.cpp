/*
 * Turns report data into what a caller sees: it makes cells, judges how complete a run is, and
 * writes templates, charts and runs as JSON. Templates and charts go through Boost.JSON's
 * `value_from`, which finds the `tag_invoke` overloads here. A run goes through `Writer` instead,
 * which appends to one string and leaves commas and braces to the functions using it, while its
 * filters and charts are still serialized by the library and spliced in. `assess_gaps` has to run
 * before `run_json`, since the status and warnings it sets are part of the text.
 */
#include "reports/report.hpp"

#include "util/json_fields.hpp"

namespace merid::server::reports {

namespace json = boost::json;

Provenance source(std::string kind, std::string note, std::optional<std::string> as_of) {
    return {std::move(kind), std::move(note), std::move(as_of)};
}

// Fills `provenance` and leaves `missing` false, so `assess_gaps` counts the cell as present even
// when `display` is empty.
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

// Replaces whatever status and warnings the run held, so a caller with warnings of its own must
// set them aside first. A run with no rows has no gaps and ends as complete.
void assess_gaps(const ReportTemplate& t, ReportRun& run) {
    run.status = "complete";
    run.warnings.clear();
    for (const auto& col : t.columns) {
        if (!col.required) continue;
        std::int64_t gaps = 0;
        for (const auto& row : run.rows) {
            const auto it = row.cells.find(col.key);
            // A row that lacks the key altogether counts the same as one holding a
            // `missing_cell()`.
            if (it == row.cells.end() || it->second.missing) ++gaps;
        }
        if (gaps == 0) continue;
        run.status = "partial";
        // With 2 gaps in 5 rows and the label "Venue" this gives "2 of 5 rows have no Venue."; a
        // label that already ends in a full stop, such as "Index No.", gets no second one. The
        // verb follows the total number of rows, not the number of gaps.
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

// `takes_window_days` is not written out, so a client reading the template can't tell from it
// whether that filter applies.
void tag_invoke(json::value_from_tag, json::value& jv, const ReportTemplate& t) {
    jv = {{"id", t.id},
          {"title", t.title},
          {"description", t.description},
          {"scope", t.scope},
          {"columns", json::value_from(t.columns)},
          {"runnable", t.runnable},
          {"source_summary", t.source_summary}};
}

// Series and points are assembled by hand because only `Chart` itself has a conversion; each
// point's `values` map becomes an object keyed by series key.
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

namespace {

// A run's JSON is written straight into one string: a large run (thousands of rows of cells,
// each with its provenance) would otherwise be built as a tree of JSON values first, which
// costs more than finding the rows.
class Writer {
public:
    std::string out;

    void raw(std::string_view s) { out.append(s); }

    // Copies the stretches between escaped bytes in one append each, rather than byte by byte. For
    // the four bytes a, b, quote, c it appends "ab", then the escaped quote, then "c".
    void text(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        out.push_back('"');
        std::size_t run = 0;  // start of the bytes not yet copied
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Without the cast, bytes from 0x80 up would be negative where `char` is signed, pass
            // for control characters and give bad indexes into `kHex`. As it is, UTF-8 sequences
            // are copied through unchanged.
            const auto ch = static_cast<unsigned char>(s[i]);
            if (ch >= 0x20 && ch != '"' && ch != '\\') continue;
            out.append(s.substr(run, i - run));
            run = i + 1;
            switch (ch) {
                case '"':
                    out.append("\\\"");
                    break;
                case '\\':
                    out.append("\\\\");
                    break;
                case '\b':
                    out.append("\\b");
                    break;
                case '\f':
                    out.append("\\f");
                    break;
                case '\n':
                    out.append("\\n");
                    break;
                case '\r':
                    out.append("\\r");
                    break;
                case '\t':
                    out.append("\\t");
                    break;
                default:
                    out.append("\\u00");
                    out.push_back(kHex[ch >> 4]);
                    out.push_back(kHex[ch & 0xF]);
            }
        }
        // When the last byte was escaped, `run` equals `s.size()`, which `substr` accepts and
        // answers with an empty piece.
        out.append(s.substr(run));
        out.push_back('"');
    }

    void key(std::string_view k) {
        text(k);
        out.push_back(':');
    }

    void number(std::int64_t n) { out.append(std::to_string(n)); }

    // Doubles as the JSON library writes them, so every answer spells a number one way.
    void number(double d) { out.append(json::serialize(json::value(d))); }

    void flag(bool b) { out.append(b ? "true" : "false"); }
};

void write_cell(Writer& w, const Cell& c) {
    w.raw("{");
    w.key("display");
    w.text(c.display);
    w.raw(",");
    w.key("missing");
    w.flag(c.missing);
    // An absent confidence or provenance drops the key entirely, so readers must test for the key
    // rather than for null.
    if (c.confidence) {
        w.raw(",");
        w.key("confidence");
        w.number(*c.confidence);
    }
    if (c.provenance) {
        w.raw(",");
        w.key("provenance");
        w.raw("{");
        w.key("source_kind");
        w.text(c.provenance->source_kind);
        w.raw(",");
        w.key("note");
        w.text(c.provenance->note);
        if (c.provenance->as_of) {
            w.raw(",");
            w.key("as_of");
            w.text(*c.provenance->as_of);
        }
        w.raw("}");
    }
    w.raw("}");
}

void write_row(Writer& w, const Row& r) {
    w.raw("{");
    w.key("row_id");
    w.text(r.row_id);
    w.raw(",");
    w.key("primary_ref");
    w.raw("{");
    w.key("kind");
    w.text(r.primary_ref.kind);
    w.raw(",");
    w.key("id");
    w.number(r.primary_ref.id);
    w.raw("},");
    w.key("cells");
    w.raw("{");
    bool first = true;
    // The map iterates in key order, so cells come out sorted by column key and not in the
    // template's column order; a reader needs the template to lay them out.
    for (const auto& [key, cell] : r.cells) {
        if (!first) w.raw(",");
        first = false;
        w.key(key);
        write_cell(w, cell);
    }
    w.raw("}}");
}

}  // namespace

// Unlike the optional members of a cell, `generated_by` is always written, as null when unknown.
// The reserve is only an estimate (100 rows ask for 140,512 bytes), and the string still grows if
// the run needs more.
std::string run_json(const ReportRun& r) {
    Writer w;
    // About what a row of eight cells with their provenance takes.
    w.out.reserve(512 + r.rows.size() * 1400);
    w.raw("{");
    w.key("run_id");
    w.text(r.run_id);
    w.raw(",");
    w.key("template_id");
    w.text(r.template_id);
    w.raw(",");
    w.key("status");
    w.text(r.status);
    w.raw(",");
    w.key("generated_at");
    w.text(r.generated_at);
    w.raw(",");
    w.key("generated_by");
    if (r.generated_by) {
        w.text(*r.generated_by);
    } else {
        w.raw("null");
    }
    w.raw(",");
    w.key("filters");
    // Already complete JSON, so it goes in through `raw`; `text` would quote and escape it into a
    // string.
    w.raw(json::serialize(filters_json(r.filters)));
    w.raw(",");
    w.key("warnings");
    w.raw("[");
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
        if (i) w.raw(",");
        w.text(r.warnings[i]);
    }
    w.raw("],");
    w.key("rows");
    w.raw("[");
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        if (i) w.raw(",");
        write_row(w, r.rows[i]);
    }
    w.raw("],");
    w.key("charts");
    w.raw(json::serialize(json::value_from(r.charts)));
    w.raw("}");
    // `w.out` is a member of a local, which a plain return would copy; the move hands over the
    // whole buffer.
    return std::move(w.out);
}

}  // namespace merid::server::reports
