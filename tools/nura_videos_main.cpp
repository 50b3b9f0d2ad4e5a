// nura-videos OUT_DIR [BOOK|VIDEO_NAME]: makes the demo books' page videos, one a page, named
// after the video-name table ("qel_031_01_2D_2M.mp4" ...): four seconds at 1280 x 720, the
// page's picture slowly coming closer under its title, a star going round and a tune of
// the book's own, encoded as H.264 and AAC in MP4 through FFmpeg's libraries. With a
// book number (1 to 10), only that book's; with a VIDEO_NAME, only that one. No outside art
// or sound.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/pages/PageNames.h"
#include "tools/ArtDrawing.h"
#include "tools/CommandLine.h"
#include "tools/PagePainter.h"

namespace {

using namespace ArtDrawing;

// Together these give 100 frames and 176400 samples a channel, or 1764 samples for each frame.
constexpr int kWidth = 1280, kHeight = 720, kFps = 25, kSeconds = 4, kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One output file with a video and a sound stream, written in time order.
class Mp4Writer {
public:
    // Also cleans up after an open() that stopped halfway: the members start as null, which
    // FFmpeg's free functions accept. The output file is closed before the format context, since
    // its handle is kept in there; the two streams belong to that context and go with it.
    ~Mp4Writer() {
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (format_ && !(format_->oformat->flags & AVFMT_NOFILE)) avio_closep(&format_->pb);
        avformat_free_context(format_);
        av_frame_free(&picture_);
        av_frame_free(&sound_);
        av_packet_free(&packet_);
        sws_freeContext(scale_);
    }

    // Has to succeed before any other call. The order inside matters: encoder settings, opening
    // the encoders, copying their parameters to the streams, opening the file, writing the header.
    // On failure `why` holds the reason and the destructor frees what was made so far.
    bool open(const std::string& path, std::string& why) {
        if (avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str()) < 0 || !format_) return fail("no MP4 muxer", why);
        const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!h264 || !aac) return fail("no H.264 or AAC encoder in this FFmpeg", why);
        video_ = avcodec_alloc_context3(h264);
        video_->width = kWidth;
        video_->height = kHeight;
        video_->time_base = {1, kFps};
        video_->framerate = {kFps, 1};
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        // What the picture conversion below does (the scaler's BT.601 matrix, studio range, on
        // the screen's colours), said in the stream, so that no player has to guess.
        video_->colorspace = AVCOL_SPC_SMPTE170M;
        video_->color_range = AVCOL_RANGE_MPEG;
        video_->color_primaries = AVCOL_PRI_BT709;
        video_->color_trc = AVCOL_TRC_BT709;
        // At least one key frame a second, so that a player can jump within the clip without
        // decoding it from the start.
        video_->gop_size = kFps;
        av_opt_set(video_->priv_data, "preset", "veryfast", 0);
        av_opt_set(video_->priv_data, "crf", "26", 0);
        audio_ = avcodec_alloc_context3(aac);
        audio_->sample_rate = kSampleRate;
        // Planar floats: each channel has a plane of its own, which is why addSound fills data[0]
        // and data[1] separately.
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->bit_rate = 96000;
        av_channel_layout_default(&audio_->ch_layout, 2);
        audio_->time_base = {1, kSampleRate};
        // MP4 keeps the codec set-up data in the file's header instead of in the packets. The
        // encoders must be told before they are opened, or they would not hand that data over for
        // the header.
        for (AVCodecContext* c : {video_, audio_})
            if (format_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int code = avcodec_open2(video_, h264, nullptr);
        if (code < 0) return fail("the H.264 encoder: " + errorText(code), why);
        code = avcodec_open2(audio_, aac, nullptr);
        if (code < 0) return fail("the AAC encoder: " + errorText(code), why);
        videoStream_ = avformat_new_stream(format_, nullptr);
        audioStream_ = avformat_new_stream(format_, nullptr);
        // Copied only now because opening an encoder fills in values the stream needs, such as its
        // set-up data.
        avcodec_parameters_from_context(videoStream_->codecpar, video_);
        avcodec_parameters_from_context(audioStream_->codecpar, audio_);
        videoStream_->time_base = video_->time_base;
        audioStream_->time_base = audio_->time_base;
        code = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (code < 0) return fail("cannot write " + path + ": " + errorText(code), why);
        // The muxer may replace the streams' time bases here with ones of its own, so send()
        // converts the times of each packet instead of relying on the values set above.
        code = avformat_write_header(format_, nullptr);
        if (code < 0) return fail("the MP4 header: " + errorText(code), why);
        picture_ = av_frame_alloc();
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = kWidth;
        picture_->height = kHeight;
        av_frame_get_buffer(picture_, 0);
        sound_ = av_frame_alloc();
        sound_->format = AV_SAMPLE_FMT_FLTP;
        // The encoder sets its frame size when it is opened, so the sound buffer cannot be sized
        // earlier.
        sound_->nb_samples = audio_->frame_size;
        sound_->sample_rate = kSampleRate;
        av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
        av_frame_get_buffer(sound_, 0);
        packet_ = av_packet_alloc();
        // Source and target have the same size: only the pixel format changes, from RGBA to the
        // planar YUV that the encoder takes.
        scale_ =
            sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGBA, kWidth, kHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        return scale_ != nullptr || fail("no colour conversion", why);
    }

