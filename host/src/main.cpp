/*
 * Hands control to run, with embedded_assets passed as a function, and returns its result as the
 * exit status.
 */
#include "app/run.hpp"

int main(int argc, char** argv) {
    return merid::host::run(argc, argv, &merid::host::embedded_assets);
}
