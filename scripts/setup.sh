# Sourced by run.sh and test.sh: make sure the Debian packages the build needs are here.
# As root, missing ones are installed with apt-get; otherwise the exact command is printed.
zentory_packages=(cmake g++ make pkg-config libncurses-dev libtermkey-dev zlib1g-dev
                  libdeflate-dev libgtest-dev libgmock-dev)
zentory_test_packages=(tmux python3 libbenchmark-dev libsqlite3-dev clang libclang-rt-14-dev
                       xvfb xterm xdotool strace)

zentory_ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && apt-get install -y -qq "${missing[@]}" >&2 || {
      echo "apt-get install failed" >&2; return 1; }
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

zentory_jobs() { nproc 2>/dev/null || echo 2; }
