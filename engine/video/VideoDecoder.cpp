#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/InputLimits.h"

namespace engine {

namespace {
// Pictures decoded ahead of the clock: enough to ride out a slow frame, few enough that
// the sound decoded beside them stays close. Pictures of two bytes a sample are half as
// many, in the same memory.
constexpr std::size_t kPicturesAhead = 8;

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
}  // namespace

struct VideoDecoder::Media {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1, audioStream = -1;
    SwsContext* scale = nullptr;
    int pixelFormat = AV_PIX_FMT_NONE;  // of the pictures the scaler was made for
    SwrContext* resample = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<float> resampled;
    std::int64_t pictures = 0;
    double lastPictureTime = -1;
    int quarterTurns = 0;
    int sampleBytes = 1;
    VideoColour colour;
    std::string soundLeftOut;
    // A picture as it is stored, before it is turned upright.
    std::vector<std::uint8_t> stored[3];

    ~Media() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        sws_freeContext(scale);
        swr_free(&resample);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

namespace {

AVCodecContext* openDecoder(AVFormatContext* format, int stream, std::string& why) {
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    if (!codec) {
        why = "no decoder for its " + std::string(av_get_media_type_string(format->streams[stream]->codecpar->codec_type));
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->thread_count = 1;
    int code = avcodec_open2(context, codec, nullptr);
    if (code < 0) {
        why = "its decoder does not open: " + errorText(code);
        avcodec_free_context(&context);
    }
    return context;
}

// Pictures within the limits of what this app plays (a size of 0 is not known yet).
bool sizeFits(int width, int height, std::string& why) {
    if (width <= limits::kVideoSide && height <= limits::kVideoSide &&
        static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0)) <= limits::kVideoPixels)
        return true;
    why = "its pictures are " + std::to_string(width) + "x" + std::to_string(height) + ", more than the " +
          std::to_string(limits::kVideoSide) + " a side and " + std::to_string(limits::kVideoPixels) + " pixels this app plays";
    return false;
}

// Quarter turns clockwise that the stream's display matrix asks for (its mirroring is not
// followed).
int quarterTurnsOf(const AVStream* stream) {
    std::size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(std::int32_t)) return 0;
    double counterClockwise = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (std::isnan(counterClockwise)) return 0;
    auto turns = static_cast<int>(std::lround(-counterClockwise / 90.0));
    return ((turns % 4) + 4) % 4;
}

// How the stream's samples stand for colours. What it leaves unsaid is guessed as players
// do: HD and larger is BT.709, smaller BT.601.
VideoColour colourOf(const AVCodecContext* codec) {
    VideoColour colour;
    switch (codec->colorspace) {
        case AVCOL_SPC_BT709: colour.matrix = VideoColour::Matrix::Bt709; break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: colour.matrix = VideoColour::Matrix::Bt2020; break;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_SMPTE240M:
        case AVCOL_SPC_FCC: colour.matrix = VideoColour::Matrix::Bt601; break;
        default:
            colour.matrix = codec->color_primaries == AVCOL_PRI_BT2020    ? VideoColour::Matrix::Bt2020
                            : codec->color_primaries == AVCOL_PRI_BT709   ? VideoColour::Matrix::Bt709
                            : codec->width >= 1280 || codec->height > 576 ? VideoColour::Matrix::Bt709
                                                                          : VideoColour::Matrix::Bt601;
    }
    colour.fullRange = codec->color_range == AVCOL_RANGE_JPEG || codec->pix_fmt == AV_PIX_FMT_YUVJ420P ||
                       codec->pix_fmt == AV_PIX_FMT_YUVJ422P || codec->pix_fmt == AV_PIX_FMT_YUVJ444P;
    colour.transfer = codec->color_trc == AVCOL_TRC_SMPTE2084      ? VideoColour::Transfer::Pq
                      : codec->color_trc == AVCOL_TRC_ARIB_STD_B67 ? VideoColour::Transfer::Hlg
                                                                   : VideoColour::Transfer::Sdr;
    // HDR is graded in BT.2020's primaries, also when the stream does not say so.
    colour.widePrimaries = codec->color_primaries == AVCOL_PRI_BT2020 ||
                           (codec->color_primaries == AVCOL_PRI_UNSPECIFIED &&
                            (colour.transfer != VideoColour::Transfer::Sdr || colour.matrix == VideoColour::Matrix::Bt2020));
    return colour;
}

// A plane of `width` x `height` samples (rows `stride` samples apart) turned clockwise by
// quarter turns into `out`, whose rows are as long as its width, in tiles that stay in the
// cache.
template <class Sample>
void turnPlane(const Sample* in, int stride, int width, int height, int quarterTurns, Sample* out) {
    constexpr int kTile = 32;
    int outWidth = quarterTurns % 2 ? height : width;
    for (int ty = 0; ty < height; ty += kTile)
        for (int tx = 0; tx < width; tx += kTile)
            for (int y = ty; y < std::min(ty + kTile, height); ++y)
                for (int x = tx; x < std::min(tx + kTile, width); ++x) {
                    int ox = x, oy = y;
                    switch (quarterTurns) {
                        case 1: ox = height - 1 - y, oy = x; break;
                        case 2: ox = width - 1 - x, oy = height - 1 - y; break;
                        case 3: ox = y, oy = width - 1 - x; break;
                        default: break;
                    }
                    out[static_cast<std::ptrdiff_t>(oy) * outWidth + ox] = in[static_cast<std::ptrdiff_t>(y) * stride + x];
                }
}

// Seconds from the start of the stream.
double timeOf(const AVFrame* frame, const AVStream* stream) {
    std::int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : 0;
    std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return std::max(0.0, static_cast<double>(pts - start) * av_q2d(stream->time_base));
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& path, std::string& why, double startAt) {
    auto media = std::make_unique<Media>();
    int code = avformat_open_input(&media->format, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        why = "cannot open: " + errorText(code);
        return nullptr;
    }
    // A size the container states is held to the limits before the streams are probed:
    // probing decodes a picture, which a picture too large to play would cost already.
    for (unsigned i = 0; i < media->format->nb_streams; ++i) {
        const AVCodecParameters* stream = media->format->streams[i]->codecpar;
        if (stream->codec_type == AVMEDIA_TYPE_VIDEO && !sizeFits(stream->width, stream->height, why)) return nullptr;
    }
    code = avformat_find_stream_info(media->format, nullptr);
    if (code < 0) {
        why = "not a video: " + errorText(code);
        return nullptr;
    }
    media->videoStream = av_find_best_stream(media->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (media->videoStream < 0) {
        why = "no pictures in it";
        return nullptr;
    }
    media->video = openDecoder(media->format, media->videoStream, why);
    if (!media->video) return nullptr;
    if (media->video->width <= 0 || media->video->height <= 0) {
        why = "its pictures have no usable size";
        return nullptr;
    }
    if (!sizeFits(media->video->width, media->video->height, why)) return nullptr;
    media->audioStream = av_find_best_stream(media->format, AVMEDIA_TYPE_AUDIO, -1, media->videoStream, nullptr, 0);
    if (media->audioStream >= 0) {
        std::string soundWhy;
        media->audio = openDecoder(media->format, media->audioStream, soundWhy);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (media->audio &&
            swr_alloc_set_opts2(&media->resample, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &media->audio->ch_layout,
                                media->audio->sample_fmt, media->audio->sample_rate, 0, nullptr) >= 0 &&
            swr_init(media->resample) >= 0) {
        } else {
            media->soundLeftOut = soundWhy.empty() ? "its sound cannot be turned into stereo" : soundWhy;
            avcodec_free_context(&media->audio);
            media->audioStream = -1;
        }
    } else if (av_find_best_stream(media->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) == AVERROR_DECODER_NOT_FOUND) {
        media->soundLeftOut = "no decoder for its sound";
    }
    // A damaged stream may name no picture format, or one the scaler cannot read (which it
    // would stop the process for): such a file is refused here.
    AVPixelFormat source = media->video->pix_fmt;
    bool planar420 = source == AV_PIX_FMT_YUV420P || source == AV_PIX_FMT_YUVJ420P;
    if (source == AV_PIX_FMT_NONE || (!planar420 && sws_isSupportedInput(source) <= 0)) {
        why = "its pictures are in a form that cannot be shown";
        return nullptr;
    }
    media->colour = colourOf(media->video);
    media->quarterTurns = quarterTurnsOf(media->format->streams[media->videoStream]);
    // Colours that go through light (HDR, wide primaries) keep the depth of a deeper stream:
    // eight bits lose a dark channel of a saturated colour.
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(source);
    bool wide = media->colour.transfer != VideoColour::Transfer::Sdr || media->colour.widePrimaries;
    media->sampleBytes = wide && layout && layout->comp[0].depth > 8 ? 2 : 1;
    if (!planar420) {
        AVPixelFormat shown = media->sampleBytes == 2 ? AV_PIX_FMT_YUV420P16LE : AV_PIX_FMT_YUV420P;
        media->scale = sws_getContext(media->video->width, media->video->height, source, media->video->width, media->video->height, shown,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!media->scale) {
            why = "its pictures cannot be converted for showing";
            return nullptr;
        }
        // The samples keep their range (the shader reads the stream's): only their depth and
        // their chroma's resolution change.
        int* inTable = nullptr;
        int* outTable = nullptr;
        int inRange = 0, outRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(media->scale, &inTable, &inRange, &outTable, &outRange, &brightness, &contrast, &saturation) >= 0) {
            int range = media->colour.fullRange ? 1 : 0;
            sws_setColorspaceDetails(media->scale, inTable, range, outTable, range, brightness, contrast, saturation);
        }
    }
    media->pixelFormat = source;
    media->frame = av_frame_alloc();
    media->packet = av_packet_alloc();
    startAt = std::max(0.0, startAt);
    // Seeking goes to the key picture before the place; the pictures between are dropped.
    if (startAt > 0 && av_seek_frame(media->format, -1, static_cast<std::int64_t>(startAt * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD) < 0)
        startAt = 0;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(media), startAt));
}

