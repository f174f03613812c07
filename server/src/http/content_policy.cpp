/*
 * Builds a policy that lets a page run its own inline scripts by listing their hashes. Tags are
 * searched in a lowercased copy, while the hashed text is cut from the original at the same
 * offsets. The html passed in must therefore be what is sent: a changed character inside a script
 * changes its digest and the browser blocks it.
 */
#include "http/content_policy.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace merid::server::http {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // Maps one byte to one byte, so offsets found in the result also hold in the input.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string sha256_base64(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // The length macro counts the closing NUL, so the buffer can be returned as a C string: 32
    // digest bytes give 44 characters plus the NUL.
    char out[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(out, sizeof out, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return out;
}

}  // namespace

std::vector<std::string> inline_script_digests(std::string_view html) {
    const std::string folded = lower(html);
    std::vector<std::string> digests;
    for (size_t at = folded.find("<script"); at != std::string::npos;
         at = folded.find("<script", at + 1)) {
        const size_t tag_end = folded.find('>', at);
        if (tag_end == std::string::npos) break;
        const size_t close = folded.find("</script", tag_end);
        if (close == std::string::npos) break;
        const std::string_view tag(folded.data() + at, tag_end - at);
        // Whitespace is required before src, so an attribute such as data-src does not make a
        // script external.
        const bool external = tag.find(" src=") != std::string_view::npos ||
                              tag.find("\tsrc=") != std::string_view::npos ||
                              tag.find("\nsrc=") != std::string_view::npos;
        if (!external)
            digests.push_back(sha256_base64(html.substr(tag_end + 1, close - tag_end - 1)));
        // Resuming at the closing tag keeps a "<script" inside the script's own text from counting
        // as another element.
        at = close;
    }
    return digests;
}

std::string entry_document_policy(std::string_view html) {
    std::string scripts = "script-src 'self' 'wasm-unsafe-eval'";
    for (const auto& d : inline_script_digests(html)) scripts += " 'sha256-" + d + "'";
    return "default-src 'self'; " + scripts +
           "; style-src 'self' 'unsafe-inline' https:; font-src 'self' data: https:; "
           "img-src 'self' data: blob: https:; connect-src 'self' https:; "
           "worker-src 'self' blob:; frame-src 'self' blob: https:; object-src 'none'; "
           "base-uri 'self'; form-action 'self'; frame-ancestors 'none'";
}

}  // namespace merid::server::http
