// A rectangle filled with a colour, or with a picture multiplied by the colour.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace kal {

class Texture;

class Image : public Graphic {
    KAL_COMPONENT(Image)
    // The picture; null draws plain colour.
    std::shared_ptr<Texture> sprite;
    // A PNG or JPEG below the asset directory (for example "pictures/Logo.png") loaded into
    // `sprite` when the image wakes; a path that leaves the asset directory is refused.
    std::string picture;

    static void Describe(TypeBuilder<Image>& t);
    void Awake() override;
    // Shows the picture at `path` below the asset directory, by the rules of `picture`; an empty
    // path clears it. False (the image then shows plain colour) when the picture cannot be used.
    bool SetPicture(const std::string& path);
};

}  // namespace kal
