#pragma once
// The demo seed's firms and users, as the service tests sign in with them.

#include <string>

namespace merid::test {

inline constexpr const char* kFirstFirm = "Whitcombe Adler & Reyes LLP";
inline const std::string kAdmin = "admin@merid.example";
inline const std::string kEleanor = "eleanor.whitcombe@whitcombe.example";  // attorney, first firm
inline const std::string kMarcus = "marcus.reyes@whitcombe.example";        // attorney, first firm
inline const std::string kViewer = "tom.galloway@whitcombe.example";        // viewer, first firm
inline const std::string kCfo = "priya.nandakumar@whitcombe.example";       // cfo, first firm
inline const std::string kSofia = "sofia.castellano@castellanobrandt.example";  // second firm

}  // namespace merid::test
