#!/usr/bin/env bash
# The stream's speed, measured: makes a deterministic file of "PREFIX LOCAL"
# lines (old prefixes in and out of the lengthened bands, new, mobile,
# unknown), then times, rounds interleaved, cat (the I/O floor), the same
# conversion as an awk script under mawk and gawk, and prevod, all writing to
# /dev/null. Prints MB/s, lines/s and the ratios to cat and to mawk, checks
# that prevod and awk give byte-identical output, and gives prevod's peak
# memory for the file and for ten times it through a pipe. In the same rounds,
# prevod --csv on a CSV of about 1 GB made from the same numbers (a quoted
# name, the number, an address; CRLF), with its MB/s beside the stream's and
# its peak memory. Then the stream on 1, 2, 4, 8 and all cores (taskset),
# beside cat on as many, and beside another prevod (--compare, an older build)
# in the same rounds; the CSV beside that prevod's too; and the two on the
# lines neither of them reports or warns of, and a CSV of them: the same
# work for both.
#
#   bench/stream_bench.sh [--lines N] [--rounds N] [--prevod PATH] [--dir DIR]
#                         [--csv-mb N] [--compare PATH]
#
# Defaults: 10000000 lines, 5 rounds, build/default/cli/prevod, a directory
# under /tmp, a CSV of 1000 MB (0: none), nothing to compare. Public tools
# only: bash, awk, /usr/bin/time, cmp, taskset.
set -euo pipefail

lines=10000000
rounds=5
csv_mb=1000
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prevod="$here/../build/default/cli/prevod"
dir=""
compare=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --lines) lines=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --prevod) prevod=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --csv-mb) csv_mb=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    -h | --help) sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "stream_bench: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in mawk gawk /usr/bin/time cmp taskset; do
  command -v "$tool" >/dev/null || { echo "stream_bench: needs $tool (scripts/install-deps.sh bench)" >&2; exit 2; }
done
[[ -x $prevod ]] || { echo "stream_bench: no prevod at $prevod (build it first)" >&2; exit 2; }
if [[ -z $dir ]]; then
  dir=$(mktemp -d /tmp/stream_bench.XXXXXX)
  trap 'rm -rf "$dir"' EXIT
fi
input="$dir/numbers.txt"

# The conversion an administrator would write: the table's old prefixes and
# the four bands of lengthened local numbers (both ends excluded), leaving
# the numbers that are today's as well, their four-digit prefix separated
# (0943, 0944, 0963-0969, 0862, 0867, 0819 and six digits: ambiguous,
# reported by prevod).
read -r -d '' convert <<'AWK' || true
BEGIN {
  n = split("088 048 0867 048 0935 054 0936 054 0938 054 0937 054 07 02 0709 031 " \
            "0707 031 0706 031 0708 031 0933 057 0939 057 0932 057 0931 057 0943 055 " \
            "095 055 087 037 0814 037 0818 035 0819 035 0817 035 0816 035 0968 052 " \
            "092 052 0964 052 0963 052 0969 052 0827 042 0822 042 0825 042 091 051 " \
            "0934 051 0862 046 0941 058 0942 058 0801 034 0703 034 0802 034 0944 053 " \
            "0966 053 0965 053 0813 036 0812 036 0810 036 0811 036", t, " ")
  for (i = 1; i < n; i += 2) map[t[i]] = t[i + 1]
}
$1 ~ /^(094[34]|096[3-9]|086[27]|0819)$/ && length($2) == 6 { print; next }
$1 in map {
  v = $2 + 0
  lead = ""
  if ($1 == "0814") {
    if (v > 20000 && v < 39999) lead = "63"
    else if (v > 400000 && v < 499999) lead = "6"
  } else if ($1 == "087") {
    if (v > 30000 && v < 39999) lead = "73"
    else if (v > 400000 && v < 499999) lead = "7"
  }
  print map[$1] " " lead $2
  next
}
{ print }
AWK

