/*
 * Turns a seek bar's share into seconds and passes the shared playback's happenings on to
 * whichever callbacks are set.
 */
#include "engine/video/VideoTexturePlayer.h"

#include <algorithm>

namespace engine {

// 0.25 of a 60 s file seeks to 15 s; with an unknown length, given as 0, the seek goes to the
// start.
void VideoTexturePlayer::SetSeekBarValue(float share) { seekTo(std::clamp(share, 0.0f, 1.0f) * length()); }

void VideoTexturePlayer::happened(Happening what, const Failure& failure) {
    switch (what) {
        case Happening::Opened:
            if (onReady) onReady();
            break;
        case Happening::FirstFrame:
            if (onFirstFrameReady) onFirstFrameReady();
            break;
        case Happening::End:
            if (onEnd) onEnd();
            break;
        case Happening::Resize:
            if (onResize) onResize();
            break;
        case Happening::Error:
            if (onError) onError(kErrorUnknown, failure.cannotOpen ? kErrorIo : kErrorMalformed);
            break;
        case Happening::LoopPoint: break;
    }
}

}  // namespace engine
