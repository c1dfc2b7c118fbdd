#!/usr/bin/env bash
# Runs every benchmark beside its reference and writes bench/REPORT.md.
#   bash scripts/bench-report.sh            three table sizes (20 k, 200 k, 1.3 M records)
#   DISKORA_REPORT_SIZES="20k 200k" ...     fewer sizes (the 1.3 M run takes several minutes)
# It builds the benchmarks in Release into build-bench/ (or $DISKORA_BENCH_BUILD), installs
# the reference tools it needs (mpv, flac) when they are missing, and takes the machine's
# cores, load and the date into the report.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DISKORA_BENCH_BUILD:-$here/build-bench}"
jobs="${DISKORA_JOBS:-$(nproc)}"
report="$here/bench/REPORT.md"
sizes="${DISKORA_REPORT_SIZES:-20k 200k 1.3M}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

missing=()
for tool in mpv flac; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target benchmarks DISKORAX >/dev/null
bin="$build/bin"

load() { cut -d' ' -f1-3 /proc/loadavg; }
load_start="$(load)"
started="$(date -u '+%Y-%m-%d %H:%M UTC')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# ---- the table engine against SQLite --------------------------------------------------------
scale_of() { case "$1" in 20k) echo 0.0154;; 200k) echo 0.154;; 1.3M) echo 1;; esac; }
for size in $sizes; do
  (cd "$work" && DISKORA_BENCH_SCALE="$(scale_of "$size")" "$bin/catalogue_bench" \
    --benchmark_format=console >"$work/tables-$size.txt" 2>&1)
done

limit_of() {  # the limit a fair comparison must meet, or "-"
  case "$1|$2" in
    "seek|sqlite fair") echo 0.3;; "walk|sqlite fair") echo 0.6;; "reindex|sqlite fair") echo 0.8;;
    "append|sqlite fair") echo 0.8;; "durable|sqlite fair") echo 1.0;; *) echo -;;
  esac
}

# ---- the player's sound path against mpv ------------------------------------------------------
cue="$bin/demo/DEMODISC.CUE"
binfile="$bin/demo/DEMODISC.BIN"
flac --silent --force --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 \
  --sample-rate=44100 -o "$work/disc.flac" "$binfile"
flac --silent --force -d -o "$work/disc.wav" "$work/disc.flac"
disc_seconds="$(awk -v b="$(stat -c %s "$binfile")" 'BEGIN { printf "%.3f", b / 176400 }')"
(cd "$work" && "$bin/cdaudio_bench" --benchmark_format=json >"$work/cdaudio.json" 2>"$work/cdaudio.err")
counter() {  # benchmark name prefix, counter
  python3 - "$work/cdaudio.json" "$1" "$2" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for b in data["benchmarks"]:
    if b["name"].startswith(sys.argv[2]) and sys.argv[3] in b:
        print("%.4f" % b[sys.argv[3]]); break
else:
    print("0")
PY
}
mpv_play() {  # file -> "cpu_percent rss_mb"
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" mpv --no-config --really-quiet --no-video --ao=null \
    --length=8 "$1" >/dev/null 2>&1 || true
  awk '{ printf "%.2f %.1f", 100 * ($2 + $3) / $1, $4 / 1024 }' "$work/time.txt"
}
read -r mpv_wav_cpu mpv_wav_rss <<<"$(mpv_play "$work/disc.wav")"
read -r mpv_flac_cpu mpv_flac_rss <<<"$(mpv_play "$work/disc.flac")"

# ---- reading an image against a plain copy; FLAC decoding against flac -d ---------------------
seconds() {  # wall seconds of a command, to the microsecond
  local t0 t1
  t0="$(date +%s.%N)"; "$@" >/dev/null 2>&1 || true; t1="$(date +%s.%N)"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }'
}
copy_twenty() { for _ in $(seq 1 20); do cat "$binfile"; done; }
copy_twenty >/dev/null
copy_seconds="$(seconds copy_twenty)"
copy_x="$(awk -v d="$disc_seconds" -v t="$copy_seconds" 'BEGIN { printf "%.0f", (t > 0 ? 20 * d / t : 0) }')"
flac_seconds="$(seconds flac --silent --force -d -o /dev/null "$work/disc.flac")"
flac_x="$(awk -v d="$disc_seconds" -v t="$flac_seconds" 'BEGIN { printf "%.0f", (t > 0 ? d / t : 0) }')"

