// Pictures: PNG round trip, JPEG decoding, and refusal of corrupt, truncated or oversized data.
#include "engine/platform/Picture.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

using namespace kal;

namespace {

// Gives neighbouring pixels different values, so swapped rows, columns or channels show up. The
// products wrap at 256: x = 29 gives 261, stored as 5. Alpha starts at 0 in the first pixel.
Picture Gradient(int w, int h) {
    // Widened before multiplying, so the byte count is not worked out in int.
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = static_cast<uint8_t>(x * 9), px[1] = static_cast<uint8_t>(y * 7), px[2] = 200,
            px[3] = static_cast<uint8_t>(x + y);
        }
    return p;
}

// Encodes the gradient at quality 95 with full colour resolution, so decoded values stay near the
// source.
std::vector<uint8_t> Jpeg(int w, int h) {
    const Picture p = Gradient(w, h);
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // A null buffer lets TurboJPEG allocate the output, which is why it is copied and then
    // released with tjFree. The pitch of 0 means rows without padding.
    EXPECT_EQ(tjCompress2(tj, p.rgba.data(), w, 0, h, TJPF_RGBA, &buf, &size, TJSAMP_444, 95, 0), 0);
    std::vector<uint8_t> out(buf, buf + size);
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

}  // namespace

TEST(Picture, PngRoundTripIsExact) {
    const Picture p = Gradient(33, 17);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(p, png, error)) << error;
    Picture back;
    ASSERT_TRUE(DecodePicture(png, back, error)) << error;
    EXPECT_EQ(back.width, 33);
    EXPECT_EQ(back.height, 17);
    // Equality includes pixels whose alpha is 0, so their colours must survive as well.
    EXPECT_EQ(back.rgba, p.rgba);
}

TEST(Picture, DecodesJpegByContent) {
    Picture back;
    std::string error;
    ASSERT_TRUE(DecodePicture(Jpeg(16, 8), back, error)) << error;
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.height, 8);
    EXPECT_NEAR(back.rgba[2], 200, 6);  // blue of the first pixel, lossy
    // The source alpha here was 0, but JPEG stores none, so the decoder has to fill in opaque.
    EXPECT_EQ(back.rgba[3], 255);
}

TEST(Picture, RefusesBadPictures) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(Gradient(64, 64), png, error));
    const auto jpeg = Jpeg(64, 64);
    auto flipped = png;
    // Flipping all bits is certain to change the byte, whatever it was.
    flipped[flipped.size() / 2] ^= 0xFF;
    auto jpegFlipped = jpeg;
    for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i) jpegFlipped[i] = 0xFF;
    PictureLimits small;
    // Half the width of the 64-pixel pictures, so intact data is refused for its size alone.
    small.maxWidth = 32;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        PictureLimits limits;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a'}, {}},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), {}},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), {}},
        {"corrupt png", flipped, {}},
        {"png too wide", png, small},
        {"truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)), {}},
        {"corrupt jpeg", jpegFlipped, {}},
        {"jpeg too wide", jpeg, small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture out;
        std::string why;
        EXPECT_FALSE(DecodePicture(c.bytes, out, why, c.limits));
        EXPECT_FALSE(why.empty());
        // A refusal must leave no pixels behind, even when it comes partway through decoding.
        EXPECT_TRUE(out.rgba.empty());
    }
}

// At four bytes a pixel the claimed size would need 40 GB, so the refusal has to come from the
// header alone.
TEST(Picture, HugeDimensionsAreRefusedBeforeDecoding) {
    // A valid PNG header claiming 100000 x 100000 pixels, with no pixel data behind it.
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(Gradient(1, 1), png, error));
    auto put32 = [&png](size_t at, uint32_t v) {
        // PNG stores its numbers high byte first, hence the falling shift.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // Eight signature bytes, four of chunk length and four of chunk type put the width at 16 and
    // the height at 20.
    put32(16, 100000);
    put32(20, 100000);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12. Without a
    // matching one, the header could be refused as corrupt before its size is looked at.
    put32(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));  // a valid header chunk
    Picture out;
    EXPECT_FALSE(DecodePicture(png, out, error));
    EXPECT_TRUE(out.rgba.empty());
}

