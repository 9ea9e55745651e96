// A rectangle filled with a colour, or with a picture multiplied by the colour.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace kal {

class Texture;

class Image : public Graphic {
    KAL_COMPONENT(Image)
    // The picture; null draws plain colour. Set by code (pictures come from the render module).
    std::shared_ptr<Texture> sprite;

    static void Describe(TypeBuilder<Image>& t);
};

}  // namespace kal