# ---- start-up: the player's first window against mpv's start on the same disc -----------------
startup() {
  local shots="$work/shots" best=""
  for run in 1 2 3; do
    rm -rf "$shots" "$work/home"; mkdir -p "$shots" "$work/home"
    local t0 t1 pid
    t0="$(date +%s.%N)"
    XDG_DATA_HOME="$work/home" DISKORA_BACKEND=headless DISKORA_AUDIO=null DISKORA_CDAUDIO="$cue" \
      DISKORA_SCREENSHOT_DIR="$shots" "$bin/DISKORAX" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 400); do
      compgen -G "$shots/*.png" >/dev/null && break
      sleep 0.01
    done
    t1="$(date +%s.%N)"
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local s; s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
    best="$(awk -v a="$best" -v b="$s" 'BEGIN { print (a == "" || b < a) ? b : a }')"
  done
  echo "$best"
}
player_start="$(startup)"
mpv_start="$(seconds mpv --no-config --really-quiet --no-video --ao=null --length=0.05 "$work/disc.wav")"

# ---- the gap between program entries ----------------------------------------------------------
gap_rows=""
if [ -x "$bin/gapless_bench" ]; then
  (cd "$work" && "$bin/gapless_bench" >"$work/gapless.txt" 2>&1) || true
fi

load_end="$(load)"

