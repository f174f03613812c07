/*
 * Turns a folder listing into a JSON manifest with counts, cost, time range, complexity and
 * warnings, before anything is downloaded. One pass over the files sorts each into unsupported,
 * oversized or supported, and only the supported ones feed the page counts behind cost and time.
 * Measured throughput is preferred over assumed rates. The sentences in `assumptions` are added
 * beside the arithmetic they explain, so a change to a formula needs its sentence changed too.
 */
#include "pipeline/intake/manifest.hpp"

#include <cmath>
#include <cstdio>

#include "pipeline/intake/types.hpp"

namespace merid::server::pipeline::intake {

namespace json = boost::json;

namespace {

// Four decimals by default because per-page rates can be fractions of a cent: 0.0015 prints as
// "$0.0015", where two decimals would print "$0.00".
std::string money(double v, int decimals = 4) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "$%.*f", decimals, v);
    return buf;
}

double cents(double v) {
    return std::round(v * 100) / 100;
}

std::string plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Divides rounding up, with at least one page: at 50,000 bytes a page, 120,000 bytes give (120,000
// + 49,999) / 50,000 = 3, and an empty file gives 1. An undeclared size is taken as one text
// page's worth of bytes. The inner max keeps a zero rate from dividing by zero.
std::int64_t pages_of(const SourceFile& f, const app::IntakeRates& r) {
    const auto size = f.size.value_or(r.bytes_per_text_page);
    const auto per = ocr_likely(f) ? r.bytes_per_scan_page : r.bytes_per_text_page;
    return std::max<std::int64_t>(1, (size + per - 1) / std::max<std::int64_t>(1, per));
}

}  // namespace

