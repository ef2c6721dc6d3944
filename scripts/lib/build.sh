# Sourced by scripts/run and scripts/test: configures and builds into $VELTO_BUILD_DIR; only the
# targets named in the array build_targets when the sourcing script sets it, else everything.
# The array cmake_args, when set, goes to CMake when it configures the folder.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${VELTO_BUILD_DIR:-$root/build}"
build_type="${VELTO_BUILD_TYPE:-RelWithDebInfo}"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  # A compiler cache where the machine has one (developers' machines; CI builds from scratch).
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" \
    ${cmake_args[@]+"${cmake_args[@]}"} >/dev/null
fi
targets=()
for target in ${build_targets[@]+"${build_targets[@]}"}; do
  targets+=(--target "$target")
done
cmake --build "$build" --parallel "${VELTO_BUILD_JOBS:-$(nproc)}" ${targets[@]+"${targets[@]}"}
