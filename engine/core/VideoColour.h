#pragma once

namespace engine {

// How a video's YUV samples stand for colours, as its stream says: the matrix that mixes
// them (BT.601 for standard definition, BT.709 for HD, BT.2020 for UHD, which also has
// wider primaries), whether they span the whole byte or the studio range (16 to 235), and
// the transfer of light (the usual SDR curve, or HDR's PQ or HLG, mapped down to SDR for
// the screen).
struct VideoColour {
    enum class Matrix { Bt601, Bt709, Bt2020 };
    enum class Transfer { Sdr, Pq, Hlg };
    Matrix matrix = Matrix::Bt601;
    bool fullRange = false;
    Transfer transfer = Transfer::Sdr;
    // BT.2020 primaries, wider than the screen's: their colours are mapped into it.
    bool widePrimaries = false;

    bool operator==(const VideoColour&) const = default;
};

}  // namespace engine