json::object build_manifest(const ManifestInputs& in, const app::IntakeRates& rates) {
    std::int64_t total = 0, supported = 0, ocr_docs = 0, ocr_pages = 0, text_pages = 0;
    std::int64_t exported = 0, unknown_size = 0, nested = 0;
    json::array unsupported, oversized, duplicates;
    // Count and bytes for each category. The map keeps categories in key order, so the output
    // order does not depend on the listing.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> by_type;
    for (const auto& f : in.files) {
        // An undeclared size adds nothing to the totals and cannot exceed the limit, yet pages_of
        // still gives the file at least one page.
        const auto size = f.size.value_or(0);
        total += size;
        if (!f.size) ++unknown_size;
        if (!f.folder_path.empty()) ++nested;
        // Counted before the type and size checks, so by_type and total_bytes also cover files
        // that will be skipped.
        auto& t = by_type[category_of(f)];
        ++t.first;
        t.second += size;
        if (!is_supported(f)) {
            unsupported.push_back(json::object{{"name", f.name},
                                               {"mime_type", f.mime_type},
                                               {"folder_path", f.folder_path},
                                               {"bytes", size}});
            continue;
        }
        if (size > kMaxIntakeFileBytes) {
            oversized.push_back(
                json::object{{"name", f.name}, {"folder_path", f.folder_path}, {"bytes", size}});
            continue;
        }
        ++supported;
        if (f.exported) ++exported;
        // A name match is only reported. The file stays in the supported count and in the
        // estimate, since its contents are unknown until it is fetched.
        if (const auto it = in.names_on_file.find(f.name); it != in.names_on_file.end()) {
            duplicates.push_back(json::object{{"name", f.name},
                                              {"folder_path", f.folder_path},
                                              {"existing_document_id", it->second}});
        }
        // Pages go to one of two sums: both cost model tokens, but only OCR pages carry the OCR
        // fee and the time per page.
        const auto pages = pages_of(f, rates);
        if (ocr_likely(f)) {
            ++ocr_docs;
            ocr_pages += pages;
        } else {
            text_pages += pages;
        }
    }

    json::array assumptions;
    // Cost: OCR by page, and model tokens when a provider writes from the documents.
    const double ocr_cost = static_cast<double>(ocr_pages) * rates.ocr_usd_per_page;
    assumptions.emplace_back("OCR at " + money(rates.ocr_usd_per_page) + " per page, for " +
                             plural(ocr_pages, "estimated page", "estimated pages") + " in " +
                             plural(ocr_docs, "file", "files") + " likely to need it.");
    assumptions.emplace_back(
        "Pages estimated from file size: one per " +
        std::to_string(rates.bytes_per_text_page / 1000) + " KB of a text document, one per " +
        std::to_string(rates.bytes_per_scan_page / 1000) + " KB of a scan or picture.");
    double model_cost = 0;
    const auto it =
        in.provider ? rates.provider_prices.find(*in.provider) : rates.provider_prices.end();
    if (it != rates.provider_prices.end()) {
        // Input is charged by page and output by document. For example, 200 pages at 500 tokens
        // are 100,000 input tokens, or $0.30 at $3 per million; 10 documents at 1,000 tokens are
        // 10,000 output tokens, or $0.15 at $15 per million, making $0.45.
        const auto in_tokens =
            static_cast<double>((ocr_pages + text_pages) * rates.input_tokens_per_page);
        const auto out_tokens = static_cast<double>(supported * rates.output_tokens_per_document);
        model_cost = in_tokens / 1e6 * it->second.input_per_million +
                     out_tokens / 1e6 * it->second.output_per_million;
        assumptions.emplace_back(
            "Model tokens at " + *in.provider +
            "’s price: " + money(it->second.input_per_million, 2) + " per million input tokens (" +
            std::to_string(rates.input_tokens_per_page) + " a page) and " +
            money(it->second.output_per_million, 2) + " per million output tokens (" +
            std::to_string(rates.output_tokens_per_document) + " a document).");
    } else {
        assumptions.emplace_back(
            "No model cost: no model provider is set up, so the local writer reads the "
            "documents.");
    }
    const double internal = ocr_cost + model_cost;
    assumptions.emplace_back("Client price is the internal cost times " + [&] {
        char b[32];
        // %g drops trailing zeros, so 3.0 reads as "3" and 2.5 as "2.5".
        std::snprintf(b, sizeof b, "%g", in.margin_multiplier);
        return std::string(b);
    }() + ".");

    // Time: measured throughput when there is some, else the stated assumption.
    double seconds = 0;
    if (in.throughput && in.throughput->runs > 0) {
        const double per_doc = in.throughput->ms_per_document / 1000.0;
        // Runs may exist without any OCR page among them. Then only the page rate falls back to
        // the assumption, and the sentence below says so.
        const bool ocr_measured = in.throughput->ms_per_page > 0;
        const double per_ocr_page =
            ocr_measured ? in.throughput->ms_per_page / 1000.0 : rates.assumed_seconds_per_ocr_page;
        // OCR files are timed by their pages alone and the rest by document. With 10 supported
        // files, 2 of them OCR with 30 pages, at 2 s a document and 6 s a page, this is 8 × 2 + 30
        // × 6 = 196 s.
        seconds = static_cast<double>(supported - ocr_docs) * per_doc +
                  static_cast<double>(ocr_pages) * per_ocr_page;
        char b[200];
        std::snprintf(b, sizeof b,
                      "Time from this server’s last %lld processing runs: %.2f s a document; "
                      "%.1f s a page read by OCR%s.",
                      static_cast<long long>(in.throughput->runs), per_doc, per_ocr_page,
                      ocr_measured ? "" : " (assumed: none measured yet)");
        assumptions.emplace_back(b);
    } else {
        seconds = static_cast<double>(supported - ocr_docs) * rates.assumed_seconds_per_document +
                  static_cast<double>(ocr_pages) * rates.assumed_seconds_per_ocr_page;
        char b[160];
        std::snprintf(b, sizeof b,
                      "Nothing processed on this server yet to measure: time assumes %.0f s a "
                      "document and %.0f s a page read by OCR.",
                      rates.assumed_seconds_per_document, rates.assumed_seconds_per_ocr_page);
        assumptions.emplace_back(b);
    }
    // Assumes the work spreads evenly over the workers; a count of zero is treated as one.
    seconds /= std::max(1, in.workers);
    // The range runs from 0.8 to 1.5 times the estimate. For 98 s the low end is 1.31, rounded to
    // 1 minute; the high end is 2.45, and the added 0.5 carries it to the next whole minute, 3.
    // The floor of 1 and the outer max keep low at or below high, even with no work at all.
    const auto minutes_low = std::max<std::int64_t>(1, std::llround(seconds * 0.8 / 60.0));
    const auto minutes_high =
        std::max<std::int64_t>(minutes_low, std::llround(seconds * 1.5 / 60.0 + 0.5));

    // Scope.
    json::array factors, flags;
    // Each file lands in exactly one group, so this equals supported plus unsupported plus
    // oversized.
    const auto n = static_cast<std::int64_t>(in.files.size());
    factors.emplace_back(
        plural(n, "file", "files") + " in the folder" +
        (nested > 0 ? ", " + std::to_string(nested) + " of them in subfolders." : "."));
    if (ocr_docs > 0) {
        factors.emplace_back(plural(ocr_docs, "file looks", "files look") +
                             " scanned or photographed and will be read by OCR.");
    }
    if (exported > 0) {
        factors.emplace_back(plural(exported, "Google Docs file", "Google Docs files") +
                             " will be taken in as PDF exports.");
    }
    if (!unsupported.empty()) {
        flags.push_back(json::object{
            {"level", "warning"},
            {"message",
             plural(static_cast<std::int64_t>(unsupported.size()), "file is", "files are") +
                 " of a type intake does not take and will be skipped."}});
    }
    if (!oversized.empty()) {
        flags.push_back(json::object{
            {"level", "warning"},
            {"message",
             plural(static_cast<std::int64_t>(oversized.size()), "file is", "files are") +
                 " over the 100 MB limit and will be skipped."}});
    }
    if (!duplicates.empty()) {
        flags.push_back(json::object{
            {"level", "info"},
            {"message",
             plural(static_cast<std::int64_t>(duplicates.size()), "file has", "files have") +
                 " the name of a document already in the case: identical copies are "
                 "skipped, different ones held for review."}});
    }
    if (unknown_size > 0) {
        flags.push_back(json::object{
            {"level", "info"},
            {"message", plural(unknown_size, "file does", "files do") +
                            " not declare a size; the estimate counts each as one page."}});
    }
    std::string complexity = "low";
    // The guard avoids dividing by zero when no file is supported.
    const double ocr_share = supported > 0 ? static_cast<double>(ocr_docs) / supported : 0;
    // The thresholds are strict and high is tested first. 100 files with 20 for OCR give a share
    // of 0.2 and stay low if nothing is skipped; a single unsupported or oversized file lifts the
    // result to medium.
    if (supported > 500 || ocr_share > 0.5 || ocr_pages > 1000) {
        complexity = "high";
    } else if (supported > 100 || ocr_share > 0.2 || !oversized.empty() || !unsupported.empty()) {
        complexity = "medium";
    }

    json::array types;
    for (const auto& [category, t] : by_type) {
        types.push_back(
            json::object{{"category", category}, {"count", t.first}, {"bytes", t.second}});
    }
    json::object scope{{"complexity", complexity},
                       {"estimated_minutes_low", minutes_low},
                       {"estimated_minutes_high", minutes_high},
                       {"ocr_likely_docs", ocr_docs},
                       {"complexity_factors", std::move(factors)},
                       {"risk_flags", std::move(flags)}};
    json::object estimate{{"extractable_docs", supported},
                          {"internal_cost_usd", cents(internal)},
                          {"client_price_usd", cents(internal * in.margin_multiplier)},
                          {"margin_multiplier", in.margin_multiplier},
                          {"assumptions", std::move(assumptions)}};
    // The arrays are moved out only here, after the flags and the complexity test have read their
    // sizes; code that inspects them must stay above this point.
    return json::object{{"file_count", n},
                        {"total_bytes", total},
                        {"supported_count", supported},
                        {"unsupported", std::move(unsupported)},
                        {"oversized", std::move(oversized)},
                        {"scope", std::move(scope)},
                        {"by_type", std::move(types)},
                        {"duplicate_candidates", std::move(duplicates)},
                        {"estimate", std::move(estimate)}};
}

}  // namespace merid::server::pipeline::intake
