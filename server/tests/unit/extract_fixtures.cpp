#include "unit/extract_fixtures.hpp"

namespace merid::test {

std::string collapsed(const std::string& s) {
    std::string out;
    for (char c : s) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (space) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace merid::test

// Rendering text in the standard PDF fonts makes poppler load fontconfig's configuration, which
// it keeps for the life of the process (fontconfig is never finalised): not a leak of this code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
