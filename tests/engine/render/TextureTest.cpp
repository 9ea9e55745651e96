/*
 * Checks that a texture's pixel data fits its size and that materials naming the same picture file
 * share one texture. The first test builds textures straight from raw bytes, while the second
 * writes files to a temporary directory and loads them through material descriptions. Both silence
 * the log while they provoke errors on purpose.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Picture.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "support/Harness.h"

namespace kal {
namespace {

// A pixel buffer that does not match its size would be read past its end when uploaded: the
// texture keeps a visible stand-in instead.
TEST(Texture, MismatchedPixelsBecomeAOnePixelStandIn) {
    log::SetQuiet(true);
    const int errorsBefore = log::ErrorCount();
    // At four bytes a pixel, 2 x 2 needs 16, so 15 and 17 miss by one either way. For 0 x 4 the
    // zero bytes do match, yet an empty size is refused too. 100000 x 100000 overflows a 32-bit
    // product.
    struct Case {
        int w, h;
        size_t bytes;
    } cases[] = {{2, 2, 15}, {2, 2, 17}, {0, 4, 0}, {-1, 1, 4}, {100000, 100000, 16}};
    for (const Case& c : cases) {
        Texture t(c.w, c.h, std::vector<uint8_t>(c.bytes, 7), "broken");
        EXPECT_EQ(t.Width(), 1);
        EXPECT_EQ(t.Height(), 1);
        EXPECT_EQ(t.Pixels().size(), 4u);
    }
    // The count is global, so only the difference matters: one error per case, counted even while
    // quiet.
    EXPECT_EQ(log::ErrorCount() - errorsBefore, 5);
    Texture ok(2, 1, std::vector<uint8_t>(8, 1), "ok");
    EXPECT_EQ(ok.Width(), 2);
    EXPECT_EQ(ok.GlName(), 0u) << "no GL here: the texture stays data";
    log::SetQuiet(false);
}

TEST(Texture, PicturesOfMaterialsLoadOnceAndAreNamedAfterTheirFile) {
    log::SetQuiet(true);
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "pictures");
    Picture p{2, 1, {10, 20, 30, 255, 40, 50, 60, 255}};
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(p, png, error)) << error;
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir.Path() / "pictures" / "Outdoor.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(dir.Path() / "pictures" / "Broken.png") << "not a picture";

    MaterialDesc a;
    a.name = "Outdoor0";
    a.picture = "pictures/Outdoor.png";
    MaterialDesc b = a;
    b.name = "Outdoor1";
    MaterialPtr ma = SharedMaterialFor(a, dir.Str());
    MaterialPtr mb = SharedMaterialFor(b, dir.Str());
    ASSERT_TRUE(ma->mainTexture);
    EXPECT_EQ(ma->mainTexture, mb->mainTexture) << "one picture object for both";
    EXPECT_EQ(ma->mainTexture->name, "Outdoor");
    EXPECT_EQ(ma->mainTexture->Width(), 2);
    // Byte 4 is the second pixel's red.
    EXPECT_EQ(ma->mainTexture->Pixels()[4], 40);

    MaterialDesc broken;
    broken.name = "Broken";
    broken.picture = "pictures/Broken.png";
    MaterialPtr mc = SharedMaterialFor(broken, dir.Str());
    EXPECT_FALSE(mc->mainTexture) << "an unreadable picture draws the plain colour";
    EXPECT_EQ(Texture::Load((dir.Path() / "missing.png").string()), nullptr);
    log::SetQuiet(false);
}

}  // namespace
}  // namespace kal
