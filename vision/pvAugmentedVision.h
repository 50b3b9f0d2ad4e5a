/* The page tracker: natural-image targets found in camera frames, with their pose. A plain
 * C interface, so that any caller can load it; every call runs on the caller's thread and
 * calls do not overlap. Records are in native byte order. */
#ifndef PV_AUGMENTED_VISION_H
#define PV_AUGMENTED_VISION_H

#include <stdint.h>

#if defined(__GNUC__)
#define PV_API __attribute__((visibility("default")))
#else
#define PV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A frame handed to the tracker: width x height pixels at m_imageData, 4-byte RGBA pixels
 * (colour type 4) in rows of m_iWStep bytes (0: width x 4). */
typedef struct pvImage {
    int32_t m_width;
    int32_t m_height;
    unsigned char* m_imageData;
    int32_t m_iWStep;
    int32_t m_colorType;
    int32_t m_type;
    int32_t m_flippedHorizontaly;
} pvImage;

/* One target found in the frame last tracked: its number (in the order added, from 0),
 * its position in camera space (x right, y down the picture, z toward the viewer, so that
 * a target ahead has a negative z; in the units of its real width), and its rotation in
 * the viewer's frame with y up (a target seen square-on is not turned; angles in degrees
 * about x, y and z, applied z, then x, then y; and as a quaternion x, y, z, w). */
typedef struct pvMarkerInfo {
    int32_t markerID;
    float position[3];
    float euler[3];
    float rotation[4];
} pvMarkerInfo;

/* Sets the tracker up for frames of the capture size, processed at the processing size
 * (at most 320 across), seen with that vertical field of view (radians). 1 on success. */
PV_API int32_t pvNaturalImageInitialize(int32_t captureWidth, int32_t captureHeight, int32_t processingWidth, int32_t processingHeight,
                                        float fieldOfView);
/* Adds a target from its classifier bytes (made by `nura-pack --classifier`) and the real
 * width of the printed picture; 1 when added (it takes the next number), 0 when refused. */
PV_API int32_t pvNaturalImageAddTarget(const unsigned char* classifier, int32_t length, float realWidth);
/* Looks for the targets in one frame; filter strength 0 takes each pose as found, higher
 * values smooth a target's pose over the frames it stays found. 1 when the frame was
 * tracked, 0 when it was refused. */
PV_API int32_t pvNaturalImageTrack(pvImage* image, int32_t filterStrength);
/* How many targets the frame last tracked holds. */
PV_API int32_t pvNaturalImageGetNumber(void);
/* Fills the record of finding `index` (0 .. number - 1); anything else leaves it alone. */
PV_API void pvNaturalImageGetInfo(int32_t index, pvMarkerInfo* info);
/* Frees the tracker and its targets; a later Initialize starts afresh. */
PV_API void pvNaturalImageRelease(void);
/* Copies the camera's latest frame into a buffer of the camera's width x height RGBA
 * pixels; 1 when a frame was copied, 0 when there is no camera or no frame yet. */
PV_API int32_t pvCamera_getImage(unsigned char* buffer);

#ifdef __cplusplus
}
#endif

#endif
