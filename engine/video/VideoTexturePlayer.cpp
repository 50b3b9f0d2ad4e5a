#include "engine/video/VideoTexturePlayer.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

// Turns the decoder's YUV pictures into the texture's RGBA pixels, in place.
struct VideoTexturePlayer::Converter {
    SwsContext* context = nullptr;
    Converter(int width, int height)
        : context(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr)) {}
    ~Converter() { sws_freeContext(context); }
};

namespace {
std::string pathOf(const std::string& address) {
    const std::string scheme = "file://";
    return address.rfind(scheme, 0) == 0 ? address.substr(scheme.size()) : address;
}
}  // namespace

void VideoTexturePlayer::awake() {
    sound_ = getComponent<AudioSource>();
    if (!sound_) sound_ = &gameObject().addComponent<AudioSource>();
}

void VideoTexturePlayer::Load(const std::string& address) {
    path_ = pathOf(address);
    playing_ = paused_ = shownFirst_ = ended_ = false;
    if (open()) queue(Event::Ready);
}

bool VideoTexturePlayer::open() {
    if (sound_) sound_->setStream(nullptr);
    decoder_.reset();
    std::string why;
    decoder_ = VideoDecoder::open(path_, why);
    silentClock_ = 0;
    lastShown_ = -1;
    if (!decoder_) {
        engine().log().warning("video " + path_ + ": " + why);
        queue(Event::Error, kErrorUnknown, why.find("cannot open") == 0 ? kErrorIo : kErrorMalformed);
        return false;
    }
    if (texture_->width != decoder_->width() || texture_->height != decoder_->height()) {
        texture_->resize(decoder_->width(), decoder_->height());
        converter_ = std::make_shared<Converter>(decoder_->width(), decoder_->height());
        queue(Event::Resize);
    }
    // The decoder's sound track is an audio stream; the output shares the decoder.
    if (sound_ && decoder_->hasSound()) sound_->setStream(decoder_);
    return true;
}

void VideoTexturePlayer::Play() {
    if (!decoder_) return;
    if (ended_ && !open()) return;
    ended_ = false;
    playing_ = true;
    paused_ = false;
    if (sound_ && sound_->stream()) sound_->play();
}

void VideoTexturePlayer::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
    if (sound_) sound_->pause();
}

void VideoTexturePlayer::Stop() {
    playing_ = paused_ = false;
    if (sound_) sound_->stop();
}

void VideoTexturePlayer::SetSeekBarValue(float share) {
    // Only the start is a place to go back to: the decoder reads forward.
    if (share > 0 || path_.empty()) return;
    bool wasPlaying = playing_;
    if (!open()) return;
    shownFirst_ = ended_ = false;
    if (wasPlaying) Play();
}

double VideoTexturePlayer::clock() const {
    if (sound_ && sound_->stream()) return sound_->time();
    return silentClock_;
}

void VideoTexturePlayer::update() {
    deliver();
    if (!playing_ || !decoder_) return;
    if (!(sound_ && sound_->stream())) silentClock_ += engine().time().deltaTime();
    present();
    if (decoder_->drained() && clock() >= lastShown_) finish();
}

void VideoTexturePlayer::present() {
    if (!decoder_->takePicture(clock(), picture_)) return;
    const std::uint8_t* planes[] = {picture_.y.data(), picture_.u.data(), picture_.v.data()};
    int strides[] = {picture_.width, (picture_.width + 1) / 2, (picture_.width + 1) / 2};
    std::uint8_t* out[] = {texture_->pixels.data()};
    int outStride[] = {texture_->width * 4};
    sws_scale(converter_->context, planes, strides, 0, picture_.height, out, outStride);
    ++texture_->generation;
    lastShown_ = picture_.time;
    if (!shownFirst_) {
        shownFirst_ = true;
        queue(Event::FirstFrame);
    }
}

void VideoTexturePlayer::finish() {
    std::string failed = decoder_->failure();
    if (!failed.empty()) {
        engine().log().warning("video " + path_ + ": " + failed);
        playing_ = false;
        return queue(Event::Error, kErrorUnknown, kErrorMalformed);
    }
    if (loop) {
        if (open()) Play();
        return;
    }
    playing_ = false;
    ended_ = true;
    if (sound_) sound_->stop();
    queue(Event::End);
}

void VideoTexturePlayer::queue(Event event, int code, int extra) { pending_.push_back({event, {code, extra}}); }

void VideoTexturePlayer::deliver() {
    auto events = std::move(pending_);
    pending_.clear();
    for (const auto& [event, codes] : events) {
        static const char* kStates[] = {"ready", "first_frame", "end", "size", "error"};
        if (event != Event::Resize) engine().trace().emit("video", {{"state", kStates[static_cast<int>(event)]}, {"file", path_}});
        switch (event) {
            case Event::Ready: if (onReady) onReady(); break;
            case Event::FirstFrame: if (onFirstFrameReady) onFirstFrameReady(); break;
            case Event::End: if (onEnd) onEnd(); break;
            case Event::Resize: if (onResize) onResize(); break;
            case Event::Error: if (onError) onError(codes.first, codes.second); break;
        }
    }
}

void VideoTexturePlayer::onDestroy() {
    if (sound_) sound_->setStream(nullptr);
    decoder_.reset();
}

}  // namespace engine
