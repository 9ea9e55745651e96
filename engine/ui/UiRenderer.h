// Engine-internal: draws the canvases with the UI's own GL program (GL 3.3 core or GL ES 3.00).
// Quads are batched per texture and clip rectangle; glyphs live in one coverage atlas.
#pragma once

#include <map>
#include <memory>
#include <vector>

namespace kal {

class World;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    void Draw(const World& world, int windowWidth, int windowHeight);
    int LastQuadCount() const { return lastQuads_; }

    struct Gpu;

private:
    std::unique_ptr<Gpu> gpu_;
    int lastQuads_ = 0;
};

}  // namespace kal
