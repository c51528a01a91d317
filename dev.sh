#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian 12 machine.
#   ./dev.sh start   installs what is missing, builds, and starts Tarnwick
#   ./dev.sh test    installs what is missing, builds, and runs every test
#   ./dev.sh bench   builds and runs the benchmarks
#   ./dev.sh soak N [SEED]  builds as test does and runs N seeded sync interleavings, one
#                    process per core; a failing trial prints its seed and steps
#   ./dev.sh server  starts the local stand-in of the maker's server with sample replies and runs
#                    a developer build (build-devserver) against it, in a home of its own
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
  qt6-webchannel-dev qt6-multimedia-dev qt6-speech-dev qt6-speech-flite-plugin
  qt6-svg-dev qt6-image-formats-plugins libgl-dev libxcb1-dev
  libsqlite3-dev libssl-dev libarchive-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils fonts-liberation2 fonts-noto-color-emoji
  xvfb xauth dbus
  python3 openssl
)

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# One configuration for start, test, bench and soak, so that switching between them rebuilds
# nothing; start builds only the program and what it runs with. Arguments go to the build.
build() {
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarnwick-ccache}"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_TESTS=ON -DTARNWICK_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build build "$@"
}

# The web engine refuses to run as root with its sandbox on (containers and build machines
# often have no other account): there it runs with the sandbox off.
engine_sandbox_for_root() {
  if [[ $(id -u) -eq 0 && -z ${QTWEBENGINE_DISABLE_SANDBOX:-} ]]; then
    echo "Running as root: the web engine's sandbox is off, as the engine does not run as root with it on."
    export QTWEBENGINE_DISABLE_SANDBOX=1
  fi
}

case "${1:-start}" in
  start)
    install_missing
    build --target tarnwick
    engine_sandbox_for_root
    exec ./build/bin/tarnwick
    ;;
  test)
    install_missing
    # The build's time, and CPU time that stays comparable on a busy machine; CTest's own last
    # line gives the tests' time.
    TIMEFORMAT='Build took %0R s (CPU: %0U s user, %0S s system)'
    time build
    cd build
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600
    ;;
  bench)
    install_missing
    build
    # The ten-times bank is built on request only: the scaled cases skip without it.
    cmake --build build --target tarnwick_qbank_scaled
    args=("${@:2}")
    # The tick benchmark's flush-at-every-commit comparison takes ten seconds; run it by name.
    [[ " ${args[*]} " == *" --benchmark_filter="* ]] || args+=("--benchmark_filter=-BM_Dispatch10kTicks/1/")
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox --disable-gpu}" \
      ./build/bin/tarnwick_bench "${args[@]}"
    ;;
  soak)
    trials=${2:-}
    seed=${3:-$((RANDOM << 15 | RANDOM))}
    if ! [[ $trials =~ ^[1-9][0-9]*$ && $seed =~ ^[0-9]{1,10}$ ]] || ((seed > 4294967295)); then
      echo "usage: $0 soak N [SEED]   (N trials, SEED from 0 to 4294967295)" >&2
      exit 2
    fi
    install_missing
    build
    shards=$(nproc)
    ((shards <= trials)) || shards=$trials
    results=$(mktemp -d)
    trap 'rm -rf "$results"' EXIT
    # Shard s takes the trials s, s + shards, ...; each writes its counts when it is done.
    for ((shard = 0; shard < shards; shard++)); do
      TARNWICK_SOAK_SEED=$seed TARNWICK_SOAK_TRIALS=$trials TARNWICK_SOAK_SHARD=$shard TARNWICK_SOAK_SHARDS=$shards \
        TARNWICK_SOAK_REPORT="$results/$shard.counts" QT_QPA_PLATFORM=offscreen \
        QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox --disable-gpu}" \
        ./build/bin/tests_network --gtest_filter=SyncSoak.Trials >"$results/$shard.log" 2>&1 &
    done
    wait || true
    equal=0
    oracle=0
    intended=0
    for ((shard = 0; shard < shards; shard++)); do
      # Each failing trial with its seed, its problems and its steps.
      sed -n '/^sync soak: trial /,/^  run it alone: /p' "$results/$shard.log"
      if [[ -s $results/$shard.counts ]]; then
        read -r _ shardEqual shardOracle shardIntended <"$results/$shard.counts"
        equal=$((equal + shardEqual))
        oracle=$((oracle + shardOracle))
        intended=$((intended + shardIntended))
      else
        echo "sync soak: shard $shard of $shards ended early; its trials count as failed:" >&2
        tail -n 30 "$results/$shard.log" >&2
      fi
    done
    echo "sync soak: $trials trials, $equal equal, $oracle as the oracle, $intended as intended, seed $seed"
    ((equal == trials && oracle == trials && intended == trials))
    ;;
  server)
    install_missing
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarnwick-ccache}"
    cmake -S . -B build-devserver -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_TESTS=OFF \
      -DTARNWICK_BUILD_BENCHMARKS=OFF -DTARNWICK_DEV_SERVER=ON >/dev/null
    cmake --build build-devserver
    # Fresh certificates (the stand-in's test CA lasts 30 days) and a fresh home, so that every
    # run shows the sample update arriving.
    rm -rf build-devserver/dev-server build-devserver/home
    mkdir -p build-devserver/dev-server build-devserver/home
    /usr/bin/python3 tests/support/standin_server.py --cert-dir build-devserver/dev-server --port 8443 \
      --untrusted-port 0 --replies tools/devserver/replies.json --forever > build-devserver/dev-server/server.log 2>&1 &
    server=$!
    trap 'kill "$server" 2>/dev/null' EXIT
    until grep -q '^port' build-devserver/dev-server/server.log; do
      kill -0 "$server" 2>/dev/null || { cat build-devserver/dev-server/server.log >&2; exit 1; }
      sleep 0.2
    done
    echo "Stand-in server on https://127.0.0.1:8443; the program's first check of the day brings its sample update."
    engine_sandbox_for_root
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$PWD/build-devserver/home" ./build-devserver/bin/tarnwick
    ;;
  *)
    echo "usage: $0 start|test|bench|soak|server" >&2
    exit 2
    ;;
esac
