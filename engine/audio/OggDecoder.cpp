/*
 * Decodes an Ogg Vorbis stream held in memory by giving libvorbisfile read, seek and tell
 * callbacks over a shared byte vector. Open comes first: it checks the format of every link and
 * stores the channels, rate and length. Read then produces frames from the current place and
 * Rewind returns to the start, and both refuse to work before a stream is open. The read position
 * belongs to the decoder, so decoders that share bytes do not disturb one another.
 */
#include "engine/audio/OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace kal {

struct OggDecoder::Impl {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    size_t pos = 0;
    OggVorbis_File file{};
    bool open = false;
    int link = -1;

    ~Impl() {
        if (open) ov_clear(&file);
    }

    // Follows fread: it copies whole items and returns how many. With 10 bytes left and items of
    // 4, at most 2 items are copied and 2 bytes stay unread; 0 tells the library that the data has
    // ended.
    static size_t ReadCb(void* ptr, size_t size, size_t count, void* self) {
        auto* d = static_cast<Impl*>(self);
        if (size == 0) return 0;
        const size_t left = d->bytes->size() - d->pos;
        const size_t n = std::min(count, left / size);
        if (n == 0) return 0;
        std::memcpy(ptr, d->bytes->data() + d->pos, n * size);
        d->pos += n * size;
        return n;
    }
    static int SeekCb(void* self, ogg_int64_t offset, int whence) {
        auto* d = static_cast<Impl*>(self);
        const auto size = static_cast<ogg_int64_t>(d->bytes->size());
        ogg_int64_t to = offset;
        if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(d->pos);
        else if (whence == SEEK_END) to += size;
        // The end itself is a valid place, since the library seeks there to learn the stream's
        // size. A refused seek leaves pos as it was.
        if (to < 0 || to > size) return -1;
        d->pos = static_cast<size_t>(to);
        return 0;
    }
    static long TellCb(void* self) { return static_cast<long>(static_cast<Impl*>(self)->pos); }
};

namespace {
const char* OpenError(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not an Ogg Vorbis file";
        case OV_EBADHEADER: return "broken Vorbis header";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EREAD: return "cannot read the stream";
        default: return "not a readable Ogg Vorbis stream";
    }
}
}  // namespace

OggDecoder::OggDecoder() = default;
OggDecoder::~OggDecoder() = default;

bool OggDecoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error) {
    impl_ = std::make_unique<Impl>();
    impl_->bytes = std::move(bytes);
    if (!impl_->bytes) return error = "no data", false;
    // There is no close callback because the shared_ptr owns the bytes. The library keeps the Impl
    // pointer as its data source, so the Impl must stay at one address while the file is open.
    const ov_callbacks callbacks = {&Impl::ReadCb, &Impl::SeekCb, nullptr, &Impl::TellCb};
    const int r = ov_open_callbacks(impl_.get(), &impl_->file, nullptr, 0, callbacks);
    if (r != 0) {
        // libvorbisfile may keep a little of a failed open in the struct; clearing a cleared one is
        // harmless.
        ov_clear(&impl_->file);
        impl_.reset();
        return error = OpenError(r), false;
    }
    impl_->open = true;
    const vorbis_info* info = ov_info(&impl_->file, -1);
    if (!info) return error = "broken Vorbis header", false;
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate);
    if (channels_ < 1 || channels_ > 2) return error = "only mono and stereo sounds are supported", false;
    if (rate_ < 1000 || rate_ > 192000) return error = "unsupported sample rate " + std::to_string(rate_), false;
    // Every link of a chained file must keep the first one's format: a buffer has one format.
    const long links = ov_streams(&impl_->file);
    for (long i = 1; i < links; ++i) {
        const vorbis_info* li = ov_info(&impl_->file, static_cast<int>(i));
        if (!li || li->channels != channels_ || li->rate != info->rate)
            return error = "the format changes inside the file", false;
    }
    const ogg_int64_t total = ov_pcm_total(&impl_->file, -1);
    if (total <= 0) return error = "the stream holds no sound", false;
    frames_ = total;
    return true;
}

int OggDecoder::Read(int16_t* out, int frames, std::string& error) {
    if (!impl_ || !impl_->open) return error = "not open", -1;
    int done = 0;
    int holes = 0;
    while (done < frames) {
        int link = 0;
        // Bytes still wanted, at 2 bytes a sample: 1024 stereo frames with 256 done leave 768 * 2
        // * 2 = 3072. ov_read often returns less than it is asked for, hence the loop.
        const int wantBytes = (frames - done) * channels_ * 2;
        const long got =
            ov_read(&impl_->file, reinterpret_cast<char*>(out + done * channels_), wantBytes, 0, 2, 1, &link);
        if (got == 0) break;
        if (got == OV_HOLE) {
            // A lost page: libvorbisfile resynchronises; a stream of nothing but holes is broken.
            if (++holes > 64) return error = "the stream is corrupt", -1;
            continue;
        }
        if (got < 0) return error = got == OV_EBADLINK ? "a broken link in the stream" : "the stream is corrupt", -1;
        const vorbis_info* info = ov_info(&impl_->file, link);
        if (!info || info->channels != channels_ || info->rate != rate_)
            return error = "the format changes inside the file", -1;
        done += static_cast<int>(got / (channels_ * 2));
    }
    return done;
}

bool OggDecoder::Rewind() { return impl_ && impl_->open && ov_raw_seek(&impl_->file, 0) == 0; }

}  // namespace kal
