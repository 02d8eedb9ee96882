#!/usr/bin/env bash
# Installs the dependencies, builds the plain, sanitizer and fuzzing configurations
# and runs the whole suite. Everything that may open a socket runs in a private
# network namespace that has only loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
netns="$root/../shared/tools/netns-run"
jobs=$(nproc)

scripts/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
"$netns" ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKL57_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$netns" ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The threaded parts under the thread sanitizer: the byte FIFO and threads, the
# receiver threads of the link, the file-dialog mailbox. Only these programs.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL57_TSAN=ON
cmake --build build-tsan -j"$jobs" --target test_core test_link test_app
tsan() {
  GTEST_FILTER="$2" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$netns" ctest --test-dir build-tsan --output-on-failure -R "^$1\$"
}
tsan test_core 'Fifo.*:Thread.*'
tsan test_link '*'
tsan test_app 'ImportMailbox.*:SceneFiles.*'

# A short run of every fuzz target, seeded from its corpus when there is one.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL57_FUZZ=ON
cmake --build build-fuzz -j"$jobs"
for f in build-fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); name=${name#fuzz_}
  # New inputs go to the first folder, a scratch one, so the seeds stay as committed.
  mkdir -p build-fuzz/corpus/"$name"
  corpus=(build-fuzz/corpus/"$name")
  [ -d "fuzz/corpus/$name" ] && corpus+=("fuzz/corpus/$name")
  echo "fuzzing $name"
  "$f" -max_total_time="${KL57_FUZZ_SECONDS:-15}" -seed=1 "${corpus[@]}" >/dev/null 2>build-fuzz/"$name".log \
    || { tail -40 build-fuzz/"$name".log; exit 1; }
done

# The Debian package of the plain build, checked as a user meets it: lintian,
# the desktop entry and metadata, and --help, --version and the manual page of
# each program unpacked from it.
scripts/package_check.sh build

echo "all tests passed"
