# Runs a window on a virtual X display (Xvfb). Sourced by scripts/run.sh,
# scripts/run-windows.sh and the window's end-to-end test; each kills what it
# starts on exit.

vd_pids=()
vd_dir=$(mktemp -d)
# Last started, first ended: the program goes before its display, which it
# would otherwise see die ("The X11 connection broke").
vd_stop() {
  local i pid
  for ((i = ${#vd_pids[@]} - 1; i >= 0; i--)); do
    pid=${vd_pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  vd_pids=()
  rm -rf "$vd_dir"
}
trap vd_stop EXIT

# Starts Xvfb on a free display number and exports DISPLAY.
vd_start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$vd_dir/display" 2>"$vd_dir/xvfb.log" &
  vd_pids+=($!)
  # Xvfb writes its display number once it accepts clients.
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    [[ -s $vd_dir/display ]] && break
    sleep 0.1
  done
  [[ -s $vd_dir/display ]] || { cat "$vd_dir/xvfb.log" >&2; echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(<"$vd_dir/display")"
  # Qt wants a private runtime directory; a root shell often has none.
  if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    export XDG_RUNTIME_DIR=$vd_dir/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
  fi
}

# Starts PROGRAM in the background; its process id goes to vd_program_pid.
vd_start_program() {
  "$@" &
  vd_program_pid=$!
  vd_pids+=("$vd_program_pid")
}

# Prints the id of the program's mapped top-level window, waiting for it.
vd_wait_for_window() {
  timeout 20 xdotool search --sync --onlyvisible --pid "$vd_program_pid" | head -n 1
}
