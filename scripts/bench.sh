#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ and runs each of them; the data-layer,
# grid, billing, collect and company-open benchmarks also run against a private
# PostgreSQL server started for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
VELMARP_BUILD_DIR=build-bench scripts/build.sh -DVELMARP_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DVELMARP_BUILD_TESTS=OFF >/dev/null
pgdir="$PWD/build-bench/pgtest"
scripts/pg-test-server.sh start "$pgdir"
trap 'scripts/pg-test-server.sh stop "$pgdir"' EXIT
for b in build-bench/bench/*_bench; do
  case "$(basename "$b")" in
    db_bench | grid_bench | services_bench | editor_bench | editor_save_bench | company_open_bench | updater_bench | docrun_bench | imports_bench | doc2xml_bench | docpdf_bench | docadmin_bench | billrun_bench | codechange_bench | pricelist_bench | register_bench | registries_bench | schedule_bench | collect_bench | statistics_bench | office_bench) "$b" "$pgdir" ;;
    *) "$b" ;;
  esac
done