# ---- the report --------------------------------------------------------------------------------
{
  echo "# Benchmark report"
  echo
  echo "Made by \`bash scripts/bench-report.sh\` on $started: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')),"
  echo "load $load_start at the start and $load_end at the end, $(uname -sr), Release build."
  echo "Other programs may share the machine: the load says how much. Ratios are ours ÷ the reference"
  echo "(below 1: we are faster or smaller)."
  echo
  echo "## Table engine against SQLite"
  echo
  echo "The catalogue's workload (\`catalogue_bench\`): discs with four indexes and twelve tracks each with one."
  echo "Three interleaved rounds of every phase; engine ÷ SQLite as min / median / max of the per-round"
  echo "ratios. SQLite *fair*: DELETE journal and synchronous FULL (the engine's Flush is fdatasync'ed), a"
  echo "18 MB page cache (the engine's caches), memory-mapped reads, no mutexes; its seek inside one read"
  echo "transaction. SQLite *default*: as it opens (2 MB cache, pread, serialized mutexes), seek in"
  echo "autocommit. *durable*: each record committed on its own (engine: table and indexes flushed after"
  echo "every record; SQLite: every INSERT its own transaction), 1 300 records into a new catalogue."
  echo "*seek*: 100 000 look-ups of a disc by its identity (engine: blank record, key put, Seek, Found, the"
  echo "record read into its buffer; SQLite: SELECT * ... WHERE cd_id = ? LIMIT 1, a column read). *walk*:"
  echo "every record of both tables in index order with every field's bytes looked at (engine: GetFieldView,"
  echo "SQLite: sqlite3_column_bytes; neither copies). *reindex*: every index of both tables built anew."
  echo
  echo "| records | phase | against | engine s | SQLite s | min | median | max | limit | met |"
  echo "|---:|---|---|---:|---:|---:|---:|---:|---:|---|"
  for size in $sizes; do
    grep '^ratio|' "$work/tables-$size.txt" | while IFS='|' read -r _ records phase against e q mn md mx n; do
      lim="$(limit_of "$phase" "$against")"
      met="-"
      [ "$lim" != "-" ] && met="$(awk -v m="$mx" -v l="$lim" 'BEGIN { print (m <= l) ? "yes" : "no" }')"
      printf '| %s | %s | %s | %.3f | %.3f | %.2f | %.2f | %.2f | %s | %s |\n' "$records" "$phase" "$against" "$e" "$q" "$mn" "$md" "$mx" "$lim" "$met"
    done
  done
  echo
  echo "Memory peak of each phase (anonymous memory above the phase's start, MB, median of the rounds):"
  echo
  echo "| records | phase | engine | SQLite fair | SQLite default | engine ÷ fair |"
  echo "|---:|---|---:|---:|---:|---:|"
  for size in $sizes; do
    grep '^memory|' "$work/tables-$size.txt" | while IFS='|' read -r _ records phase e f d; do
      printf '| %s | %s | %.1f | %.1f | %.1f | %s |\n' "$records" "$phase" "$e" "$f" "$d" "$(ratio "$e" "$f")"
    done
  done
  echo
  echo "## Playing: the player's sound path against mpv"
  echo
  echo "The \"cdaudio\" device playing the demo disc ($disc_seconds s) into an output that keeps real time"
  echo "(\`cdaudio_bench\` PlayRealTime: reading, decoding, handing the sound out), against mpv playing the"
  echo "same audio with its null output (8 s, \`/usr/bin/time\`). CPU in % of one core; resident memory."
  echo
  echo "| audio | ours CPU % | mpv CPU % | ratio | ours MB | mpv MB | ratio |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  for form in "WAV|1|$mpv_wav_cpu|$mpv_wav_rss" "FLAC|2|$mpv_flac_cpu|$mpv_flac_rss"; do
    IFS='|' read -r name arg mc mr <<<"$form"
    oc="$(counter "PlayRealTime/$arg" cpu_percent)"; orss="$(counter "PlayRealTime/$arg" rss_mb)"
    printf '| %s | %.2f | %.2f | %s | %.1f | %.1f | %s |\n' "$name" "$oc" "$mc" "$(ratio "$oc" "$mc")" "$orss" "$mr" "$(ratio "$orss" "$mr")"
  done
  echo
  echo "## Reading a disc image; decoding FLAC"
  echo
  echo "The whole demo disc played into an output that takes everything at once (\`cdaudio_bench\`"
  echo "ReadUnthrottled), in times real time, against a plain copy of the bin from the page cache (\`cat\`)"
  echo "and against \`flac -d\` decoding the same audio. Ratio: the reference's speed ÷ ours (above 1: the"
  echo "reference is faster)."
  echo
  echo "| what | ours × real time | reference | reference × real time | ratio |"
  echo "|---|---:|---|---:|---:|"
  ob="$(counter "ReadUnthrottled/0" x_real_time)"; of="$(counter "ReadUnthrottled/2" x_real_time)"
  printf '| bin image | %.0f | cat (page cache) | %s | %s |\n' "$ob" "$copy_x" "$(ratio "$copy_x" "$ob")"
  printf '| FLAC image | %.0f | flac -d | %s | %s |\n' "$of" "$flac_x" "$(ratio "$flac_x" "$of")"
  echo
  echo "## Start-up"
  echo
  echo "From the start of \`DISKORAX\` (headless, the demo disc in the drive) to its first window drawn, best"
  echo "of three, against mpv's start-to-end on the same disc (0.05 s of it)."
  echo
  echo "| ours s | mpv s | ratio |"
  echo "|---:|---:|---:|"
  printf '| %s | %s | %s |\n' "$player_start" "$mpv_start" "$(ratio "$player_start" "$mpv_start")"
  echo
  echo "## The gap between program entries"
  echo
  if [ -s "$work/gapless.txt" ]; then
    summary="$(grep '^gapless_bench:' "$work/gapless.txt" | tail -1)"
    field() { sed -n "s/.*[ ]$1=\([^ ]*\).*/\1/p" <<<"$summary"; }
    echo "A programmed order played as the player drives it (\`gapless_bench\`), against the tracks laid"
    echo "end to end as they lie on the disc (the reference: no silence and no frame out of place)."
    echo
    echo "| entries | silence between entries, frames | frames lost or wrong | Play latency median / max, ms | reference | result |"
    echo "|---:|---:|---:|---:|---|---|"
    printf '| %s | %s | %s | %s / %s | 0 / 0 frames | %s |\n' "$(field entries)" "$(field gap_frames)" \
      "$(field wrong_frames)" "$(field play_latency_ms_median)" "$(field play_latency_ms_max)" "$(field result)"
    echo
    echo '```'
    grep -v '^\s*$' "$work/gapless.txt" | tail -12
    echo '```'
  else
    echo "Not yet measured: \`gapless_bench\` (bench/cdaudio/gapless_bench.cpp) is not on main yet."
  fi
} >"$report"
echo "wrote $report"
