#!/usr/bin/env bash
# The demo catalogue: the service's answers (demo/service-root) and a content pack for every
# book of demo/packs/versions.txt, made with the pack builder from the book's bundles, its
# page videos and its interactive content, all of which the build makes.
# usage: make-demo-catalogue.sh NURA_PACK VIDEOS_DIR CONTENT_DIR OUT
set -euo pipefail
pack=$1 videos=$2 content=$3 out=$4
cd "$(dirname "$0")/.."
rm -rf "$out"
mkdir -p "$out/packs"
cp -r demo/service-root/. "$out/"
while read -r book version; do
  [[ -z "$book" || "$book" == \#* ]] && continue
  with=()
  for video in "$videos"/qel_0$((30 + 10#$book))_*_2M.mp4; do
    [[ -f "$video" ]] && with+=(--with "$video")
  done
  with+=(--bundle "$content/qel_sub1_book$book")
  "$pack" --version "$version" "demo/packs/$book" "$out/packs/$book" "${with[@]}" > /dev/null
done < demo/packs/versions.txt
