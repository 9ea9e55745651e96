// The television's screen: shows its frames one after another in a loop, on the screen's own
// material, so the set reads as switched on from across the street.
//
// `frames` are pictures below the asset directory ("pictures/world/TvFrame0.png"), loaded once
// when the screen starts; each shows for `frameSeconds` of game time. Missing frames are left out.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace kal {

class TvScreen : public Component {
    KAL_COMPONENT(TvScreen)
public:
    std::vector<std::string> frames;
    float frameSeconds = 0.4f;

    void Start() override;
    void Update() override;
    // The frame showing now, from 0.
    int Frame() const { return frame_; }

    static void Describe(TypeBuilder<TvScreen>& t);

private:
    std::vector<TexturePtr> pictures_;
    float shown_ = 0;
    int frame_ = 0;
};

}  // namespace kal
