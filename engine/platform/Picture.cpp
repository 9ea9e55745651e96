// Picture decoding and encoding over libpng and libjpeg-turbo.
//
// libpng reports errors by longjmp: the functions that call it keep every object with a
// destructor outside the jumped-over frames (in a context struct owned by the caller).
//
// Sections: PNG · JPEG · PNG encoding
#include "engine/platform/Picture.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>

namespace kal {
namespace {

bool IsPng(std::span<const uint8_t> b) { return b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0; }
bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

bool CheckSize(int64_t w, int64_t h, const PictureLimits& limits, std::string& error) {
    if (w <= 0 || h <= 0) {
        error = "the picture has no pixels";
        return false;
    }
    if (w > limits.maxWidth || h > limits.maxHeight || w * h > limits.maxPixels) {
        error = "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
    }
    return true;
}

// A picture whose data is far too short for the size its header claims is refused before the
// pixels are allocated (a 70-byte file claiming 4096 x 4096 would cost 64 MB first).
bool CheckData(uint64_t available, uint64_t needed, int64_t w, int64_t h, std::string& error) {
    if (available >= needed) return true;
    error = "the picture claims " + std::to_string(w) + " x " + std::to_string(h) + " pixels but holds only " +
            std::to_string(available) + " bytes of data";
    return false;
}

// ---- PNG ----------------------------------------------------------------------------------------

// Deflate packs at most 1032 bytes into one (258 repeated bytes in two bits), so the compressed
// rows (one filter byte and the packed samples each) can be no shorter than this.
uint64_t MinPngData(png_structp png, png_infop info) {
    const uint64_t rows = png_get_image_height(png, info);
    return rows * (1 + static_cast<uint64_t>(png_get_rowbytes(png, info))) / 1032;
}

struct PngContext {
    std::span<const uint8_t> input;
    size_t pos = 0;
    const PictureLimits* limits = nullptr;
    std::string error;
    std::vector<png_bytep> rows;
    Picture* out = nullptr;
};

void PngError(png_structp png, png_const_charp message) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    ctx->error = std::string("corrupt PNG: ") + message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (ctx->input.size() - ctx->pos < length) png_error(png, "the data ends early");
    std::memcpy(data, ctx->input.data() + ctx->pos, length);
    ctx->pos += length;
}

// Returns true on success; on failure ctx.error holds the reason.
bool DecodePngInto(PngContext& ctx, png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &ctx, PngRead);
    png_set_user_limits(png, static_cast<png_uint_32>(ctx.limits->maxWidth),
                        static_cast<png_uint_32>(ctx.limits->maxHeight));
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!CheckSize(w, h, *ctx.limits, ctx.error)) return false;
    if (!CheckData(ctx.input.size() - ctx.pos, MinPngData(png, info), w, h, ctx.error)) return false;
    const int colour = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");
    ctx.out->width = static_cast<int>(w);
    ctx.out->height = static_cast<int>(h);
    ctx.out->rgba.resize(static_cast<size_t>(w) * h * 4);
    ctx.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) ctx.rows[y] = ctx.out->rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, ctx.rows.data());
    png_read_end(png, nullptr);
    return true;
}

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Every chunk up to the end marker must fit in the bytes that follow its header: libpng allocates
// what a chunk claims before reading it, so 82 bytes claiming a 1.6 GB chunk would cost that.
bool CheckPngChunks(std::span<const uint8_t> b, std::string& error) {
    size_t pos = 8;  // after the signature
    while (pos + 8 <= b.size()) {
        const uint64_t length = BigEndian32(b.data() + pos);
        const uint64_t left = b.size() - pos - 8;  // what follows the length and the type
        if (length + 4 > left) {
            error = "corrupt PNG: a chunk claims " + std::to_string(length) + " bytes, more than the " +
                    std::to_string(left) + " the file holds after it";
            return false;
        }
        if (std::memcmp(b.data() + pos + 4, "IEND", 4) == 0) break;
        pos += 12 + static_cast<size_t>(length);
    }
    return true;  // a file that ends inside a chunk header is libpng's to refuse
}

