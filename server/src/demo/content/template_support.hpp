#pragma once

#include <string>

#include "pdf/document_blocks.hpp"
#include "portfolio.hpp"

namespace merid::server::demo::content {

using pdf::Block;
using pdf::BlockList;
using pdf::BlockStyle;
using pdf::DocumentFrame;

// "April 11, 2023"; an empty date reads "a date not stated".
std::string long_date(const std::string& iso);

// "Mr. Kowalski" / "Ms. Ramirez" for one of our generated full names.
std::string honorific(const std::string& full_name);
std::string surname(const std::string& full_name);
std::string pronoun(const std::string& full_name);  // "he" / "she"

// A generated person's name that depends only on the key.
std::string stable_person_name(const std::string& key);

// A stable street address for a firm or carrier name.
std::string office_address(const std::string& organisation);

// The defendants the defense firm represents: all of them unless another firm appears for one.
std::string our_clients(const CaseSpec& c);

// "Index No. 152341/2022", or the pre-suit marker.
std::string index_label(const CaseSpec& c);

// Defendants joined for a caption: "A and B" / "A, B and C"; upper case when asked.
std::string defendant_names(const CaseSpec& c, bool caps);

// Court heading and party box of a pleading or discovery paper.
// A decision prints its own court heading (with the part and the justice) before the party box.
void court_caption(BlockList& out, const CaseSpec& c, const std::string& paper_title,
                   bool with_court_heading = true);

// The Labor Law sections a construction-injury plaintiff pleads for this incident.
std::string labor_law_claims(const CaseSpec& c);

// "ladder" incidents count as elevation-related; used for § 240(1) wording.
bool elevation_related(const CaseSpec& c);

}  // namespace merid::server::demo::content
