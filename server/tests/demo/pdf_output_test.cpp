/*
 * Renders documents of a generated portfolio and reads them back with poppler, an independent PDF
 * reader, so the checks concern what a reader would see rather than the renderer's own account.
 * Reading back yields page texts in two forms: collapsed text for finding phrases, raw text for
 * patterns that depend on line starts. A table ties document types to the case facts their text
 * must show. The portfolio is built once for the suite and shared by its tests, which only read
 * it.
 */
#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "portfolio.hpp"
#include "template_support.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {
namespace {

// poppler passes the closure pointer through untouched; here it is the error list of the read in
// progress.
void collect_poppler_error(const std::string& message, void* closure) {
    static_cast<std::vector<std::string>*>(closure)->push_back(message);
}

// A rendered PDF as a reader sees it: poppler's page count, text per page and complaints.
struct ReadBack {
    int pages = 0;
    std::vector<std::string> text;  // whitespace collapsed to single spaces
    // Keeps poppler's line breaks, which the deposition patterns need to find the start of a line.
    std::vector<std::string> raw_text;
    std::vector<std::string> errors;
};

// Lets a phrase be found even where the layout wrapped it: "Labor Law\n  § 241(6)" becomes "Labor
// Law § 241(6)".
std::string squash(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char ch : text) {
        if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f') {
            // A space is only remembered here and written before the next visible character.
            // Leading whitespace is therefore dropped because out is still empty, and trailing
            // whitespace because no character follows.
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        out.push_back(ch);
    }
    return out;
}

ReadBack read_back(const std::string& bytes) {
    ReadBack out;
    // The error hook is global to the process, so two reads must not overlap. It is set before
    // loading to catch complaints about the file structure too.
    poppler::set_debug_error_function(collect_poppler_error, &out.errors);
    // The document reads from the caller's bytes without copying them; bytes outlives doc, which
    // ends with this function.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (doc) {
        out.pages = doc->pages();
        for (int i = 0; i < out.pages; ++i) {
            std::unique_ptr<poppler::page> page(doc->create_page(i));
            // A page that cannot be created adds an empty text, so index i still means page i + 1.
            const auto utf8 = page ? page->text().to_utf8() : poppler::byte_array{};
            out.raw_text.emplace_back(utf8.begin(), utf8.end());
            out.text.push_back(squash(out.raw_text.back()));
        }
    } else {
        // Recorded like a poppler complaint, with pages left at 0, so an unreadable file fails a
        // test instead of crashing it.
        out.errors.emplace_back("poppler could not open the document");
    }
    // The hook points into a local list, so it has to be removed before that list goes out of
    // scope.
    poppler::set_debug_error_function(nullptr, nullptr);
    return out;
}

// A plaintiff's own employer takes precedence; the case's general employer applies only when that
// field is empty.
std::string employer_of(const CaseSpec& c) {
    return c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
}

using Facts = std::function<std::vector<std::string>(const CaseSpec&)>;

struct TemplateCase {
    const char* document_type;
    Facts facts;  // case-specific text the rendered document must contain
};

