#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf/rendered_pdf.hpp"

namespace merid::server::demo::content {

using pdf::RenderedPdf;

// One document held for a demo case.
struct DocumentSpec {
    std::string document_type;  // a document taxonomy type key, e.g. "bill_of_particulars"
    std::string filename;       // e.g. "2023-04-11 Bill of Particulars - Ramirez.pdf"
    std::string document_date;  // YYYY-MM-DD, or empty when the file carries no date
    std::string source;         // NYSCEF | L_Drive | Manual_Upload | Google_Drive
};

struct TreatingProvider {
    std::string name;       // "Dr. Priya Raman"
    std::string specialty;  // "Orthopedic Surgery"
    std::string facility;
};

// What happened on the job site; the documents of a case all tell this one story.
struct IncidentFacts {
    std::string loss_date;     // YYYY-MM-DD; set even when the case record lacks accident_date
    std::string time_of_day;   // "10:40 a.m."
    std::string site_address;  // "455 Atlantic Avenue, Brooklyn, New York 11217"
    std::string project;       // "gut renovation of a four-story walk-up"
    std::string property_owner;
    std::string general_contractor;
    // ladder | scaffold | falling_object | floor_opening | trench | hoist | debris | roof
    std::string hazard;
    std::string equipment;  // "10-foot A-frame fiberglass ladder"
    // How the claimant stood to the equipment: "using a 10-foot A-frame fiberglass ladder".
    std::string equipment_phrase;
    // The claimant stood on a ladder, scaffold or hoist that the work furnished.
    bool worked_from_device = false;
    std::string task;       // "installing metal ceiling track on the third floor"
    std::string mechanism;  // one clause on how the claimant was hurt, third person
    // The same clause as the claimant tells it: "... and I fell approximately 8 feet".
    std::string mechanism_first_person;
    int height_feet = 0;  // fall or drop height; 0 when nothing fell
    bool harness_provided = false;
    bool anchor_point_available = false;
    std::string directed_by;          // the claimant's foreman
    std::string site_superintendent;  // the general contractor's superintendent
    std::string witness;              // a co-worker who saw it
    std::string weather;
    std::vector<std::string> industrial_code_sections;  // 12 NYCRR sections pleaded under § 241(6)
};

struct Claimant {
    std::string first_name;
    std::string last_name;
    bool female = false;
    int age_at_loss = 0;
    std::string trade;        // "carpenter"
    std::string union_local;  // may be empty
    std::string home_address;
    std::string full_name() const { return first_name + " " + last_name; }
    const char* he() const { return female ? "she" : "he"; }
    const char* his() const { return female ? "her" : "his"; }
    const char* him() const { return female ? "her" : "him"; }
};

struct Injuries {
    std::vector<std::string> diagnoses;  // "L4-L5 disc herniation with radiculopathy"
    std::string surgery;                 // empty when none was performed
    std::string surgery_date;            // YYYY-MM-DD when surgery is set
    std::string emergency_facility;
    std::string transport;  // "FDNY EMS"
    std::vector<TreatingProvider> providers;
    int weeks_out_of_work = 0;
    bool returned_to_work = false;
};

struct CoverageFacts {
    std::string carrier;  // the operating entity's CGL carrier
    std::string policy_number;
    std::string policy_start, policy_end;  // YYYY-MM-DD
    long long per_occurrence = 0;          // dollars
    long long aggregate = 0;
    long long deductible = 0;
    std::string broker;
    std::string claim_number;
    std::string sub_carrier;  // the employer's carrier tendered to
    std::string sub_policy_number;
    std::string tender_date;      // YYYY-MM-DD
    std::string response_date;    // YYYY-MM-DD
    bool disclaimed = false;      // the tender was refused rather than accepted under reservation
    std::string response_ground;  // why the tender was refused or reserved
};

struct ContractFacts {
    std::string subcontract_number;
    std::string subcontract_date;  // YYYY-MM-DD
    long long contract_sum = 0;    // dollars
    std::string scope;             // "drywall, metal framing and acoustical ceilings"
    long long required_limit = 0;  // per-occurrence limit the subcontractor must carry
};

// One demo case with everything its documents need.
struct CaseSpec {
    std::string case_caption;  // "Ramirez v. Skyline Builders Group LLC, et al."
    std::string claimant_name;
    std::string nyscef_index_number;  // "152341/2022"; empty before suit
    // "Supreme Court of the State of New York, County of Kings"; empty before suit.
    std::string court;
    std::string county;            // "Kings"
    std::string operating_entity;  // the insured defendant the firm defends
    std::string plaintiff_employer;
    std::string employer;        // sometimes empty, sometimes the only employer field set
    std::string assigned_judge;  // "Hon. Miriam T. Halvorsen"
    std::string ias_part;        // "IAS Part 27"
    // active | pre_suit | in_suit | trial_ready | settled | dismissed | disposed | verdict
    std::string case_status;
    // pre_suit | pleadings | discovery | depositions | dispositive_motions | trial | resolved
    std::string case_stage;
    std::string accident_date;    // YYYY-MM-DD; empty for an undated case
    std::string filing_date;      // YYYY-MM-DD; empty before suit
    std::string next_appearance;  // YYYY-MM-DD, may be empty
    std::string trial_date;       // YYYY-MM-DD, may be empty
    bool is_priority = false;
    int firm_index = 0;  // which of demo_firm_names() holds the case
    std::string defense_firm;
    std::string handling_attorney;  // one of demo_firm_attorneys(firm_index)
    std::vector<std::pair<std::string, std::string>> counsel;  // (role, counsel firm)
    std::vector<std::string> defendants;  // as captioned, operating entity included
    std::string third_party_defendant;    // empty when nobody was impleaded
    std::string plaintiff_firm;
    std::string plaintiff_attorney;

    Claimant claimant;
    IncidentFacts incident;
    Injuries injuries;
    CoverageFacts coverage;
    ContractFacts contract;

    std::vector<DocumentSpec> documents;  // 4 to 8 per case
};

// The two demo defense firms, in firm_index order.
std::vector<std::string> demo_firm_names();

// The trial attorneys of a demo firm; every case's handling_attorney is one of them, so the
// papers are signed by people who can sign in as the firm's attorneys.
std::vector<std::string> demo_firm_attorneys(int firm_index);

// The day a portfolio is written as of unless the caller names another: nothing in it is dated
// later, and upcoming appearances and trials fall after it.
inline constexpr const char* kDefaultPortfolioAsOf = "2026-12-01";

// A synthetic portfolio; the same seed, count and as-of day always give the same cases.
// `as_of` is YYYY-MM-DD, 2026-01-01 or later (losses run to late 2025); anything else throws
// std::invalid_argument.
std::vector<CaseSpec> generate_portfolio(std::uint64_t seed, int count = 60,
                                         const std::string& as_of = kDefaultPortfolioAsOf);

// Renders one of the case's documents as a multi-page PDF. Throws std::invalid_argument for a
// document type no template covers and std::runtime_error (PdfError) when libharu fails.
RenderedPdf render_document(const CaseSpec& c, const DocumentSpec& d);

// Document types render_document covers.
const std::vector<std::string>& renderable_document_types();

}  // namespace merid::server::demo::content