# Deterministic lines from a linear congruential generator, in the mix of an
# old address book: a third in or near the lengthened bands, a third other
# old prefixes, the rest new, mobile and unknown.
read -r -d '' generate <<'AWK' || true
BEGIN {
  split("088 0867 0935 0936 0938 0937 07 0709 0707 0706 0708 0933 0939 0932 0931 0943 " \
        "095 0818 0819 0817 0816 0968 092 0964 0963 0969 0827 0822 0825 091 0934 0862 " \
        "0941 0942 0801 0703 0802 0944 0966 0965 0813 0812 0810 0811", old, " ")
  split("048 054 02 031 057 055 037 035 052 042 051 046 058 034 053 036", new, " ")
  split("0905 0903 0904 0907", mobile, " ")
  split("0999 0800 0123 0600", unknown, " ")
  # 69069 keeps every product exact in awk's doubles; the high bits are
  # the good ones.
  seed = 20010701
  for (i = 0; i < lines; i++) {
    seed = (seed * 69069 + 1) % 4294967296
    kind = int(seed / 268435456)
    seed = (seed * 69069 + 1) % 4294967296
    r = int(seed / 256)
    if (kind < 2) print "0814 " (20000 + r % 20001)        # in band and its edges
    else if (kind < 3) print "0814 " (400000 + r % 100001)
    else if (kind < 4) print "087 " (30000 + r % 10001)
    else if (kind < 5) print "087 " (400000 + r % 100001)
    else if (kind < 6) print "0814 " (500000 + r % 400000)  # out of band
    else if (kind < 11) print old[1 + r % 44] " " (100000 + r % 900000)
    else if (kind < 13) print new[1 + r % 16] " " (1000000 + r % 9000000)
    else if (kind < 15) print mobile[1 + r % 4] " " (100000 + r % 900000)
    else print unknown[1 + r % 4] " " (10000 + r % 90000)
  }
}
AWK

echo "== making $lines lines in $input"
mawk -v lines="$lines" "$generate" >"$input"
bytes=$(stat -c %s "$input")
echo "   $bytes bytes"

echo "== checking that prevod and awk give the same bytes"
mawk "$convert" "$input" >"$dir/awk.out"
"$prevod" <"$input" >"$dir/prevod.out" 2>"$dir/prevod.err" || true
cmp "$dir/awk.out" "$dir/prevod.out"
gawk "$convert" "$input" | cmp - "$dir/awk.out"
echo "   identical ($(tail -n 1 "$dir/prevod.err"))"
rm -f "$dir/awk.out"

# A CSV of the lines of $1 as the third column, the lines repeated until it
# holds csv_mb MB, written to $2; passes says how many times.
make_csv() {
  printf '\xc4\x8c\xc3\xadslo;Meno;Telef\xc3\xb3n;Adresa\r\n' >"$2"
  passes=0
  while [[ $(stat -c %s "$2") -lt $((csv_mb * 1000000)) ]]; do
    mawk -v pass="$passes" -v lines="$lines" '{ n = pass * lines + NR
      printf "%d;\"Nov\303\241k %d, J\303\241n\";%s;Hlavn\303\241 %d, Nitra\r\n", n, n, $0, n % 1000 }' \
      "$1" >>"$2"
    passes=$((passes + 1))
  done
}

# The CSV: the numbers as the third column; its converted column must be the
# stream's output as many times.
csv=""
if [[ $csv_mb -gt 0 ]]; then
  csv="$dir/kontakty.csv"
  echo "== making a CSV of at least $csv_mb MB from the same numbers"
  make_csv "$input" "$csv"
  csv_bytes=$(stat -c %s "$csv")
  echo "   $csv_bytes bytes, $((passes * lines)) records"
  # prevod exits 1 for the unknown prefixes; cmp decides.
  (set +o pipefail
    "$prevod" --csv "$csv" --column Telefón 2>"$dir/csv.err" | tail -n +2 | cut -d';' -f3 |
      tr -d '\r' | cmp - <(for ((i = 0; i < passes; i++)); do cat "$dir/prevod.out"; done))
  echo "   its number column converts exactly as the stream ($(tail -n 1 "$dir/csv.err"))"
fi
rm -f "$dir/prevod.out"