namespace {

Picture Solid(int w, int h) { return Picture{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 180)}; }

// A copy of `png` whose header claims w x h (with a valid checksum), the pixel data unchanged.
std::vector<uint8_t> ClaimingPng(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    auto put32 = [&png](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(16, w);
    put32(20, h);
    put32(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

}  // namespace

TEST(Picture, DataTooShortForTheClaimedSizeIsRefusedBeforeThePixelsAreMade) {
    std::string error;
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(Gradient(1, 1), png, error));
    const auto tinyPng = ClaimingPng(png, 4096, 4096);
    ASSERT_LT(tinyPng.size(), 100u);
    auto jpeg = Jpeg(16, 8);
    // Starts after the two-byte start marker. The bound keeps the last byte written, at i + 8,
    // inside the data.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header: height and width
            // After the marker come two bytes of length and one of precision, then height and
            // width, high byte first: 0x1000 is 4096.
            jpeg[i + 5] = 0x10, jpeg[i + 6] = 0x00, jpeg[i + 7] = 0x10, jpeg[i + 8] = 0x00;
            break;
        }
    for (const auto& bytes : {tinyPng, jpeg}) {
        Picture out;
        EXPECT_FALSE(DecodePicture(bytes, out, error));
        EXPECT_NE(error.find("claims 4096 x 4096 pixels but holds only"), std::string::npos) << error;
    }
    // A chunk after the header claiming 1.6 GB, in an 82-byte file (found by fuzzing).
    auto bigChunk = png;
    bigChunk.resize(33);  // the signature and the header chunk
    // The first four bytes are the claimed length, 0x60AE4209 = 1622032905, the next four the
    // chunk type. Three bytes remain, the 3 that the message names.
    const uint8_t tail[] = {0x60, 0xAE, 0x42, 0x09, 's', 'P', 'L', 'T', 'E', 0x60, 0x25};
    bigChunk.insert(bigChunk.end(), std::begin(tail), std::end(tail));
    Picture refused;
    EXPECT_FALSE(DecodePicture(bigChunk, refused, error));
    EXPECT_NE(error.find("corrupt PNG: a chunk claims 1622032905 bytes, more than the 3"), std::string::npos) << error;
    // Real pictures that pack as tightly as their format can still decode.
    std::vector<uint8_t> flat;
    // Over 4 MB of identical bytes pack into very little, so a check on data size that was too
    // strict would refuse this picture.
    ASSERT_TRUE(EncodePng(Solid(1024, 1024), flat, error));
    const std::vector<uint8_t> flatJpeg = [] {
        const Picture p = Solid(1024, 1024);
        tjhandle tj = tjInitCompress();
        unsigned char* buf = nullptr;
        unsigned long size = 0;
        // Halved colour resolution and quality 50 make the file much smaller than the ones from
        // Jpeg.
        EXPECT_EQ(tjCompress2(tj, p.rgba.data(), 1024, 0, 1024, TJPF_RGBA, &buf, &size, TJSAMP_420, 50, 0), 0);
        std::vector<uint8_t> out(buf, buf + size);
        tjFree(buf);
        tjDestroy(tj);
        return out;
    }();
    for (const auto& bytes : {flat, flatJpeg}) {
        Picture out;
        EXPECT_TRUE(DecodePicture(bytes, out, error)) << error;
        EXPECT_EQ(out.width, 1024);
    }
}

TEST(Picture, APictureBeyondTheCallersCapsIsCalledTooLarge) {
    const PictureLimits web{2048, 2048, 2048LL * 2048LL};  // what the billboards take from the network
    std::vector<uint8_t> png;
    std::string error;
    // One pixel wider than the cap but only 8196 pixels in all, so the width alone must cause the
    // refusal. The default limits accept the same bytes.
    ASSERT_TRUE(EncodePng(Solid(2049, 4), png, error));
    Picture out;
    EXPECT_TRUE(DecodePicture(png, out, error)) << error;
    EXPECT_FALSE(DecodePicture(png, out, error, web));
    EXPECT_NE(error.find("too large"), std::string::npos) << "got: " << error;
}
