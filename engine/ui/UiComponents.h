// Registers the UI component types (RectTransform, Canvas, Image, Text, Button, Slider,
// Scrollbar, ScrollView) with the reflection registry. The app calls it once.
#pragma once

namespace kal {
void RegisterUiComponents();
}
