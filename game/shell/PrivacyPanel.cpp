/*
 * Runs in one of two modes, told apart by the review flag. In the first, the short notice leads to
 * Agree, Menu or, through Privacy, the full text. Review sets the flag, rearranges the buttons and
 * then goes through the same Privacy call. Update, Menu and Agree each test the flag to decide on
 * keys, destination and consent.
 */
#include "game/shell/PrivacyPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/shell/Panels.h"

namespace kal {

void PrivacyPanel::Describe(TypeBuilder<PrivacyPanel>& t) {
    t.Field("menuPanel", &PrivacyPanel::menuPanel)
        .Field("loadPanel", &PrivacyPanel::loadPanel)
        .Field("settingsPanel", &PrivacyPanel::settingsPanel)
        .Field("review", &PrivacyPanel::review)
        .Method("Privacy", &PrivacyPanel::Privacy)
        .Method("Review", &PrivacyPanel::Review)
        .Method("Menu", &PrivacyPanel::Menu)
        .Method("Agree", &PrivacyPanel::Agree);
}

void PrivacyPanel::Awake() {
    const Color c1 = Constants::C1(), c2 = Constants::C2();
    for (const char* path : {"Panel", "Panel/Full/Scrollbar/Sliding Area/Handle"}) panels::Colour(*transform, path, c1);
    for (const char* path : {"Panel/Shotcut", "Panel/Full", "Panel/Back", "Panel/Agree"})
        panels::Colour(*transform, path, c2);
}

void PrivacyPanel::Update() {
    // Reading again from the settings: the keyboard's and the pad's usual way back (read from the
    // devices, so that the first key press already works whatever source the menu had).
    if (review && (Input::GetKeyDown("escape") || Input::GetKeyDown("joystick button 0"))) {
        Menu();
        // Menu has already asked for this object to be destroyed, so the wheel is not handled any
        // more.
        return;
    }
    const float wheel = Input::MouseScrollDelta().y;
    if (wheel == 0) return;
    Transform* full = transform->Find("Panel/Full");
    // The wheel counts only while the full text is showing, not over the short notice.
    if (!full || !full->gameObject->ActiveInHierarchy()) return;
    auto* view = full->gameObject->GetComponent<ScrollView>();
    RectTransform* content = view ? view->content.Get() : nullptr;
    RectTransform* viewport = view ? view->ViewportRect() : nullptr;
    if (!content || !viewport) return;
    // The height that does not fit in the view. The scroll position is a fraction of it: with
    // content 1000 high and a viewport of 600 the range is 400, so one notch of 1 moves 40 / 400 =
    // 0.1. Content that fits gives zero or less and must not reach the division.
    const float range = content->CanvasRect().height - viewport->CanvasRect().height;
    if (range <= 0) return;
    // Wheel up (positive) goes towards the top, position 1.
    view->SetVerticalNormalizedPosition(
        std::clamp(view->VerticalNormalizedPosition() + wheel * kWheelStep / range, 0.0f, 1.0f));
}

void PrivacyPanel::LateUpdate() { panels::FreeCursor(); }

void PrivacyPanel::Privacy() {
    panels::SetActive(*transform, "Panel/Shotcut", false);
    panels::SetActive(*transform, "Panel/Full", true);
    // The rows are measured after the view is switched on, and anew on each call.
    FitParagraphs();
}

// Each paragraph of the full text is a row of the scrolling view; rows keep their own height,
// so each is made as tall as its text wraps at the view's width.
void PrivacyPanel::FitParagraphs() {
    Transform* content = transform->Find("Panel/Full/Viewport/Content");
    if (!content) return;
    for (Transform* row : content->Children()) {
        auto* text = row->gameObject->GetComponent<Text>();
        auto* rect = row->gameObject->GetComponent<RectTransform>();
        if (!text || !rect) continue;
        // An empty paragraph still counts as one line, so its row does not collapse. Three lines
        // at font size 20 and spacing 1.2 give 3 * 20 * 1.2 + 4 = 76.
        const size_t lines = std::max<size_t>(1, text->Lines().size());
        rect->sizeDelta.y = static_cast<float>(lines) * static_cast<float>(text->fontSize) * text->lineSpacing + 4;
    }
}

// Call this rather than only setting the flag: the flag alone changes neither the buttons nor the
// text shown.
void PrivacyPanel::Review() {
    review = true;
    panels::SetActive(*transform, "Panel/Agree", false);
    // With Agree hidden, Back moves to horizontal offset 0 from its anchor; its height on the
    // panel stays the same.
    if (Transform* back = transform->Find("Panel/Back"))
        if (auto* rect = back->gameObject->GetComponent<RectTransform>()) rect->anchoredPosition.x = 0;
    Privacy();
}

void PrivacyPanel::Menu() {
    if (review)
        panels::CreateUnlessExists("GooglePlayGamesPanel", panels::Resolve(settingsPanel, "GooglePlayGamesPanel"),
                                   transform->Root());
    else panels::CreateUnlessExists("MenuPanel", panels::Resolve(menuPanel, "MenuPanel"), transform->Root());
    Destroy(gameObject);
}

void PrivacyPanel::Agree() {
    if (review) return;
    // Set before Save so that the written record already holds the consent. It is set in memory
    // even when there is no Database object to save it.
    Database::data.setup = true;
    if (GameObject* db = GameObject::Find("Database"))
        if (auto* database = db->GetComponent<Database>()) database->Save();
    panels::CreateUnlessExists("LoadPanel", panels::Resolve(loadPanel, "LoadPanel"), transform->Root());
    Destroy(gameObject);
}

}  // namespace kal
