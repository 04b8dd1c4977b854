#!/bin/sh
# Fails, printing each offending line, when the product code includes a
# header by a path holding "../": every library sees only its own and lower
# layers' headers, and such a path would step round that.
set -eu
cd "$(dirname "$0")/.."
folders="platform common dropfile session screens hotel door init admin"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*\.\./' $folders; then
  echo 'an include above holds "../": include by the folder of the layer instead' >&2
  exit 1
fi
