// Each fuzz target defines LLVMFuzzerTestOneInput: it feeds untrusted bytes to one reader, which
// must either accept them or refuse them with its own error. A crash, a hang, a sanitizer report
// or an abort() from a broken invariant is a finding.
//
// Built two ways (fuzz/CMakeLists.txt): with libFuzzer by the `fuzz` preset, and in every other
// build with ReplayCorpus.cpp, which feeds each file of the target's corpus once (a ctest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kal::fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace kal::fuzz
