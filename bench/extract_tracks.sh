#!/usr/bin/env bash
# Several tracks in one pass: the video, the two audio tracks and the
# subtitles of a film written each to its own form by one quillon-cli export
# --tracks call, against one mkvextract tracks call doing the same, in one
# run, warm cache, each run writing new files (the last run's outputs are
# deleted and the disk synced before it, outside the timing); our check of the film for reference (the full check every
# export starts with, reading the film twice: the scan and the CRC-32s; the
# memory target is measured against it). The outputs
# are compared byte for byte with mkvextract's first.
#
# Targets: no slower than mkvextract; peak memory at most 1.25x our check.
#
# Usage: bench/extract_tracks.sh [FILM]   (default: bench/data/ffmpeg_film.mkv,
#                                           made by bench/make_ffmpeg_film.sh)
# Environment: QUILLON_CLI (default build-bench/quillon-cli), RUNS (default 5),
#              TMPDIR (where the outputs go; removed at the end).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/measure.sh"
film="${1:-$here/data/ffmpeg_film.mkv}"
cli="${QUILLON_CLI:-$root/build-bench/quillon-cli}"
runs="${RUNS:-5}"
require_cli "$cli"
require_tools hyperfine mkvextract mkvmerge jq cmp
[[ -f "$film" ]] || { echo "no file $film (bench/make_ffmpeg_film.sh makes it)" >&2; exit 2; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/extract-tracks-bench.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

# Every track with a form of its own: "ID NUMBER EXTENSION" per line.
mapfile -t tracks < <(mkvmerge -J "$film" | jq -r '.tracks[] | "\(.id) \(.properties.number) \(.properties.codec_id)"' |
    awk '{ ext = ""
           if ($3 == "V_MPEG4/ISO/AVC") ext = "h264"; else if ($3 == "V_MPEGH/ISO/HEVC") ext = "h265"
           else if ($3 == "A_AC3") ext = "ac3"; else if ($3 ~ /^A_AAC/) ext = "aac"; else if ($3 == "S_TEXT/UTF8") ext = "srt"
           if (ext != "") print $1, $2, ext }')
[[ ${#tracks[@]} -ge 2 ]] || { echo "$film has fewer than two tracks to extract" >&2; exit 2; }
ours="" theirs=""
for t in "${tracks[@]}"; do
    read -r id number ext <<< "$t"
    ours+="${ours:+,}$number:$tmp/ours/$number.$ext"
    theirs+=" $id:$tmp/theirs/$number.$ext"
done
f="$(printf %q "$film")"
q="$(printf %q "$cli")"

declare -A mean sd rss
echo "film: $film ($(stat -c %s "$film") bytes); tracks (ID number form): ${tracks[*]}"
cat "$film" > /dev/null
mkdir "$tmp/ours" "$tmp/theirs"
measure 1 "quillon-cli export --tracks" "$q export $f --tracks $ours --overwrite" "$tmp/ours"
measure 2 "mkvextract tracks" "mkvextract $f tracks$theirs" "$tmp/theirs"
measure 3 "quillon-cli check" "$q check $f" ""

for t in "${tracks[@]}"; do
    read -r id number ext <<< "$t"
    if cmp -s "$tmp/ours/$number.$ext" "$tmp/theirs/$number.$ext"; then same="identical"
    elif [[ $ext == srt ]] && cmp -s <(tr -d '\r' < "$tmp/ours/$number.$ext") <(sed '1s/^\xEF\xBB\xBF//' "$tmp/theirs/$number.$ext"); then
        same="identical but for the line ends (ours CR LF) and mkvextract's byte-order mark"
    else same="DIFFERENT"; fi
    echo "track $number ($ext): $(stat -c %s "$tmp/ours/$number.$ext") bytes, $same to mkvextract's"
done
echo
printf '%-30s %10s %10s %12s\n' "" "mean s" "sd s" "peak MB"
for label in "quillon-cli export --tracks" "mkvextract tracks" "quillon-cli check"; do
    printf '%-30s %10.3f %10.3f %12.1f\n' "$label" "${mean[$label]}" "${sd[$label]}" "$(echo "${rss[$label]} / 1024" | bc -l)"
done
echo
echo "time ours / mkvextract: $(echo "${mean[quillon-cli export --tracks]} / ${mean[mkvextract tracks]}" | bc -l | cut -c1-5) (target <= 1)"
echo "peak memory ours / our check: $(echo "${rss[quillon-cli export --tracks]} / ${rss[quillon-cli check]}" | bc -l | cut -c1-5) (target <= 1.25)"
