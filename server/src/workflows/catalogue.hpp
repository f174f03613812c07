#pragma once
// The drafting workflow templates the service offers, in catalogue order.

#include <boost/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace merid::server::workflows {

// What a template drafts, which decides its layout: court papers carry the caption and double
// spacing, letters the letterhead, addressee and Re: line, outlines neither.
enum class Form { CourtPaper, Letter, Outline };

struct Template {
    std::string id;
    std::string title;
    std::string description;
    std::string category;  // investigation | discovery | motion_practice | coverage | work_product
    Form form = Form::Outline;
    std::string short_name;  // the file name's first word: "Tender - <claimant> - TAR-12.docx"
};

const std::vector<Template>& catalogue();

// The template with this id; null for an unknown id.
const Template* find_template(std::string_view id);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Template& t);

}  // namespace merid::server::workflows