bool DecodePng(std::span<const uint8_t> bytes, Picture& out, std::string& error, const PictureLimits& limits) {
    if (!CheckPngChunks(bytes, error)) return false;
    // The size is read from the header chunk first, so that a picture beyond the caps is called
    // that (libpng's own check only says the header is invalid).
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0 &&
        !CheckSize(BigEndian32(bytes.data() + 16), BigEndian32(bytes.data() + 20), limits, error))
        return false;
    PngContext ctx;
    ctx.input = bytes;
    ctx.limits = &limits;
    ctx.out = &out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    const bool ok = info && DecodePngInto(ctx, png, info);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) error = ctx.error.empty() ? "corrupt PNG" : ctx.error;
    return ok;
}

// ---- JPEG ---------------------------------------------------------------------------------------

// The least data a sequential Huffman-coded JPEG needs for its size: every 8 x 8 block of the
// first component costs at least two bits (the shortest codes of "no change" and "end of
// block"). Progressive and arithmetic-coded files can be far smaller, so they get no bound.
uint64_t MinJpegData(std::span<const uint8_t> b, int w, int h) {
    size_t pos = 2;  // after the start-of-image marker
    while (pos + 4 <= b.size() && b[pos] == 0xFF) {
        const uint8_t marker = b[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xC0 || marker == 0xC1)
            return (static_cast<uint64_t>(w + 7) / 8) * (static_cast<uint64_t>(h + 7) / 8) / 4;
        if (marker == 0xDA || (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
            return 0;  // the scan begins, or another kind of frame
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;  // markers without a length
            continue;
        }
        pos += 2 + (static_cast<size_t>(b[pos + 2]) << 8 | b[pos + 3]);
    }
    return 0;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, Picture& out, std::string& error, const PictureLimits& limits) {
    tjhandle tj = tjInitDecompress();
    if (!tj) {
        error = "cannot start the JPEG decoder";
        return false;
    }
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    bool ok = tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &subsampling,
                                  &colourspace) == 0;
    if (!ok) error = std::string("corrupt JPEG: ") + tjGetErrorStr2(tj);
    if (ok) ok = CheckSize(w, h, limits, error);
    if (ok) ok = CheckData(bytes.size(), MinJpegData(bytes, w, h), w, h, error);
    if (ok) {
        out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        ok = tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), out.rgba.data(), w, 0, h,
                           TJPF_RGBA, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0;
        if (!ok) error = std::string("corrupt JPEG: ") + tjGetErrorStr2(tj);
        out.width = w;
        out.height = h;
    }
    tjDestroy(tj);
    return ok;
}

// ---- PNG encoding -------------------------------------------------------------------------------

struct PngWriteContext {
    std::vector<uint8_t>* out = nullptr;
    std::string error;
    std::vector<png_bytep> rows;
};

void PngWriteError(png_structp png, png_const_charp message) {
    static_cast<PngWriteContext*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    ctx->out->insert(ctx->out->end(), data, data + length);
}

void PngFlush(png_structp) {}

bool EncodePngInto(PngWriteContext& ctx, png_structp png, png_infop info, const Picture& p) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &ctx, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    ctx.rows.resize(static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        ctx.rows[static_cast<size_t>(y)] = const_cast<png_bytep>(p.rgba.data()) + static_cast<size_t>(y) * p.width * 4;
    png_write_image(png, ctx.rows.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool DecodePicture(std::span<const uint8_t> bytes, Picture& out, std::string& error, const PictureLimits& limits) {
    out = Picture{};
    bool ok;
    if (IsPng(bytes)) {
        ok = DecodePng(bytes, out, error, limits);
    } else if (IsJpeg(bytes)) {
        ok = DecodeJpeg(bytes, out, error, limits);
    } else {
        error = "not a PNG or JPEG picture";
        ok = false;
    }
    if (!ok) out = Picture{};
    return ok;
}

bool EncodePng(const Picture& p, std::vector<uint8_t>& out, std::string& error) {
    if (p.width <= 0 || p.height <= 0 ||
        p.rgba.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    out.clear();
    PngWriteContext ctx;
    ctx.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, PngWriteError, PngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    const bool ok = info && EncodePngInto(ctx, png, info, p);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) {
        error = "cannot encode PNG: " + ctx.error;
        out.clear();
    }
    return ok;
}

}  // namespace kal
