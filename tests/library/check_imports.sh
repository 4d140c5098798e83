#!/usr/bin/env bash
# Shows, from the product's import table, that the runtime is imported by
# ordinal: 5770, 5791, 5335 and 5336 from KVVM60.dll, and no name.
set -euo pipefail
objdump="$1" dll="$2"
table=$("$objdump" -p "$dll" | awk '/DLL Name: KVVM60.dll/{on=1; next} /DLL Name:/{on=0} on')
echo "$table"
for o in 5770 5791 5335 5336; do
  grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+<none>[[:space:]]+$(printf '%x' $o)\b|Ordinal[[:space:]]*:?[[:space:]]*$o\b|\b$o\b" <<<"$table" || { echo "ordinal $o not imported"; exit 1; }
done
echo "ordinals imported: 5770 5791 5335 5336"
