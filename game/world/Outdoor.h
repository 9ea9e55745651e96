// The rotating billboards: units of three-sided prisms below this component's object that turn
// by a third of a revolution every 10 seconds and show the pictures of a catalogue in turn.
//
// Layout: every direct child of the object is a unit, every child of a unit a prism whose renderer
// has one face material per side; the copy for face k is named "Outdoor<k> (Instance)". The
// template's faces show the picture "Outdoor" (`defaultImage`), which is never released.
//
// The catalogue (Settings::catalogueUrl, its last path part "OutdoorDatabase") is fetched when
// the component starts and cached in `pathCache`; pictures are fetched one per turn, just before
// they show, and kept there as PNG files named after their addresses. A cached catalogue is used
// at once while a fresh one downloads, so a slow server never holds the billboards still; with
// none cached and none downloadable the component removes itself and nothing turns. A catalogue
// with no entries behaves as none. A picture whose address gives an unsafe file name, or that
// fails to download, decode or store, shows `defaultImage` and is not cached.
//
// Decoding and storing pictures runs off the frame thread (OutdoorCache.h); all scene changes
// happen on it. At night the faces shine by themselves and the lamps of each unit are lit.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "game/world/OutdoorDatabase.h"

namespace kal {

class Material;

class Outdoor : public Component {
    KAL_COMPONENT(Outdoor)
public:
    static constexpr float kTurnEvery = 10;     // seconds between turns
    static constexpr float kTurnSpeed = 0.25f;  // of a turn per second: a turn lasts 4 s

    bool rotate = false;
    float rotateTime = 0;
    int currentRotate = 0;
    std::string pathCache;
    int currentImage = 0;
    // The template's picture named "Outdoor", taken from the faces when the component starts.
    TexturePtr defaultImage;
    static inline OutdoorDatabase outdoorDatabase;

    // Each prism shows its own vertical slice of the picture, the prisms of a unit side by side
    // in child order from left to right seen from the front, so that a unit shows one picture
    // across all its prisms, as the louvres of a real tri-face billboard do. Their end caps are
    // left out: a unit's frame hides them.
    bool slicePicture = true;

    void Start() override;
    void Update() override;

    Task LoadDatabase();
    Task LoadImage(std::string image);
    void Rotate();
    // The night look when Atmosphere::night holds (faces lit from within, the units' lamps
    // "Lampada..." on); by day the template's look stands. Applied when the component starts.
    void ApplyLighting();

    // Puts `picture` on face k of every prism.
    void SetFace(int k, const TexturePtr& picture);
    // The yaw in degrees of face `currentRotate` at rest, blended `t` (0..1) towards the next one.
    static float YawAt(int currentRotate, float t);

    // Tests: whether the catalogue task has scheduled the turns.
    bool Turning() const { return turning_; }

    static void Describe(TypeBuilder<Outdoor>& t);

private:
    void PreparePrisms();
    void Begin();
    void StopTurning();
    void NextPicture();
    std::string CacheFileFor(const std::string& fileName) const { return pathCache + "/" + fileName; }
    bool turning_ = false;
    std::string catalogueAddress_;
};

}  // namespace kal