VideoDecoder::VideoDecoder(std::unique_ptr<Media> media, double startAt) : media_(std::move(media)), startAt_(startAt) {
    AVStream* stream = media_->format->streams[media_->videoStream];
    quarterTurns_ = media_->quarterTurns;
    colour_ = media_->colour;
    sampleBytes_ = media_->sampleBytes;
    soundLeftOut_ = media_->soundLeftOut;
    // Turned a quarter, the pictures are as wide as they were high.
    width_ = quarterTurns_ % 2 ? media_->video->height : media_->video->width;
    height_ = quarterTurns_ % 2 ? media_->video->width : media_->video->height;
    auto bytes = static_cast<std::size_t>(sampleBytes_);
    if (quarterTurns_ != 0)
        for (int plane = 0; plane < 3; ++plane) {
            int w = plane == 0 ? media_->video->width : (media_->video->width + 1) / 2;
            int h = plane == 0 ? media_->video->height : (media_->video->height + 1) / 2;
            media_->stored[plane].resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bytes);
        }
    duration_ = media_->format->duration > 0 ? static_cast<double>(media_->format->duration) / AV_TIME_BASE : 0;
    AVRational rate = av_guess_frame_rate(media_->format, stream, nullptr);
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    hasSound_ = media_->audio != nullptr;
    played_ = static_cast<std::int64_t>(startAt * kSampleRate);
    for (std::size_t i = 0; i < kPicturesAhead / bytes; ++i) {
        Picture p;
        p.width = width_;
        p.height = height_;
        p.y.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * bytes);
        p.u.resize(static_cast<std::size_t>((width_ + 1) / 2) * static_cast<std::size_t>((height_ + 1) / 2) * bytes);
        p.v.resize(p.u.size());
        spare_.push_back(std::move(p));
    }
    worker_.start("nura-video", [this] { run(); });
}