// One row for each document type under test. The facts are computed from the case that owns the
// document, so text left over from another case does not satisfy them. Rows that call front() rely
// on that case having at least one code section, diagnosis or provider.
const TemplateCase kTemplateCases[] = {
    {"accident_report",
     [](const CaseSpec& c) {
         return std::vector<std::string>{c.claimant.full_name(), c.incident.site_address,
                                         c.incident.equipment, c.incident.directed_by,
                                         c.incident.general_contractor};
     }},
    {"verified_complaint",
     [](const CaseSpec& c) {
         return std::vector<std::string>{c.incident.site_address, "Labor Law § 241(6)",
                                         c.incident.industrial_code_sections.front(),
                                         employer_of(c), c.plaintiff_firm};
     }},
    {"bill_of_particulars",
     [](const CaseSpec& c) {
         // Starts from all the code sections of the incident, where other rows ask only for the
         // first.
         auto facts = c.incident.industrial_code_sections;
         facts.push_back("Labor Law §§ 200");
         facts.push_back(c.injuries.diagnoses.front());
         facts.push_back(c.injuries.providers.front().name);
         return facts;
     }},
    {"ebt_plaintiff",
     [](const CaseSpec& c) {
         std::vector<std::string> facts{c.claimant.full_name(), employer_of(c), "EXAMINATION BY"};
         // The harness question is expected only in cases with a fall height; at height 0 the
         // transcript need not contain it.
         if (c.incident.height_feet > 0)
             facts.push_back("Were you provided with a safety harness that day?");
         return facts;
     }},
    {"ebt_defendant",
     [](const CaseSpec& c) {
         return std::vector<std::string>{c.incident.site_superintendent, c.incident.directed_by,
                                         "One hundred percent tie-off"};
     }},
    {"decision_and_order",
     [](const CaseSpec& c) {
         return std::vector<std::string>{"DECISION AND ORDER", "Labor Law § 241(6)",
                                         c.incident.industrial_code_sections.front(),
                                         "Comes v New York State Elec. & Gas Corp."};
     }},
    {"medical_record",
     [](const CaseSpec& c) {
         // The patient must appear as last name, comma, first name, all in capitals.
         return std::vector<std::string>{
             c.injuries.diagnoses.front(), c.injuries.providers.front().name,
             upper(c.claimant.last_name) + ", " + upper(c.claimant.first_name)};
     }},
    {"insurance_policy",
     [](const CaseSpec& c) {
         return std::vector<std::string>{c.coverage.policy_number, c.operating_entity,
                                         dollars(c.coverage.per_occurrence), "ADDITIONAL INSURED"};
     }},
    {"subcontract",
     [](const CaseSpec& c) {
         return std::vector<std::string>{
             c.contract.subcontract_number, employer_of(c), c.incident.general_contractor,
             "General Obligations Law § 5-322.1", "primary and non-contributory"};
     }},
    {"tender_letter",
     [](const CaseSpec& c) {
         return std::vector<std::string>{c.coverage.sub_carrier, c.coverage.sub_policy_number,
                                         c.contract.subcontract_number, c.handling_attorney};
     }},
    {"disclaimer_letter",
     [](const CaseSpec& c) {
         return std::vector<std::string>{"NOTICE OF DISCLAIMER OF COVERAGE", c.coverage.sub_carrier,
                                         "3420(d)(2)", long_date(c.coverage.tender_date)};
     }},
    {"reservation_of_rights_letter",
     [](const CaseSpec& c) {
         return std::vector<std::string>{"RESERVATION OF RIGHTS", c.operating_entity,
                                         long_date(c.coverage.tender_date)};
     }},
};

class RenderedDocuments : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the portfolio is not generated again for
    // each test.
    static void SetUpTestSuite() {
        portfolio_ = new std::vector<CaseSpec>(generate_portfolio(42, 60));
    }
    static void TearDownTestSuite() {
        delete portfolio_;
        portfolio_ = nullptr;
    }
    static std::vector<CaseSpec>* portfolio_;
};
std::vector<CaseSpec>* RenderedDocuments::portfolio_ = nullptr;

TEST_F(RenderedDocuments, EveryDocumentOfThePortfolioIsARealMultiPagePdf) {
    int rendered = 0;
    for (const auto& c : *portfolio_) {
        for (const auto& d : c.documents) {
            SCOPED_TRACE(d.filename);
            const RenderedPdf pdf = render_document(c, d);
            ASSERT_TRUE(pdf.bytes.starts_with("%PDF-"));
            const ReadBack back = read_back(pdf.bytes);
            // The streamed message is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(back.errors.empty()) << back.errors.front();
            EXPECT_EQ(back.pages, pdf.page_count);
            EXPECT_GE(pdf.page_count, 2);
            EXPECT_LE(pdf.page_count, 6);
            ++rendered;
        }
    }
    // Keeps the test from passing on an empty or shrunken portfolio, where the loops would check
    // little or nothing.
    EXPECT_GE(rendered, 240);
}

