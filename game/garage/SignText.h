// Lettering on a sign in the world ("Garagem", "Loja de Motos", a stand's price tag): the text is
// drawn with the game's font into a picture of its own, which becomes the main picture of the
// object's renderer (made that renderer's own material). Lines are separated by "\n" and centred;
// the letters take the largest size at which every line fits inside a margin. Runs when the object
// wakes and again on Redraw, so code may change the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class SignText : public Component {
    KAL_COMPONENT(SignText)
public:
    std::string text;
    int pixelWidth = 512;
    int pixelHeight = 128;
    Color textColor{1, 1, 1, 1};
    Color backColor{0.1f, 0.1f, 0.1f, 1};
    bool bold = true;
    // Blank border on every side, as a fraction of the height.
    float margin = 0.12f;

    void Awake() override;
    void Redraw();

    // The picture of `lines` as RGBA rows from the top; background only when no font is found.
    static std::vector<uint8_t> Draw(const std::vector<std::string>& lines, int width, int height, const Color& ink,
                                     const Color& paper, bool bold, float margin);

    static void Describe(TypeBuilder<SignText>& t);
};

}  // namespace kal
