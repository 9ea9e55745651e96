// Whether a benchmark's renderer keeps a copy of each frame to be read back: the game keeps none,
// so a frame benchmark keeps none either unless it is to write a picture.
#pragma once

namespace kal::bench {

// A template, so that the benchmarks still build against a revision of the engine from before
// that option, which `tools/budgets --before` measures them on.
template <class O>
void KeepFrames(O& options, bool keep) {
    if constexpr (requires { options.keepFrame; }) options.keepFrame = keep;
}

}  // namespace kal::bench
