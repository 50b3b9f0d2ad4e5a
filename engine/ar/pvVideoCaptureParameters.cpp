/*
 * Settles the capture settings and maps modes to pixel sizes; the size functions also take modes
 * that check() would change, and fall back to 640 x 480.
 */
#include "engine/ar/pvVideoCaptureParameters.h"

namespace engine {

void pvVideoCaptureParameters::check() {
    useNativeCapture = true;
    // Overwrites any mirroring set in the scene.
    MirrorVideo = UseFrontal;
    if (videoCaptureMode <= 0) videoCaptureMode = 1;
    if (videoCaptureMode >= 3) videoCaptureMode = 2;
}

int pvVideoCaptureParameters::captureWidth(int mode) {
    switch (mode) {
        case 0: return 320;
        case 2: return 1280;
        case 3: return 1920;
        default: return 640;
    }
}

int pvVideoCaptureParameters::captureHeight(int mode) {
    switch (mode) {
        case 0: return 240;
        case 2: return 720;
        case 3: return 1080;
        default: return 480;
    }
}

}  // namespace engine