VideoDecoder::~VideoDecoder() { worker_.stop(); }

void VideoDecoder::run() {
    AVPacket* packet = media_->packet;
    while (!worker_.stopping()) {
        int code = av_read_frame(media_->format, packet);
        if (code == AVERROR_EOF) break;
        if (code < 0) {
            std::lock_guard lock(worker_.mutex());
            failure_ = "the file cannot be read on: " + errorText(code);
            break;
        }
        bool video = packet->stream_index == media_->videoStream;
        bool sound = media_->audio && packet->stream_index == media_->audioStream;
        bool ok = !(video || sound) || decodePacket(video);
        av_packet_unref(packet);
        if (!ok) break;
    }
    // What the decoders still hold comes out at the end.
    if (!worker_.stopping()) {
        std::string failed = failure();
        if (failed.empty()) {
            av_packet_unref(packet);
            decodePacket(true);
            if (media_->audio) decodePacket(false);
            noteEarlyEnd();
        }
    }
    finished_ = true;
}

void VideoDecoder::noteEarlyEnd() {
    // A file cut short often reads to its end without an error: its pictures stop well
    // before the length its header gives.
    double slack = std::max(0.5, 3.0 / std::max(frameRate_, 1.0));
    if (duration_ <= 0 || media_->lastPictureTime + slack >= duration_) return;
    std::lock_guard lock(worker_.mutex());
    failure_ =
        "the file ends early, at " + std::to_string(std::max(0.0, media_->lastPictureTime)) + " s of " + std::to_string(duration_) + " s";
}