    int soundFrameSize() const { return audio_->frame_size; }

    // The surface must be kWidth x kHeight in RGBA byte order, as the scaler was set up for just
    // that. `index` counts frames from 0 and serves as the time in 1/25 second: picture 50 is
    // shown at second 2.
    bool addPicture(const SDL_Surface* rgba, std::int64_t index, std::string& why) {
        // The encoder may still hold the buffer of an earlier picture. This gives the frame a
        // fresh one in that case, so that drawing the next picture does not change one waiting to
        // be encoded.
        av_frame_make_writable(picture_);
        const std::uint8_t* source[] = {static_cast<const std::uint8_t*>(rgba->pixels)};
        int stride[] = {rgba->pitch};
        sws_scale(scale_, source, stride, 0, kHeight, picture_->data, picture_->linesize);
        picture_->pts = index;
        return send(video_, videoStream_, picture_, why);
    }

    // Both channels must hold exactly soundFrameSize() samples, the room the frame's planes were
    // given. `firstSample` is the time stamp, counted in samples.
    bool addSound(const std::vector<float>& left, const std::vector<float>& right, std::int64_t firstSample, std::string& why) {
        av_frame_make_writable(sound_);
        std::copy(left.begin(), left.end(), reinterpret_cast<float*>(sound_->data[0]));
        std::copy(right.begin(), right.end(), reinterpret_cast<float*>(sound_->data[1]));
        sound_->pts = firstSample;
        return send(audio_, audioStream_, sound_, why);
    }

    // A null frame tells an encoder that no more input comes, and send() then writes out the
    // packets it held back. The trailer has to follow them, since it completes the file's index;
    // no picture or sound can be added afterwards.
    bool finish(std::string& why) {
        if (!send(video_, videoStream_, nullptr, why) || !send(audio_, audioStream_, nullptr, why)) return false;
        int code = av_write_trailer(format_);
        return code >= 0 || fail("the MP4 trailer: " + errorText(code), why);
    }

private:
    // Returns false so that a caller can store the reason and leave in one expression, also behind
    // an `||`.
    static bool fail(const std::string& problem, std::string& why) {
        why = problem;
        return false;
    }
    // Hands one frame to an encoder and writes whatever packets are ready. That may be none, as
    // encoders hold frames back, or several, above all when draining.
    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& why) {
        int code = avcodec_send_frame(codec, frame);
        if (code < 0) return fail("encoding: " + errorText(code), why);
        while ((code = avcodec_receive_packet(codec, packet_)) >= 0) {
            // The encoder counts time in its own units, 1/25 second or one sample, and the file in
            // those of the stream; unconverted stamps would play at the wrong speed.
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // The muxer puts the packets of both streams in time order. It takes over the packet's
            // data and leaves the packet blank, ready for the next round.
            code = av_interleaved_write_frame(format_, packet_);
            if (code < 0) return fail("writing: " + errorText(code), why);
        }
        // The loop ends on a negative code. EAGAIN (the encoder wants more input) and EOF (fully
        // drained) are the normal ends; other codes are failures.
        return code == AVERROR(EAGAIN) || code == AVERROR_EOF || fail("encoding: " + errorText(code), why);
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scale_ = nullptr;
};

