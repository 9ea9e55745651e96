/*
 * Makes the UI component types known to the component registry, one registration call per type, so
 * that a single run of this function is enough for worlds to use them.
 */
#include "engine/ui/UiComponents.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace kal {

void RegisterUiComponents() {
    RegisterComponent<RectTransform>();
    RegisterComponent<Canvas>();
    RegisterComponent<Image>();
    RegisterComponent<Text>();
    RegisterComponent<Slider>();
    RegisterComponent<Scrollbar>();
    RegisterComponent<Button>();
    RegisterComponent<ScrollView>();
}

}  // namespace kal
