#!/usr/bin/env bash
# pixmill_bench.sh [BUILD_DIR]: converts a 4096 x 4096 raster (64 MiB) into
# the grey and the x window image at powers 1 and 0.5, and at power 1 with a
# given range (--range, no scan), and measures in the same run two floors:
# copying the input with cp, and pixmill_floor, a streaming two-pass
# converter (read in large pieces for the range, read again, map, write;
# one pass with a given range) with the same arithmetic.  The commands run
# interleaved round by round, each pixmill right after its floor, so that a
# slow moment of the machine falls on both sides of a pair.  Prints seconds
# (median of 7 rounds), and the ratios pixmill / floor and pixmill / cp as
# the MEDIAN OF THE PAIRED RATIOS (round by round), which holds on a shared
# machine where the medians of each side alone drift; and for --range the
# paired ratio to the same conversion with the scan.  The input stays in the page cache; every output is removed
# before its run.  Each pixmill output is checked against the floor's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -x "$build/src/converter/pixmill" ] || [ ! -x "$build/src/converter/mkraster" ] ||
   [ ! -x "$build/bench/pixmill_floor" ]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j2 --target pixmill mkraster pixmill_floor >/dev/null
fi
pixmill="$(realpath "$build/src/converter/pixmill")"
mkraster="$(realpath "$build/src/converter/mkraster")"
floor="$(realpath "$build/bench/pixmill_floor")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
w=4096 l=4096 runs=7
"$mkraster" in.raw $w $l
cat in.raw >/dev/null

# The commands, by name; each writes its own output.
names=(cp)
declare -A cmd
cmd[cp]="cp in.raw copy.raw"
for form in g x; do
  for power in 1 0.5; do
    cmd[floor-$form-$power]="$floor in.raw f$form$power.img $w $l $form $power"
    cmd[pixmill-$form-$power]="$pixmill in.raw p$form$power.img $w $l $form $power n"
    names+=("floor-$form-$power" "pixmill-$form-$power")
  done
  # The range covers the raster's (about 0 to 225), so the image is the
  # scanned one's but for the scale.
  cmd[floor-$form-range]="$floor in.raw f${form}r.img $w $l $form 1 0 256"
  cmd[pixmill-$form-range]="$pixmill in.raw p${form}r.img $w $l $form 1 n --range 0 256"
  names+=("floor-$form-range" "pixmill-$form-range")
done

# One round: every command once, in order, output removed first.  A failed
# run stops the benchmark instead of being timed.
declare -A times
for _ in $(seq $runs); do
  for name in "${names[@]}"; do
    set -- ${cmd[$name]}
    out=$3
    [ "$name" = cp ] && out=copy.raw
    rm -f "$out"
    sync -f . 2>/dev/null || true
    t0=$(date +%s%N)
    if ! "$@" >/dev/null; then
      echo "pixmill_bench: failed: $*" >&2
      exit 1
    fi
    t1=$(date +%s%N)
    times[$name]+="$((t1 - t0)) "
  done
done
for form in g x; do
  for power in 1 0.5 r; do
    cmp -s "f$form$power.img" "p$form$power.img" ||
      { echo "pixmill_bench: pixmill $form $power differs from the floor's image" >&2; exit 1; }
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
# The median over the rounds of A's time over B's in the same round.
paired() {
  paste -d ' ' <(echo "$1" | tr ' ' '\n' | grep .) <(echo "$2" | tr ' ' '\n' | grep .) |
    awk '{ print $1 / $2 }' | median
}
cpns=$(echo "${times[cp]}" | median)
printf 'pixmill benchmark: %dx%d raster (%d samples), %d interleaved rounds\n' $w $l $((w * l)) $runs
printf 'seconds: median of each side; ratios: median of the paired ratios\n'
printf '%-22s %9s %9s %13s %8s\n' "form power" "floor s" "pixmill s" "pixmill/floor" "x cp"
awk -v ns="$cpns" 'BEGIN { printf "%-22s %9.4f\n", "cp (64 MiB input)", ns / 1e9 }'
for form in g x; do
  for power in 1 0.5 range; do
    f=$(echo "${times[floor-$form-$power]}" | median)
    p=$(echo "${times[pixmill-$form-$power]}" | median)
    rf=$(paired "${times[pixmill-$form-$power]}" "${times[floor-$form-$power]}")
    rc=$(paired "${times[pixmill-$form-$power]}" "${times[cp]}")
    name="$form $power"
    [ $power = range ] && name="$form 1 --range 0 256"
    awk -v f="$f" -v p="$p" -v rf="$rf" -v rc="$rc" -v name="$name" \
      'BEGIN { printf "%-22s %9.4f %9.4f %13.2f %8.2f\n", name, f / 1e9, p / 1e9, rf, rc }'
  done
done
for form in g x; do
  r=$(paired "${times[pixmill-$form-range]}" "${times[pixmill-$form-1]}")
  echo "pixmill $form 1: --range / scanned range $r" | awk '{ printf "%s %s %s %s %s %s %s %.2f\n", $1, $2, $3, $4, $5, $6, $7, $8 }'
done
