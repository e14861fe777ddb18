#!/usr/bin/env bash
# Builds tavri, tavri-trace and tavri-test for i386 and runs the black-box tests and the
# examples on them.
# Needs g++-multilib, and a way to run i386 programs: the kernel's own, or
# qemu-i386-static registered through binfmt_misc (done here when missing).
# REQUIRES: the native tests are built in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-i386 -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32 \
  -DTAVRI_BUILD_TESTS=OFF >/dev/null
cmake --build build-i386 -j2 >/dev/null
bin=$PWD/build-i386/tavri
if ! "$bin" -h >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ ! -e "$binfmt/qemu-i386" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:FP' \
      > "$binfmt/register"
  fi
fi
"$bin" -a | grep -qx '  compiled for   gnu/linux on i386 isa'
TAVRI_BIN=$bin TAVRI_TRACE_BIN=$PWD/build-i386/tavri-trace TAVRI_TEST_BIN=$PWD/build-i386/tavri-test \
  build/tests/tavri_gtest --gtest_filter='Blackbox.*:Optionrun.*:Tracebox.*:Testrun.*' --gtest_brief=1
for d in examples/*/; do
  cmake -DTAVRI="$bin" -DEXAMPLE="$PWD/$d" -DOUT="$PWD/build-i386/example.out" \
    -P tests/run_example.cmake
done
echo "i386: black-box tests and examples passed"
