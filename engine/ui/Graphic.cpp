/*
 * Gives drawable widgets a rectangle and resolves an image's picture path into a texture.
 * Image::Awake runs the Graphic step first, so the rectangle exists even when there is no picture
 * to load. Both Awake and SetPicture go through ui::LoadPicture; a failed load leaves `sprite`
 * null and logs a message.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

namespace kal {

void Graphic::Awake() {
    // Data that forgets the rectangle gets one stretched over the parent.
    if (!GetComponent<RectTransform>()) {
        auto* rt = AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
    }
}

RectTransform* Graphic::Rect() const { return GetComponent<RectTransform>(); }

Color Graphic::DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

void Image::Describe(TypeBuilder<Image>& t) {
    DescribeGraphic(t);
    t.Field("picture", &Image::picture);
}

void Image::Awake() {
    Graphic::Awake();
    // A sprite assigned before waking is kept, and the path is not loaded over it.
    if (picture.empty() || sprite) return;
    sprite = ui::LoadPicture(gameObject->world, picture);
    if (!sprite) log::Error("ui: image " + Name() + ": cannot use the picture \"" + picture + "\"");
}

bool Image::SetPicture(const std::string& path) {
    picture = path;
    // Assigning the result even when loading fails drops the previous picture. An image not yet
    // attached to an object has no world of its own, so the current one is used.
    sprite = path.empty() ? nullptr : ui::LoadPicture(gameObject ? gameObject->world : World::Current(), path);
    if (!sprite && !path.empty()) log::Warn("ui: image " + Name() + ": cannot use the picture \"" + path + "\"");
    return sprite || path.empty();
}

}  // namespace kal
