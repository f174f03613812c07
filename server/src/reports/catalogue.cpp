#include "reports/catalogue.hpp"

namespace merid::server::reports {

namespace {

constexpr const char* kIntelligencePending =
    "Needs case intelligence (the facts extracted from the case's documents, the Labor Law "
    "analysis, briefings and action items), which this service does not produce yet, so the "
    "report cannot be run.";

Column col(std::string key, std::string label, bool required, std::string rule,
           bool confirm = false, std::string type = "text") {
    return {std::move(key), std::move(label), std::move(type), required, std::move(rule), confirm};
}

Column case_col() {
    return col("case", "Case", true,
               "The case caption from the case record; a person's correction wins.", false, "link");
}

std::vector<ReportTemplate> build() {
    std::vector<ReportTemplate> t;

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

    t.push_back(
        {std::string(kAppearances),
         "Appearances and trials — next 90 days",
         "Court appearances and trial dates coming up, with whether the case has a current "
         "briefing.",
         "Portfolio",
         {case_col(),
          col("index_number", "Index No.", true, "The NYSCEF index number on the case record.",
              true),
          col("event", "Event", true, "Next appearance or trial, from the case record."),
          col("date", "Date", true, "The appearance or trial date on the case record.", true),
          col("days_away", "Days away", true, "Computed: calendar days from today to the date."),
          col("judge", "Judge / Part", false,
              "The assigned judge and IAS part on the case record."),
          col("briefing", "Briefing", true,
              "Whether the case's latest briefing is current, from case intelligence.")},
         false,
         "Appearance and trial dates come from the case records, but the Briefing column needs "
         "case briefings, which this service does not produce yet, so the report cannot be run.",
         true});

    t.push_back(
        {"labor_law_exposure",
         "Labor Law exposure",
         "Each case's §240(1), §241(6) and §200 analysis with the strength of each claim.",
         "Portfolio",
         {case_col(), col("s240", "§240(1)", true, "The Labor Law analysis of §240(1).", true),
          col("s241", "§241(6)", true, "The Labor Law analysis of §241(6).", true),
          col("s200", "§200", true, "The Labor Law analysis of §200.", true),
          col("analyzed", "Analyzed", false, "When the analysis was last written.")},
         false,
         kIntelligencePending});

    t.push_back({"key_facts",
                 "Key facts by case",
                 "The facts extracted from each case's documents: accident, site, employer, "
                 "injury.",
                 "Portfolio",
                 {case_col(),
                  col("accident", "Accident", true, "Extracted from the case's documents.", true),
                  col("site", "Site", false, "Extracted from the case's documents.", true),
                  col("employer", "Employer", false, "Extracted from the case's documents.", true),
                  col("injury", "Injury", true, "Extracted from the case's documents.", true)},
                 false,
                 kIntelligencePending});

    t.push_back({"briefing_status",
                 "Briefing status",
                 "When each case was last briefed and how many documents arrived since.",
                 "Portfolio",
                 {case_col(),
                  col("briefed", "Last briefed", true, "The time of the case's latest briefing."),
                  col("new_documents", "New documents", true,
                      "Computed: documents received after the latest briefing."),
                  col("summary", "Executive summary", false, "From the latest briefing.", true)},
                 false,
                 kIntelligencePending});

    t.push_back({"open_action_items",
                 "Open action items",
                 "Action items still open across the portfolio, soonest deadline first.",
                 "Action items",
                 {case_col(), col("action", "Action", true, "From the case's briefing.", true),
                  col("deadline", "Deadline", false, "From the case's briefing.", true),
                  col("priority", "Priority", false, "From the case's briefing.")},
                 false,
                 kIntelligencePending});

    t.push_back({"injuries_and_treatment",
                 "Injuries and treatment",
                 "Claimed injuries, surgeries and treating providers per case.",
                 "Portfolio",
                 {case_col(),
                  col("injuries", "Injuries", true, "Extracted from the medical records.", true),
                  col("surgery", "Surgery", false, "Extracted from the medical records.", true),
                  col("providers", "Treating providers", false,
                      "Extracted from the medical records.", true)},
                 false,
                 kIntelligencePending});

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

const std::vector<ReportTemplate>& catalogue() {
    static const std::vector<ReportTemplate> templates = build();
    return templates;
}

const ReportTemplate* find_template(std::string_view id) {
    for (const auto& t : catalogue()) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

}  // namespace merid::server::reports
