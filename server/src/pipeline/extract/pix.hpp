/*
 * Lets unique_ptr own Leptonica images and image arrays; the destroy functions take a pointer's
 * address, so each deleter passes its own copy.
 */
#pragma once
// Leptonica images owned by RAII.

#include <leptonica/allheaders.h>

#include <memory>

namespace merid::server::pipeline::extract {

struct PixFree {
    void operator()(Pix* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<Pix, PixFree>;

struct PixaFree {
    void operator()(Pixa* p) const { pixaDestroy(&p); }
};
using PixaPtr = std::unique_ptr<Pixa, PixaFree>;

}  // namespace merid::server::pipeline::extract