bool VideoDecoder::decodePacket(bool video) {
    AVCodecContext* codec = video ? media_->video : media_->audio;
    AVPacket* packet = media_->packet;
    int code = avcodec_send_packet(codec, packet->data || packet->size ? packet : nullptr);
    if (code < 0 && code != AVERROR_EOF) {
        // A broken packet of sound only loses that sound; a broken picture stops the film.
        if (!video) return true;
        std::lock_guard lock(worker_.mutex());
        failure_ = "a picture cannot be decoded: " + errorText(code);
        return false;
    }
    while (!worker_.stopping() && (code = avcodec_receive_frame(codec, media_->frame)) >= 0) {
        if (video) keepPicture();
        else keepSound();
        av_frame_unref(media_->frame);
    }
    return true;
}

void VideoDecoder::keepPicture() {
    AVFrame* frame = media_->frame;
    int storedWidth = media_->video->width, storedHeight = media_->video->height;
    // A picture that changes size or format mid-stream does not fit the planes and the
    // scaler made at the start: it is left out.
    if (frame->width != storedWidth || frame->height != storedHeight || frame->format != media_->pixelFormat) return;
    AVStream* stream = media_->format->streams[media_->videoStream];
    double time = timeOf(frame, stream);
    ++media_->pictures;
    media_->lastPictureTime = std::max(media_->lastPictureTime, time);
    // A picture of the last frame's time before the start is the one shown at the start.
    if (startAt_ > 0 && time + 0.5 / std::max(frameRate_, 1.0) < startAt_) return;
    Picture picture;
    {
        std::unique_lock lock(worker_.mutex());
        if (!worker_.wait(lock, [&] { return !spare_.empty(); })) return;
        picture = std::move(spare_.back());
        spare_.pop_back();
    }
    // Stored as it comes, into the picture itself when it needs no turn.
    bool turned = quarterTurns_ != 0;
    std::uint8_t* planes[] = {turned ? media_->stored[0].data() : picture.y.data(), turned ? media_->stored[1].data() : picture.u.data(),
                              turned ? media_->stored[2].data() : picture.v.data()};
    int strides[] = {storedWidth * sampleBytes_, (storedWidth + 1) / 2 * sampleBytes_, (storedWidth + 1) / 2 * sampleBytes_};
    if (media_->scale) {
        sws_scale(media_->scale, frame->data, frame->linesize, 0, storedHeight, planes, strides);
    } else {
        for (int plane = 0; plane < 3; ++plane) {
            int rows = plane == 0 ? storedHeight : (storedHeight + 1) / 2;
            for (int row = 0; row < rows; ++row)
                std::memcpy(planes[plane] + static_cast<std::ptrdiff_t>(row) * strides[plane],
                            frame->data[plane] + static_cast<std::ptrdiff_t>(row) * frame->linesize[plane],
                            static_cast<std::size_t>(strides[plane]));
        }
    }
    if (turned) {
        std::uint8_t* upright[] = {picture.y.data(), picture.u.data(), picture.v.data()};
        for (int plane = 0; plane < 3; ++plane) {
            int rows = plane == 0 ? storedHeight : (storedHeight + 1) / 2;
            int samples = strides[plane] / sampleBytes_;
            if (sampleBytes_ == 2)
                turnPlane(reinterpret_cast<const std::uint16_t*>(planes[plane]), samples, samples, rows, quarterTurns_,
                          reinterpret_cast<std::uint16_t*>(upright[plane]));
            else turnPlane(planes[plane], samples, samples, rows, quarterTurns_, upright[plane]);
        }
    }
    picture.time = time;
    // Counted from the start of the file, also after a seek.
    picture.index = frameRate_ > 0 ? std::llround(time * frameRate_) : media_->pictures - 1;
    std::lock_guard lock(worker_.mutex());
    ready_.push_back(std::move(picture));
}

