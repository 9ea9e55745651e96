// Gives the Image on its object a picture: a generated round shape, or a PNG from
// assets/pictures/input/. The picture is white with the shape in its alpha, so the Image's
// colour tints it (the touch source recolours highlights and stick tints at run time).
//   shape "circle"       a filled disc
//   shape "ring"         a ring whose width is `thickness` x the radius
//   shape "rounded"      a rectangle with corners of radius `corner` (a fraction of the short side)
//   picture "name.png"   a file below assets/pictures/input/ (a bare file name, nothing else)
// Generated shapes are made once per look and shared.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace kal {

class TouchShape : public Component {
    KAL_COMPONENT(TouchShape)
public:
    std::string shape = "circle";
    float thickness = 0.18f;
    float corner = 0.2f;
    std::string picture;

    void Awake() override;

    static void Describe(TypeBuilder<TouchShape>& t);
};

}  // namespace kal