// The book's tune: notes of a five-note scale on its own key, four a second, each fading.
class Tune {
public:
    // The seed depends only on book and page, so a video gets the same notes on every run: book 3,
    // page 2 gives 111 + 22 + 3 = 136.
    Tune(int book, int page) : random_(static_cast<unsigned>(book * 37 + page * 11 + 3)) {
        // Steps in semitones above the key; 12 is the key again, an octave up.
        static const double kScale[] = {0, 2, 4, 7, 9, 12};
        // Each book lies a semitone above the one before: book 0 is at 220 Hz, book 9 at about 370
        // Hz.
        double key = 220.0 * std::pow(2.0, book / 12.0);
        for (int n = 0; n < kSeconds * 4; ++n) notes_.push_back(key * std::pow(2.0, kScale[random_() % 6] / 12.0));
    }
    // Depends on the sample number alone, so samples can be asked for in any order. At sample
    // 55125, t is 1.25 s and t * 4 is 5, the very start of note 5.
    float at(std::int64_t sample, int channel) const {
        double t = static_cast<double>(sample) / kSampleRate;
        auto note = static_cast<std::size_t>(t * 4);
        // The last sound frame reaches past the four seconds; its remainder is silence.
        if (note >= notes_.size()) return 0;
        double into = t * 4 - static_cast<double>(note);
        // `into` runs from 0 to 1 within a note. The volume rises over the first fortieth (about 6
        // ms), which avoids a click, and has fallen to about a twentieth by the note's end.
        double fade = std::exp(-3.0 * into) * std::min(1.0, into * 40);
        double wave = std::sin(2 * kPi * notes_[note] * t) + 0.3 * std::sin(4 * kPi * notes_[note] * t);
        // The wave stays within 1.3, so the factor 0.25 keeps the sound below 0.325 of full scale.
        // The right channel is a little quieter.
        return static_cast<float>(0.25 * fade * wave * (channel == 0 ? 1.0 : 0.85));
    }

private:
    std::mt19937 random_;
    std::vector<double> notes_;
};

// One frame: the book's colour, the page coming closer, the title and a star going round.
void paintFrame(SDL_Surface* frame, SDL_Surface* page, SDL_Surface* title, int book, int index) {
    const Book& b = ArtDrawing::book(book);
    // The same surface is used for every frame, so the previous picture has to be covered first.
    SDL_FillRect(frame, nullptr, SDL_MapRGBA(frame->format, b.sky.r, b.sky.g, b.sky.b, 255));
    // Runs from 0 to 0.99 over the 100 frames, and sets the zoom, the star and the bar alike.
    double progress = static_cast<double>(index) / (kFps * kSeconds);
    double zoom = 1.0 + 0.15 * progress;
    int w = static_cast<int>(800 * zoom), h = static_cast<int>(600 * zoom);
    // The page grows about its own centre, (640, 400). Near the end it is about 689 high and
    // starts at y 56.
    SDL_Rect at{(kWidth - w) / 2, 100 + (600 - h) / 2, w, h};
    SDL_BlitScaled(page, nullptr, frame, &at);
    // Drawn after the page, whose top grows into these 90 rows, so that the title stays readable.
    fillRect(frame, 0, 0, kWidth, 90, SDL_MapRGBA(frame->format, 255, 255, 255, 255));
    SDL_Rect titleAt{(kWidth - title->w) / 2, 45 - title->h / 2, title->w, title->h};
    SDL_BlitSurface(title, nullptr, frame, &titleAt);
    // Two full turns in the clip, on an ellipse 520 wide and 240 high to each side of the page's
    // centre.
    double angle = 2 * kPi * progress * 2;
    fillCircle(frame, kWidth / 2 + static_cast<int>(std::cos(angle) * 520), 400 + static_cast<int>(std::sin(angle) * 240), 22,
               SDL_MapRGBA(frame->format, b.accent.r, b.accent.g, b.accent.b, 255));
    // A bar along the bottom shows how much has played: at frame 50 it is 640 pixels long.
    fillRect(frame, 0, kHeight - 10, static_cast<int>(kWidth * progress), 10, SDL_MapRGBA(frame->format, 255, 220, 80, 255));
}

