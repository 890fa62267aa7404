#!/bin/bash
# Makes the American English voice files: every word of the phrase table spoken by espeak-ng (or
# a sound made by sox), as 22050 Hz 16-bit mono PCM WAV files, into OUTDIR.
#
# usage: tools/voice/make-voice.sh WORDS_PROGRAM OUTDIR
set -eu
words=$1
out=$2
rate=22050
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/voice"

opts=(-r $rate -c 1 -b 16 -e signed-integer)
gen() { local out=$1; shift; sox -n "${opts[@]}" "$out" "$@"; }    # out effects...
join() { local out=${*: -1}; sox "${@:1:$#-1}" "${opts[@]}" "$out"; }  # in... out

sound() {  # name kind
    local f="$tmp/voice/$1.WAV"
    case $2 in
        tone)    gen "$f" synth 5 sine 1000 vol 0.5 ;;
        beep)    gen "$f" synth 0.15 sine 880 vol 0.5 fade 0.01 0.15 0.02 ;;
        triple)  gen "$tmp/b.wav" synth 0.1 sine 880 vol 0.5 pad 0 0.06
                 join "$tmp/b.wav" "$tmp/b.wav" "$tmp/b.wav" "$f" ;;
        click)   gen "$f" synth 0.02 square 2000 vol 0.3 fade 0 0.02 0.015 ;;
        chime)   gen "$f" synth 0.35 sine 1320 vol 0.4 fade 0.005 0.35 0.25 ;;
        alert)   gen "$tmp/a.wav" synth 0.18 sine 660 vol 0.5 fade 0.005 0.18 0.05
                 gen "$tmp/c.wav" synth 0.3 sine 990 vol 0.5 fade 0.005 0.3 0.2
                 join "$tmp/a.wav" "$tmp/c.wav" "$f" ;;
        silence) gen "$f" trim 0 0.01 ;;
        space)   gen "$f" trim 0 0.15 ;;
        *) echo "make-voice: unknown sound $2" >&2; return 1 ;;
    esac
}

speak() {  # name text
    espeak-ng -v en-us -s 165 -w "$tmp/s.wav" -- "$2"
    # Without the silence espeak-ng puts around a word, so that chained words flow.
    sox "$tmp/s.wav" "${opts[@]}" "$tmp/voice/$1.WAV" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse pad 0 0.04
}

"$words" > "$tmp/words.txt"
while IFS=$'\t' read -r name text; do
    case $name in *[!A-Za-z0-9_]*|'') echo "make-voice: bad name '$name'" >&2; exit 1 ;; esac
    if [ "${text#@}" != "$text" ]; then sound "$name" "${text#@}"; else speak "$name" "$text"; fi
done < "$tmp/words.txt"

mkdir -p "$(dirname "$out")"
rm -rf "$out.new"
mv "$tmp/voice" "$out.new"
rm -rf "$out"
mv "$out.new" "$out"
