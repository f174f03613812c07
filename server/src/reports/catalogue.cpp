/*
 * Builds the fixed list of report templates once and looks a template up by its id. Each template
 * carries its texts, its columns and a statement of where its data comes from, and two small
 * helpers make the columns so that the rule behind a value stands next to its key. The column keys
 * are the contract with the report builders, which fill a row's cells under the same keys, so a
 * key renamed here must be renamed there too. The list is built on first use, stays constant
 * afterwards and is handed out by reference.
 */
#include "reports/catalogue.hpp"

namespace merid::server::reports {

namespace {

// Takes its arguments in an order that lets many columns stop after the rule, then places them in
// Column's own member order, where the type comes before the required flag. The two defaults are
// easy to mix up: a string literal converts silently to bool, so a type passed as the fifth
// argument would set confirm to true and leave the type as "text".
Column col(std::string key, std::string label, bool required, std::string rule,
           bool confirm = false, std::string type = "text") {
    return {std::move(key), std::move(label), std::move(type), required, std::move(rule), confirm};
}

// Every template here includes the case column, so its label and rule are kept in one place. It is
// the one column with the type "link", and the explicit false is there only to reach the type
// argument.
Column case_col() {
    return col("case", "Case", true,
               "The case caption from the case record; a person's correction wins.", false, "link");
}

// Appends the templates in the order the catalogue lists them, so moving a block changes that
// order. The members are given by position, which makes the bool after the columns, the text after
// it and the optional second bool easy to misplace. Each id must stay unique, because
// find_template stops at the first match and a repeated id would hide the later template.
std::vector<ReportTemplate> build() {
    std::vector<ReportTemplate> t;

    // The id constant is a string_view, which does not convert to std::string implicitly, hence
    // the explicit construction. The templates with a literal id do not need it.
    t.push_back(
        {std::string(kCasesByStage),
         "Cases by stage and county",
         "Every case you can see with its stage, status, venue, lead attorney and defense firm.",
         "Portfolio",
         {case_col(),
          col("index_number", "Index No.", true,
              "The NYSCEF index number on the case record; a person's correction wins.", true),
          col("county", "County", true,
              "The venue county on the case record; a person's correction wins.", true),
          col("stage", "Stage", true,
              "The litigation stage on the case record; a person's correction wins."),
          col("status", "Status", true,
              "The case status on the case record; a person's correction wins."),
          col("date_of_loss", "Date of loss", true,
              "The accident date on the case record; a person's correction wins.", true),
          col("lead_attorney", "Lead attorney", true,
              "The person assigned as lead on the case team."),
          col("defense_firm", "Defense firm", false,
              "The defense counsel of record on the case; else the defense firm on the case "
              "record.")},
         true,
         "The case records of the cases you can see (cases still waiting to be filled from a "
         "submission are left out), the field correction log for values a person corrected, "
         "and the case team for the lead attorney."});

    // The 90 days in the id and title are the default only: build_appearances takes the window
    // from the filters when they give one. This is also the one template that sets the last bool;
    // the others leave it at its default.
    t.push_back(
        {std::string(kAppearances),
         "Appearances and trials — next 90 days",
         "Court appearances and trial dates coming up, with whether the case has a current "
         "briefing.",
         "Portfolio",
         {col("date", "Date", true, "The appearance or trial date on the case record.", true),
          col("event", "Event", true, "Next appearance or trial, from the case record."),
          case_col(),
          col("court_part", "Court and part", false,
              "The court and IAS part on the case record; a person's correction wins."),
          col("judge", "Judge", false, "The assigned judge on the case record."),
          col("days_until", "Days until", true, "Computed: calendar days from today to the date."),
          col("briefing", "Briefing", true,
              "Whether the case's latest briefing is current, from case intelligence.")},
         true,
         "The next appearance and trial dates on the case records of the cases you can see "
         "within the window (default 90 days), and each case's latest briefing against the "
         "documents received since.",
         true});

    // A case with a current briefing gets no row, so the state column has just two outcomes, which
    // build_cases_without_current_briefing shows as "None" and "Stale".
    t.push_back(
        {"cases_without_current_briefing",
         "Cases without a current briefing",
         "Cases never briefed, or briefed before documents that arrived later; soonest "
         "date first.",
         "Portfolio",
         {case_col(), col("state", "State", true, "Computed: no briefing, or a stale one."),
          col("new_documents", "New documents", true,
              "Computed: documents received after the latest briefing."),
          col("last_intake", "Last intake", false, "The time the case last received a document."),
          col("last_briefing", "Last briefing", false, "The time of the case's latest briefing."),
          col("next_date", "Next date", false,
              "The next appearance or trial date on the case record.", true),
          col("lead_attorney", "Lead attorney", true,
              "The person assigned as lead on the case team.")},
         true,
         "The cases you can see, their latest briefing and the live documents received after it; "
         "cases briefed after their last document are left out."});

    // The key s240 is the same as in the exposure template, and both builders fill it through
    // section_cell, so the two reports show the same state for a case even though the labels
    // differ.
    t.push_back(
        {"hot_cases",
         "Hot cases",
         "Cases a person marked hot, with their Labor Law, tender and briefing state.",
         "Portfolio",
         {case_col(), col("stage", "Stage", true, "The litigation stage on the record."),
          col("next_date", "Next date", false,
              "The next appearance or trial date on the case record.", true),
          col("s240", "§240(1) state", true,
              "Evidence state of the Labor Law analysis, from the case documents.", true),
          col("tender", "Tender", false, "The tender facts extracted from the case.", true),
          col("new_since_briefing", "New since briefing", false,
              "Computed: documents received after the latest briefing."),
          col("open_action_items", "Open action items", false,
              "Computed: action items of the case still open."),
          col("lead_attorney", "Lead attorney", true,
              "The person assigned as lead on the case team.")},
         true,
         "The cases a person marked hot, their Labor Law analysis, the tender facts read from "
         "their coverage papers, their briefing and their open action items."});

    // The keys s240, s241 and s200 are written by a loop over kSections in
    // build_exposure_by_section, not one by one. A section added here needs a pair there, or its
    // column has no cells.
    t.push_back(
        {"exposure_by_labor_law_section",
         "Exposure by Labor Law section",
         "Each case's §240(1), §241(6) and §200 evidence state, height of fall and triable "
         "issues.",
         "Portfolio",
         {case_col(),
          col("s240", "§240(1)", true,
              "Evidence state of the Labor Law analysis, from the case documents.", true),
          col("s241", "§241(6)", true,
              "Evidence state of the Labor Law analysis, from the case documents.", true),
          col("s200", "§200", true,
              "Evidence state of the Labor Law analysis, from the case documents.", true),
          col("height", "Height of fall", false, "Extracted from the case documents.", true),
          col("triable_issue", "Triable issue", false,
              "Computed: a section whose evidence is disputed."),
          col("record_status", "Record status", false,
              "Whether the sealed analysis is current, stale or approved.")},
         true,
         "The Labor Law analysis of each case you can see (built from the facts read from its "
         "documents), the height of fall read from them, and the case's sealed analysis."});

    // Days outstanding is filled only while a tender has no response; once a carrier has answered,
    // the cell is missing and the response column tells the outcome.
    t.push_back(
        {"coverage_and_tender_status",
         "Coverage and tender status",
         "Carriers, limits and deductibles, and where each tender stands.",
         "Coverage",
         {case_col(),
          col("carrier", "Carrier", true, "Extracted from the coverage documents.", true),
          col("policy", "Policy", false, "Extracted from the coverage documents.", true),
          col("per_occurrence", "Per occurrence", false, "Extracted from the policy.", true),
          col("aggregate", "Aggregate", false, "Extracted from the policy.", true),
          col("deductible", "Deductible", false, "Extracted from the policy.", true),
          col("tendered_to", "Tendered to", false, "Extracted from the tender letter.", true),
          col("tender_date", "Tender date", false, "Extracted from the tender letter.", true),
          col("response", "Response", false,
              "Reserved, disclaimed or none, from the carrier's letters.", true),
          col("days_outstanding", "Days outstanding", false,
              "Computed: days since the tender without a response."),
          col("ground", "Ground", false, "The disclaimer's stated ground.", true)},
         true,
         "The coverage facts read from the policies, tender letters and carriers' answers of the "
         "cases you can see; cases with no coverage papers read are left out."});

    // The 30 days are fixed in build_action_items_due and do not follow the filters' window, so
    // the number in the id, title and texts must change together with the one in the builder.
    t.push_back(
        {"action_items_due_30_days",
         "Action items due — next 30 days",
         "Open action items with a deadline in the next 30 days; overdue first.",
         "Action items",
         {col("deadline", "Deadline", true, "The action item's deadline."), case_col(),
          col("action", "Action", true, "The action item, from the case's briefing."),
          col("priority", "Priority", false, "The action item's priority."),
          col("status", "Status", true, "Open, overdue or completed."),
          col("lead_attorney", "Lead attorney", true,
              "The person assigned as lead on the case team.")},
         true,
         "The action items of the cases you can see that are not completed and are due within "
         "30 days or overdue."});

    // The 60% in the rule is plain text. The limit that selects the documents is kUnsureTypeBelow,
    // and the reason labels in the documents builder repeat the figure as well, so all of them
    // have to change together.
    t.push_back(
        {std::string(kDocumentsAwaitingReview),
         "Documents awaiting review",
         "Documents that need a person: flagged by processing, failed, or typed with low "
         "confidence and not yet confirmed.",
         "Documents",
         {case_col(),
          col("document", "Document", true, "The document's file name as it was received."),
          col("type", "Type", true,
              "The document type: a person's confirmation wins, else the type processing "
              "guessed."),
          col("confidence", "Confidence", false,
              "How sure processing was of the type (a confirmed type is certain)."),
          col("state", "State", true, "The document's processing state."),
          col("reason", "Reason", true,
              "Computed: failed processing, flagged for type review (and why), or a type "
              "below 60% confidence that no person confirmed."),
          col("ingested", "Ingested", true, "The date the document was received.")},
         true,
         "The processing records of the documents in the cases you can see: the review queue, "
         "processing failures still open, and classification confidence. Dismissed, junk and "
         "superseded documents are left out."});

    // The only template whose bool after the columns is false. Its last text gives the reason
    // instead of a data source: the budgets, invoices and payments are not held by the service.
    t.push_back({std::string(kDefenseSpend),
                 "Defense spend against budget",
                 "Fees and expenses billed per case against the approved budget.",
                 "Billing",
                 {case_col(), col("budget", "Budget", true, "The approved defense budget."),
                  col("billed", "Billed to date", true, "Fees and expenses billed."),
                  col("remaining", "Remaining", true, "Computed: budget less billed."),
                  col("share", "Spent", false, "Computed: billed as a share of budget.")},
                 false,
                 "Needs the firm's billing export (budgets, invoices and payments), which this "
                 "service does not hold, so the report cannot be run."});
    return t;
}

}  // namespace

// The list is a function-local static, so it is built on the first call and that construction is
// thread-safe by the language rules. Returning a reference to this one constant vector is what
// lets find_template hand out pointers into it.
const std::vector<ReportTemplate>& catalogue() {
    static const std::vector<ReportTemplate> templates = build();
    return templates;
}

// A linear scan is enough for a list this short. The pointer refers to an element of the static
// list, which is never changed after it is built, so it may be kept for the rest of the run and
// must not be deleted. Callers have to test for null before using it.
const ReportTemplate* find_template(std::string_view id) {
    for (const auto& t : catalogue()) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

}  // namespace merid::server::reports
