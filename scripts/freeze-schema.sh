#!/usr/bin/env bash
# Freezes a schema catalogue (base or company) as released version N: copies
# its texts under tests/fixtures/schema/vN/<kind> and records their hash in
# schema/released.sha256. Run it in the change that adds migration step N of
# that catalogue (a rename, a type change, a data move): the catalogue test
# then checks that later changes only add to that shape. Purely additive
# changes (new tables, columns, indexes, relations, views) need neither a
# step nor a new freeze.
# Usage: scripts/freeze-schema.sh base|company N
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: scripts/freeze-schema.sh base|company N}
N=${2:?usage: scripts/freeze-schema.sh base|company N}
target=tests/fixtures/schema/v$N/$kind
if [ -e "$target" ]; then echo "$target exists: a released version is never frozen again" >&2; exit 1; fi
mkdir -p "$(dirname "$target")"
cp -r "schema/catalogue/$kind" "$target"
hash=$(cd "$target" && LC_ALL=C ls *.schema | LC_ALL=C sort | xargs cat | sha256sum | cut -d' ' -f1)
echo "$kind $N $hash" >> schema/released.sha256
echo "frozen $target"