void VideoDecoder::keepSound() {
    AVFrame* frame = media_->frame;
    int most = swr_get_out_samples(media_->resample, frame->nb_samples);
    if (most <= 0) return;
    media_->resampled.resize(static_cast<std::size_t>(most) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(media_->resampled.data());
    int made = swr_convert(media_->resample, &out, most, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (made <= 0) return;
    constexpr auto kAhead = static_cast<std::int64_t>(limits::kVideoSoundAheadSeconds * kSampleRate);
    constexpr auto kBehind = static_cast<std::int64_t>(limits::kVideoSoundBehindSeconds * kSampleRate);
    std::unique_lock lock(worker_.mutex());
    if (soundOrigin_ < 0) {
        // From the start, the sound's first frame is the clock's zero, as the picture's is.
        AVStream* stream = media_->format->streams[media_->audioStream];
        soundOrigin_ = startAt_ > 0 ? std::llround(timeOf(frame, stream) * kSampleRate) : 0;
    }
    // Far enough ahead of what has been played: the decoding waits for the play to catch up.
    if (!worker_.wait(lock, [&] { return soundEnd() - played_ < kAhead; })) return;
    sound_.insert(sound_.end(), media_->resampled.begin(), media_->resampled.begin() + static_cast<std::ptrdiff_t>(made) * 2);
    // What lies well behind the play position is not asked for again.
    std::int64_t drop = std::clamp<std::int64_t>(played_ - kBehind - soundOrigin_, 0, static_cast<std::int64_t>(sound_.size() / 2));
    sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(drop) * 2);
    soundOrigin_ += drop;
}

void VideoDecoder::notePlayed(std::int64_t frame) const {
    if (frame <= played_) return;
    played_ = frame;
    worker_.notify();
}

bool VideoDecoder::takePicture(double clock, Picture& into) {
    std::lock_guard lock(worker_.mutex());
    // The clock is where the sound plays, also when nothing reads the sound (muted).
    if (hasSound_ && clock > 0) notePlayed(static_cast<std::int64_t>(clock * kSampleRate));
    if (ready_.empty() || ready_.front().time > clock) return false;
    while (ready_.size() > 1 && ready_[1].time <= clock) {
        spare_.push_back(std::move(ready_.front()));
        ready_.pop_front();
    }
    // The caller's old buffers become a spare one, so that a playing video allocates no
    // picture; only buffers not of the picture's size (the caller's first) are made afresh.
    Picture& due = ready_.front();
    std::swap(into, due);
    if (due.y.size() == into.y.size() && due.u.size() == into.u.size()) spare_.push_back(std::move(due));
    else
        spare_.push_back(Picture{width_, height_, 0, 0, std::vector<std::uint8_t>(into.y.size()), std::vector<std::uint8_t>(into.u.size()),
                                 std::vector<std::uint8_t>(into.v.size())});
    ready_.pop_front();
    worker_.notify();
    return true;
}

std::int64_t VideoDecoder::soundFrames() const {
    std::lock_guard lock(worker_.mutex());
    return soundOrigin_ < 0 ? 0 : soundEnd();
}

std::int64_t VideoDecoder::keptSoundFrames() const {
    std::lock_guard lock(worker_.mutex());
    return static_cast<std::int64_t>(sound_.size() / 2);
}

std::int64_t VideoDecoder::copySound(std::int64_t from, std::int64_t frames, float* into) const {
    std::lock_guard lock(worker_.mutex());
    if (from < 0 || frames <= 0) return 0;
    notePlayed(from);
    if (soundOrigin_ < 0) return 0;
    std::int64_t end = soundEnd();
    if (from >= end) return 0;
    std::int64_t count = std::min(frames, end - from);
    std::int64_t silent = std::clamp<std::int64_t>(soundOrigin_ - from, 0, count);
    std::fill_n(into, silent * 2, 0.0f);
    // All of it may lie before what is kept (played long ago, or before the sound begins).
    if (count > silent)
        std::copy_n(sound_.begin() + static_cast<std::ptrdiff_t>((from + silent - soundOrigin_) * 2), (count - silent) * 2,
                    into + silent * 2);
    return count;
}

bool VideoDecoder::drained() const {
    std::lock_guard lock(worker_.mutex());
    return finished() && ready_.empty();
}

std::string VideoDecoder::failure() const {
    // A decoding that threw ends there: what it threw is the reason.
    std::string thrown = worker_.failure();
    std::lock_guard lock(worker_.mutex());
    return failure_.empty() ? thrown : failure_;
}

}  // namespace engine