# One timed run: wall seconds (from the clock, finer than time's) and peak RSS.
declare -A best worst rss
run() {
  local name=$1
  shift
  local start end seconds kb
  start=$(date +%s%N)
  /usr/bin/time -o "$dir/time" -f %M "$@" <"$input" >/dev/null 2>/dev/null || true
  end=$(date +%s%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
  kb=$(tail -n 1 "$dir/time")
  if [[ -z ${best[$name]:-} ]] || awk -v a="$seconds" -v b="${best[$name]}" 'BEGIN { exit !(a < b) }'; then
    best[$name]=$seconds
  fi
  if [[ -z ${worst[$name]:-} ]] || awk -v a="$seconds" -v b="${worst[$name]}" 'BEGIN { exit !(a > b) }'; then
    worst[$name]=$seconds
  fi
  rss[$name]=$kb
}

tools=(cat mawk gawk prevod)
echo "== $rounds rounds, interleaved"
cat "$input" >/dev/null  # into the page cache
for ((round = 1; round <= rounds; round++)); do
  run cat cat
  run mawk mawk "$convert"
  run gawk gawk "$convert"
  run prevod "$prevod"
  [[ -z $csv ]] || run csv "$prevod" --csv "$csv" --column Telefón
  [[ -z $csv || -z $compare ]] || run comparecsv "$compare" --csv "$csv" --column Telefón
  echo "   round $round: cat ${best[cat]}s mawk ${best[mawk]}s gawk ${best[gawk]}s prevod ${best[prevod]}s${csv:+ csv ${best[csv]}s} (best so far)"
done

echo
echo "== best of $rounds rounds: $lines lines, $bytes bytes, $(nproc) cores"
printf '%-8s %10s %10s %14s %12s %10s %10s %12s\n' tool seconds MB/s lines/s "vs cat" "vs mawk" worst "peak RSS KB"
for tool in "${tools[@]}"; do
  awk -v tool="$tool" -v s="${best[$tool]}" -v w="${worst[$tool]}" -v cat="${best[cat]}" \
      -v mawk="${best[mawk]}" -v bytes="$bytes" -v lines="$lines" -v rss="${rss[$tool]}" 'BEGIN {
    printf "%-8s %10.3f %10.0f %14.0f %11.3fx %9.2fx %10.3f %12d\n", tool, s, bytes / s / 1e6,
      lines / s, cat / s, mawk / s, w, rss
  }'
done

if [[ -n $csv ]]; then
  echo
  echo "== prevod --csv, best of $rounds rounds: $csv_bytes bytes"
  awk -v s="${best[csv]}" -v w="${worst[csv]}" -v bytes="$csv_bytes" -v stream="${best[prevod]}" \
      -v streamBytes="$bytes" -v rss="${rss[csv]}" 'BEGIN {
    mbs = bytes / s / 1e6
    streamMbs = streamBytes / stream / 1e6
    printf "   %.3f s (worst %.3f s), %.0f MB/s; the stream %.0f MB/s: %.2fx of it; peak RSS %d KB\n",
      s, w, mbs, streamMbs, mbs / streamMbs, rss
  }'
fi

if [[ -n $csv && -n $compare ]]; then
  awk -v a="${best[csv]}" -v b="${best[comparecsv]}" 'BEGIN {
    printf "   beside --compare in the same rounds: %.3f s against %.3f s: %.3fx its time\n", a, b, a / b }'
fi

