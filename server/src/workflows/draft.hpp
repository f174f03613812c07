#pragma once
// A draft as the drafters write it and the .docx writer lays it out: paragraphs of spans, each
// record statement carrying a footnote that names its document, page and quote, each gap marked
// for the attorney. The local drafter writes every template from the case's facts, analysis and
// the reviewed authorities alone; nothing it states comes from anywhere else.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "intelligence/material.hpp"
#include "workflows/catalogue.hpp"

namespace merid::server::workflows {

// A footnote's record citation: the quote equals the document text over [char_start, char_end)
// (UTF-16 units).
struct Citation {
    std::int64_t document_id = 0;
    int page = 0;
    std::int64_t char_start = 0, char_end = 0;
    std::string source;  // "Accident report, Doc #12, p. 2"
    std::string quote;
};

struct Span {
    enum class Kind { Text, Bold, Gap };
    Kind kind = Kind::Text;
    std::string text;  // a gap's text is the whole "[ATTORNEY TO CONFIRM: …]"
    int footnote = 0;  // 1-based citation placed after the span; 0 for none
};

enum class Style { Title, Heading, Numbered, Body, Bullet };

struct Paragraph {
    Style style = Style::Body;
    std::vector<Span> spans;
};

struct Caption {
    std::string court, county, index_number, caption;
};

struct Letterhead {
    std::string firm;
    std::string date;  // as the letter shows it: "January 2, 2027"
    std::vector<std::string> addressee;
    std::vector<std::string> re;  // the Re: lines
};

struct Draft {
    std::string title;
    std::string date;  // YYYY-MM-DD
    Form form = Form::Outline;
    Caption caption;
    Letterhead letter;
    std::vector<Paragraph> body;
    std::vector<Citation> footnotes;
    std::vector<std::string> signature;    // name, firm, contact lines
    std::vector<std::string> authorities;  // selection keys of data/legal-authorities.json cited
};

// What a draft reads besides the case's material.
struct DraftContext {
    std::string date;  // the run's date, YYYY-MM-DD
    std::string lead_name, lead_email, firm_name;
    boost::json::object details;  // the case's details_json
    // The authorities the draft may cite (selection keys found for it in the reviewed catalogue);
    // any other is left to the attorney as a gap.
    std::set<std::string> authorities;
    // The complaint's text, which the answer meets paragraph by paragraph, when one is on file.
    std::optional<intelligence::SourceDocument> complaint;
};

// The catalogue authorities a template may cite on this case, each one present in
// data/legal-authorities.json.
std::set<std::string> authorities_for(const Template& t, const intelligence::Material& m);

Draft draft_locally(const Template& t, const intelligence::Material& m, const DraftContext& ctx);

// "January 2, 2027" for 2027-01-02; the text itself when it is no such date.
std::string long_date(const std::string& ymd);

// "[ATTORNEY TO CONFIRM: <what>]".
std::string gap_text(const std::string& what);

// The draft as plain text: heading block, paragraphs (numbered ones with their numbers),
// footnote marks "[n]" and the footnotes after the body.
std::string draft_text(const Draft& d);

// The citations and authorities as the run keeps them: {citations: [...], authorities: [...]}.
boost::json::object draft_record(const Draft& d);

}  // namespace merid::server::workflows
