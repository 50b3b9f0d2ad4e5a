#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the project need.
# Does nothing when every one of them is already installed.
set -euo pipefail

packages=(
  # toolchain and build
  g++ make cmake ninja-build pkg-config git
  # engine libraries
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libvorbis-dev
  # SHA-256 of the packs' files
  libssl-dev
  # window, drawing, input and sound output; the Korean font; a display for window tests
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-nanum xvfb xauth
  # GL ES 3 drawing through EGL, in a window or on Mesa's CPU rasteriser with no display
  libepoxy-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglm-dev
  # 3D models: glTF through tinygltf, its pictures through stb, its compressed meshes through Draco
  libtinygltf-dev libstb-dev libdraco-dev
  # the page tracker
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-features2d-dev libopencv-calib3d-dev
  libopencv-flann-dev libopencv-videoio-dev
  # a camera picture from a file, shrunk row by row as it is decoded
  libpng-dev libjpeg62-turbo-dev
  # video: decoding, and the demo videos' encoding (H.264 through libx264, AAC)
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # content bundles (zip archives) and vector animations (Lottie)
  libzip-dev librlottie-dev
  # the content service
  libcpp-httplib-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev curl
  # the video benchmark's reference decoder
  ffmpeg
  # the tracker benchmark's real photographs and illustrations, which nobody here drew
  mate-backgrounds
  # the web server the pack download's fault suite and benchmark run against
  nginx-light
  # the demo content's narration: Korean speech
  espeak-ng
  # the package and its checks: dpkg-shlibdeps, the desktop entry's and metainfo's validators
  dpkg-dev desktop-file-utils appstream
  # the sources' style, checked by the suite
  clang-format
  # make fuzz: clang and its libFuzzer runtime
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another install (a fresh machine's updates at boot, say) may hold the package lock: apt
# waits for it, up to the timeout, instead of failing at once.
lock_wait=(-o DPkg::Lock::Timeout=300)
echo "bootstrap: if another package install holds the lock, waiting for it (up to 5 minutes)"
"${as_root[@]}" apt-get "${lock_wait[@]}" update -q
"${as_root[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
