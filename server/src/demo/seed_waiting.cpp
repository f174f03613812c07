/*
 * Adds four documents to one case and leaves them unfinished on purpose. The files are built in
 * memory first; then one transaction files each and either marks it staged or queues its
 * processing, so no document is committed without one of the two. A portfolio without a suitable
 * case is left untouched.
 */
#include "demo/seed_waiting.hpp"

#include <leptonica/allheaders.h>

#include "demo/files/builders.hpp"
#include "documents/store.hpp"
#include "pipeline/extract/format.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/upload_store.hpp"

namespace merid::server::demo {

namespace {

// Read from a page rendered so coarse that OCR makes out words, without confidence in them.
std::string coarse_fax(const std::vector<std::string>& lines) {
    // At 22 dots per inch a page 612 points wide is only about 187 pixels across; enlarging by
    // 200/22, roughly 9.1, brings it to about 1700. The size is then that of a normal scan, but
    // the lost detail does not come back.
    constexpr int kCoarseDpi = 22, kScanDpi = 200;
    const auto page = files::text_pdf(lines, 612, 396);
    const auto coarse = files::render_page(page, 0, kCoarseDpi);
    pipeline::extract::PixPtr blown(pixScale(coarse.get(),
                                             static_cast<float>(kScanDpi) / kCoarseDpi,
                                             static_cast<float>(kScanDpi) / kCoarseDpi));
    // States the resolution that fits the enlarged pixels, so the page keeps its physical size.
    pixSetResolution(blown.get(), kScanDpi, kScanDpi);
    return files::image_pdf(files::png_bytes(blown.get()), 612, 396);
}

}  // namespace

int seed_waiting_documents(app::Services& s, store::Connection& c,
                           const std::vector<content::CaseSpec>& cases,
                           const std::vector<std::int64_t>& case_ids) {
    // The first firm's tenth case with documents: a portfolio of twenty holds none, so the
    // small portfolios of the tests keep every case settled.
    std::size_t at = cases.size();
    // The counter is raised only when the two tests before it pass, so it counts the first firm's
    // cases with documents; a value of 9 before the increment marks the tenth.
    for (std::size_t i = 0, seen = 0; i < cases.size(); ++i) {
        if (cases[i].firm_index == 0 && !cases[i].documents.empty() && seen++ == 9) {
            at = i;
            break;
        }
    }
    if (at == cases.size()) return 0;
    const auto& spec = cases[at];
    const auto case_id = case_ids[at];
    const auto& last = spec.claimant.last_name;
    struct File {
        std::string name, bytes;
        bool staged;
    };
    const std::vector<File> waiting = {
        {"Supplemental bill of particulars - " + last + ".pdf",
         files::text_pdf({"SUPPLEMENTAL VERIFIED BILL OF PARTICULARS", spec.claimant_name,
                          "Index No. " + spec.nyscef_index_number}),
         true},
        {"HIPAA authorization - " + last + ".pdf",
         files::text_pdf({"AUTHORIZATION FOR RELEASE OF HEALTH INFORMATION", spec.claimant_name}),
         true},
        {last + " incident report (faxed).pdf",
         coarse_fax({"INCIDENT REPORT", "Claimant: " + spec.claimant_name,
                     "Scaffold collapse on level three", "Witness statement attached"}),
         false},
        {"Accident Report - " + last + ".docx", files::docx_of({}), false},
    };
    store::Transaction tx(c);
    for (const auto& f : waiting) {
        documents::NewDocument d;
        d.case_id = case_id;
        d.filename = f.name;
        d.original_filename = f.name;
        d.source = f.staged ? "L_Drive" : "Manual_Upload";
        // Derived from the bytes, not the file name, so the Word file without text gets whatever
        // type its content shows.
        d.content_type = pipeline::extract::mime_type_of(pipeline::extract::detect_format(f.bytes));
        d.sha256 = s.documents->put(f.bytes);
        d.size = static_cast<std::int64_t>(f.bytes.size());
        const auto id = documents::insert_document(c, d);
        // A staged document gets no processing job here; the others are queued inside the same
        // transaction that files them.
        if (f.staged) {
            pipeline::mark_staged(c, id);
        } else {
            pipeline::queue_processing(c, case_id, id, R"({"reason":"seed"})");
        }
    }
    tx.commit();
    return static_cast<int>(waiting.size());
}

}  // namespace merid::server::demo
