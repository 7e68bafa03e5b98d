#!/usr/bin/env bash
# Makes the small movie files the movie tests read, and sizes.txt with the picture size each is meant
# to report (width and height; 0 0 for a file with sound alone; "none" for a file that is no movie).
# Run by hand when a movie must change (needs ffmpeg); the files are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"

picture=(-f lavfi -i "color=c=navy:s=320x240:d=0.2:r=5")
sound=(-f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.2")
quiet=(-hide_banner -loglevel error -y -bitexact)

# The picture's track first, its index at the front of the file.
ffmpeg "${quiet[@]}" "${picture[@]}" "${sound[@]}" -map 0:v -map 1:a -c:v mpeg4 -c:a pcm_s16le \
  -movflags +faststart picture-first.mov
# The sound's track first, the index at the end.
ffmpeg "${quiet[@]}" "${picture[@]}" "${sound[@]}" -map 1:a -map 0:v -c:v mpeg4 -c:a pcm_s16le picture-last.mov
# Filmed upright: stored 320 by 240, shown turned a quarter. The turn is written as the track's
# display matrix, which this ffmpeg writes only when it copies a track.
upright=$(mktemp --suffix=.mov)
trap 'rm -f "$upright"' EXIT
ffmpeg "${quiet[@]}" "${picture[@]}" -c:v mpeg4 "$upright"
ffmpeg "${quiet[@]}" -i "$upright" -c copy -metadata:s:v:0 rotate=90 rotated.mov
ffmpeg "${quiet[@]}" "${sound[@]}" -c:a pcm_s16le sound-only.mov
printf 'This is a text file with a movie name.\n' > not-a-movie.mov
: > empty.mov

cat > sizes.txt <<'SIZES'
picture-first.mov 320 240
picture-last.mov 320 240
rotated.mov 240 320
sound-only.mov 0 0
not-a-movie.mov none
empty.mov none
SIZES