TEST_F(RenderedDocuments, EachTemplateTellsThisCasesStory) {
    for (const auto& expectation : kTemplateCases) {
        SCOPED_TRACE(expectation.document_type);
        const CaseSpec* owner = nullptr;
        const DocumentSpec* doc = nullptr;
        for (const auto& c : *portfolio_) {
            for (const auto& d : c.documents) {
                // Only the first document of the type is kept; the null test stops later matches
                // from replacing it. The pointers stay valid because the portfolio does not
                // change.
                if (d.document_type == expectation.document_type && owner == nullptr) {
                    owner = &c;
                    doc = &d;
                }
            }
        }
        ASSERT_NE(owner, nullptr) << "the portfolio holds no document of this type";
        const RenderedPdf pdf = render_document(*owner, *doc);
        const ReadBack back = read_back(pdf.bytes);
        // Stops here on a mismatch, since the page loop and the "of N" footer below both rely on
        // this count.
        ASSERT_EQ(back.pages, pdf.page_count);

        std::string all;
        for (int i = 0; i < back.pages; ++i) {
            const std::string& page = back.text[static_cast<std::size_t>(i)];
            // The case label must be on each page, not just the first.
            EXPECT_NE(page.find(index_label(*owner)), std::string::npos)
                << "header on page " << i + 1;
            // Pages are counted from 0 here but printed from 1, so index 0 of a three-page
            // document must read "Page 1 of 3".
            EXPECT_NE(
                page.find("Page " + std::to_string(i + 1) + " of " + std::to_string(back.pages)),
                std::string::npos);
            // The added space keeps the last word of a page from joining the first word of the
            // next.
            all += page + " ";
        }
        EXPECT_NE(all.find(owner->claimant.last_name), std::string::npos);
        for (const auto& fact : expectation.facts(*owner)) {
            // The fact is collapsed in the same way as the page text, otherwise a double space in
            // it could never match.
            EXPECT_NE(all.find(squash(fact)), std::string::npos) << "missing: " << fact;
        }
    }
}

TEST_F(RenderedDocuments, DepositionPagesCarryNumberedQuestionAndAnswerLines) {
    for (const auto& c : *portfolio_) {
        for (const auto& d : c.documents) {
            if (d.document_type != "ebt_plaintiff" && d.document_type != "ebt_defendant") continue;
            const ReadBack back = read_back(render_document(c, d).bytes);
            // The line number before the letter is optional, because text extraction may put it
            // elsewhere: both "12  Q.  Did you" and "Q. Did you" match.
            const std::regex question(R"((^|\n)\s*(\d+\s+)?Q\.\s+\S)");
            const std::regex answer(R"((^|\n)\s*(\d+\s+)?A\.\s+\S)");
            const std::regex last_line_number(R"((^|\s)25(\s|$))");
            int qa_pages = 0;
            for (const auto& page : back.raw_text) {
                EXPECT_TRUE(std::regex_search(page, last_line_number))
                    << "25 numbered lines per page";
                if (std::regex_search(page, question) && std::regex_search(page, answer))
                    ++qa_pages;
            }
            // One page may lack testimony: a five-page transcript needs at least four pages with
            // both a question and an answer.
            EXPECT_GE(qa_pages, back.pages - 1) << "all but the title page hold testimony";
            // The first deposition found settles the test, and the failure below is reached only
            // when there is none.
            return;
        }
    }
    FAIL() << "no deposition in the portfolio";
}

// Two renderings of the same document must match byte for byte, so a clock time or random
// identifier in the output would fail here. Only the first case is used.
TEST_F(RenderedDocuments, RenderingIsByteStable) {
    const auto& c = portfolio_->front();
    for (const auto& d : c.documents) {
        EXPECT_EQ(render_document(c, d).bytes, render_document(c, d).bytes) << d.filename;
    }
}

TEST_F(RenderedDocuments, UnknownTypeIsRefused) {
    // A copy of a real document with only its type changed, so the type is the one thing that can
    // cause the refusal.
    DocumentSpec unknown = portfolio_->front().documents.front();
    unknown.document_type = "jury_demand";
    EXPECT_THROW(render_document(portfolio_->front(), unknown), std::invalid_argument);
}

}  // namespace
}  // namespace merid::server::demo::content