// Page, frame and title surfaces are held by smart pointers and the file by the writer, so each
// early return releases them. The page and title are drawn once and reused for all frames.
bool makeVideo(int book, int page, const PagePainter::Fonts& fonts, TTF_Font* titleFont, const std::string& path, std::string& why) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(PagePainter::paint(book, page, fonts), SDL_FreeSurface);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> frame(
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
    std::string heading = std::to_string(book + 1) + "권 " + std::to_string(page + 1) + "쪽 · " + PagePainter::title(book, page);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> title(
        TTF_RenderUTF8_Blended(titleFont, heading.c_str(), SDL_Color{40, 40, 60, 255}), SDL_FreeSurface);
    if (!picture || !frame || !title) {
        why = SDL_GetError();
        return false;
    }
    Mp4Writer writer;
    if (!writer.open(path, why)) return false;
    Tune tune(book, page);
    const int frames = kFps * kSeconds;
    const std::int64_t samples = static_cast<std::int64_t>(kSampleRate) * kSeconds;
    std::int64_t sample = 0;
    // The buffers match the encoder's sound frame, a size known only once the writer is open.
    std::vector<float> left(static_cast<std::size_t>(writer.soundFrameSize())), right(left.size());
    for (int index = 0; index < frames; ++index) {
        paintFrame(frame.get(), picture.get(), title.get(), book, index);
        if (!writer.addPicture(frame.get(), index, why)) return false;
        // The sound runs up to the end of this picture, so that both go in time order.
        std::int64_t until = static_cast<std::int64_t>(kSampleRate) * (index + 1) / kFps;
        while (sample < until && sample < samples) {
            for (std::size_t i = 0; i < left.size(); ++i) {
                left[i] = tune.at(sample + static_cast<std::int64_t>(i), 0);
                right[i] = tune.at(sample + static_cast<std::int64_t>(i), 1);
            }
            if (!writer.addSound(left, right, sample, why)) return false;
            sample += static_cast<std::int64_t>(left.size());
        }
    }
    return writer.finish(why);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "nura-videos OUT_DIR [BOOK|VIDEO_NAME]";
    // A value here is an exit code: the arguments were dealt with already and the program ends.
    if (auto done = CommandLine::screen(argc, argv, usage)) return *done;
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    std::string out = argv[1], only = argc == 3 ? argv[2] : "";
    std::filesystem::create_directories(out);
    av_log_set_level(AV_LOG_ERROR);
    if (TTF_Init() != 0) {
        std::cerr << "nura-videos: " << TTF_GetError() << "\n";
        return 1;
    }
    std::string bold = findFont(true), regular = findFont(false);
    TTF_Font* titleFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 34);
    TTF_Font* textFont = regular.empty() ? nullptr : TTF_OpenFont(regular.c_str(), 26);
    TTF_Font* smallFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 22);
    TTF_Font* headingFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 44);
    if (!titleFont || !textFont || !smallFont || !headingFont) {
        std::cerr << "nura-videos: no Korean font (fonts-nanum)\n";
        return 1;
    }
    int made = 0, failed = 0;
    for (int book = 0; book < 10; ++book)
        for (int page = 0; page < 5; ++page) {
            std::string name = PageNames::table().at(book + 1).at(page) + "_2M";
            // The choice is compared as text: "3" takes the five videos of the third book, a full
            // name just one, while "03" matches nothing.
            if (!only.empty() && name != only && only != std::to_string(book + 1)) continue;
            std::string why;
            // A failed video is reported and counted, and the loop goes on with the next.
            if (makeVideo(book, page, {titleFont, textFont, smallFont}, headingFont, out + "/" + name + ".mp4", why)) ++made;
            else {
                std::cerr << "nura-videos: " << name << ": " << why << "\n";
                ++failed;
            }
        }
    for (TTF_Font* font : {titleFont, textFont, smallFont, headingFont}) TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    // Nothing made and nothing failed means that the filter matched no video.
    if (made == 0 && failed == 0) std::cerr << "nura-videos: no video is named '" << only << "'\n";
    std::cout << "nura-videos: " << made << " videos in " << out << "\n";
    // Success needs at least one video made and none failed, so a mistyped name also gives exit
    // code 1.
    return failed == 0 && made > 0 ? 0 : 1;
}