# The stream by cores: the first 1, 2, 4, 8 and all usable ones.
cpus=$(taskset -pc $$ | sed 's/.*: //')
first_cpus() {  # the first N cpus of the usable list, as a list for taskset
  local n=$1 list=() part a b
  IFS=, read -ra parts <<<"$cpus"
  for part in "${parts[@]}"; do
    a=${part%-*}; b=${part#*-}
    for ((c = a; c <= b && ${#list[@]} < n; c++)); do list+=("$c"); done
  done
  (IFS=,; echo "${list[*]}")
}
all=$(nproc)
counts=()
for n in 1 2 4 8; do [[ $n -lt $all ]] && counts+=("$n"); done
counts+=("$all")
per_core_tools=(cat prevod)
[[ -n $compare ]] && per_core_tools+=(compare)
echo
echo "== by cores, best of $rounds rounds, interleaved"
for ((round = 1; round <= rounds; round++)); do
  for n in "${counts[@]}"; do
    set=$(first_cpus "$n")
    run "cat@$n" taskset -c "$set" cat
    run "prevod@$n" taskset -c "$set" "$prevod"
    [[ -z $compare ]] || run "compare@$n" taskset -c "$set" "$compare"
  done
done
printf '%-6s %10s %10s %10s %10s' cores "cat s" "prevod s" "MB/s" "vs cat"
[[ -z $compare ]] || printf ' %12s %10s %12s' "compare s" "vs cat" "prevod gain"
echo
for n in "${counts[@]}"; do
  awk -v n="$n" -v c="${best[cat@$n]}" -v p="${best[prevod@$n]}" -v o="${best[compare@$n]:-0}" \
      -v bytes="$bytes" -v cmp="${compare:+1}" 'BEGIN {
    printf "%-6d %10.3f %10.3f %10.0f %9.3fx", n, c, p, bytes / p / 1e6, c / p
    if (cmp) printf " %12.3f %9.3fx %11.2fx", o, c / o, o / p
    printf "\n"
  }'
done

# The same work for both builds: the lines of which neither says anything
# (the others are reported or warned of, by one of them at least), whose
# output is the same; the difference is then the engine's, not what the
# builds have to say.
if [[ -n $compare ]]; then
  quiet="$dir/quiet.txt"
  { "$prevod" <"$input" 2>&1 >/dev/null; "$compare" <"$input" 2>&1 >/dev/null; } |
    sed -n 's/^prevod: (standard input):\([0-9]*\):.*/\1/p' | sort -n -u >"$dir/said.txt" || true
  awk 'NR == FNR { said[$1] = 1; next } !(FNR in said)' "$dir/said.txt" "$input" >"$quiet"
  quiet_lines=$(wc -l <"$quiet")
  quiet_bytes=$(stat -c %s "$quiet")
  if cmp -s <("$prevod" <"$quiet" 2>/dev/null) <("$compare" <"$quiet" 2>/dev/null); then
    same=yes
  else
    same=no
  fi
  # And a CSV of them, made as the CSV above.
  quiet_csv=""
  if [[ -n $csv ]]; then
    quiet_csv="$dir/quiet.csv"
    make_csv "$quiet" "$quiet_csv"
  fi
  whole_input=$input
  input=$quiet
  # On as many cores as the stream above.
  for ((round = 1; round <= rounds; round++)); do
    for n in "${counts[@]}"; do
      set=$(first_cpus "$n")
      run "quiet@$n" taskset -c "$set" "$prevod"
      run "comparequiet@$n" taskset -c "$set" "$compare"
    done
    [[ -z $quiet_csv ]] || run quietcsv "$prevod" --csv "$quiet_csv" --column Telefón
    [[ -z $quiet_csv ]] || run comparequietcsv "$compare" --csv "$quiet_csv" --column Telefón
  done
  input=$whole_input
  echo
  echo "== the same work: the $quiet_lines lines ($quiet_bytes bytes) neither build reports or warns of, best of $rounds rounds (same output: $same)"
  printf '%-10s %10s %12s %12s\n' cores "prevod s" "compare s" "prevod gain"
  for n in "${counts[@]}"; do
    key=quiet@$n
    awk -v n="$n" -v p="${best[$key]}" -v o="${best[compare$key]}" 'BEGIN {
      printf "%-10s %10.3f %12.3f %11.2fx\n", n, p, o, o / p }'
  done
  if [[ -n $quiet_csv ]]; then
    awk -v p="${best[quietcsv]}" -v o="${best[comparequietcsv]}" -v bytes="$(stat -c %s "$quiet_csv")" 'BEGIN {
      printf "csv of them (%.0f MB), all cores: %.3f s against %.3f s, %.2fx\n", bytes / 1e6, p, o, o / p }'
  fi
fi

echo
echo "== prevod's peak memory"
/usr/bin/time -o "$dir/time" -f %M "$prevod" <"$input" >/dev/null 2>&1 || true
echo "   $lines lines from a file: $(tail -n 1 "$dir/time") KB"
inputs=()
for _ in 1 2 3 4 5 6 7 8 9 10; do inputs+=(--input "$input"); done
/usr/bin/time -o "$dir/time" -f %M "$prevod" "${inputs[@]}" >/dev/null 2>&1 || true
echo "   $((lines * 10)) lines from ten files: $(tail -n 1 "$dir/time") KB"
times10() { for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$input"; done; }
# Only the summary of the diagnostics kept: they run to gigabytes.
times10 | /usr/bin/time -o "$dir/time" -f %M "$prevod" 2>&1 >/dev/null | tail -n 1 >"$dir/summary" || true
echo "   $((lines * 10)) lines through a pipe: $(tail -n 1 "$dir/time") KB ($(cat "$dir/summary"))"
