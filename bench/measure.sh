# Shared by bench/run and bench/scale-run: a desk's configuration, a real
# desk's CPU and memory under Xvfb, and the PostgreSQL server's CPU while
# deskfarm polls it. Expects $seconds; talks only to 127.0.0.1.

conf() { # file database-section
  cat >"$1" <<INI
[Server]
UDPPORT=$((24000 + RANDOM % 1000))
TCPPORT=34687
DiscoveryAddress=127.0.0.1
DiscoveryPort=24457
UdpBindAddress=127.0.0.1
[Database]
$2
[Devices]
CardReader=simulated
ReaderSocket=storewine-bench-reader
[Printing]
PdfFolder=slips
[Clock]
Sync=0
INI
}

hz="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# A real desk in an X window, logged in as 001, left alone: CPU per 800 ms
# (one tick of each timer), CPU share, resident memory.
measure_desk() { # storewine config
  DESK="$1" CONF="$2" SECONDS_RUN="$seconds" HZ="$hz" xvfb-run -a -s "-screen 0 1100x800x24" bash -c '
    set -euo pipefail
    STOREWINE_INSTANCE="bench-$$" "$DESK" --config "$CONF" >/dev/null 2>&1 &
    desk=$!
    trap "kill $desk 2>/dev/null || true" EXIT
    xdotool search --sync --onlyvisible --name "星河KTV滨江店" >/dev/null
    sleep 1
    xdotool type --delay 50 1234
    xdotool key Return
    xdotool search --sync --onlyvisible --name "存酒管理" >/dev/null
    sleep 3
    t0=$(awk "{print \$14 + \$15}" /proc/$desk/stat)
    sleep "$SECONDS_RUN"
    t1=$(awk "{print \$14 + \$15}" /proc/$desk/stat)
    rss=$(awk "/VmRSS/ {print \$2}" /proc/$desk/status)
    awk -v d=$((t1 - t0)) -v hz="$HZ" -v s="$SECONDS_RUN" -v rss="$rss" \
      "BEGIN { ms = d * 1000 / hz; printf \"%.2f %.2f %.0f\n\", ms / (s * 1000 / 800), ms / (s * 10), rss / 1024 }"
  '
}

# The server's CPU while 50 desks poll it: all processes of the cluster.
pg_ticks() { # pg-cluster-dir
  local pm; pm="$(head -n 1 "$1/data/postmaster.pid")"
  { echo "$pm"; ps -o pid= --ppid "$pm"; } | while read -r p; do
    [ -r "/proc/$p/stat" ] && awk '{print $14 + $15}' "/proc/$p/stat"
  done | awk '{s += $1} END {print s + 0}'
}
measure_server() { # deskfarm request-every-ms pg-cluster-dir desk-dir desks
  local out="$4/farm.out"
  (cd "$4" && "$1" --config bench.ini --desks "$5" --seconds $((seconds + 10)) --request-every "$2" \
     >"$out" 2>&1) &
  local farm=$!
  for _ in $(seq 1 120); do grep -q '^ready' "$out" 2>/dev/null && break; sleep 0.5; done
  sleep 3
  local t0; t0="$(pg_ticks "$3")"
  sleep "$seconds"
  local t1; t1="$(pg_ticks "$3")"
  wait "$farm" || true
  awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f\n", d * 100 / hz / s }'
}

