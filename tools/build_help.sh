#!/usr/bin/env bash
# Compiles the help sources in resources/help/ into resources/Velanta.chm with chmcmd (Debian's
# fp-utils) and writes the checksum of the sources beside it (resources/Velanta.chm.sha256), so
# that the HelpFile test can tell when the committed help file is older than its sources.
# Run it after every change under resources/help/ and commit both files. The HelpFile test also
# checks that every link and picture of the pages names a file of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

sources=resources/help
if ! command -v chmcmd >/dev/null; then
  echo "chmcmd is missing: install the Debian package fp-utils" >&2
  exit 1
fi

# The checksum: sha256 over the lines "<sha256>  <path>" of every source file, sorted by path.
checksum() {
  (cd "$sources" && find . -type f -print | LC_ALL=C sort | sed 's|^\./||' |
     while IFS= read -r file; do sha256sum -- "$file"; done) | sha256sum | cut -d' ' -f1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$sources"/. "$work"/
(cd "$work" && chmcmd Velanta.hhp) > "$work/chmcmd.log" 2>&1 || {
  cat "$work/chmcmd.log" >&2
  exit 1
}
cp "$work/Velanta.chm" resources/Velanta.chm
checksum > resources/Velanta.chm.sha256
echo "resources/Velanta.chm: $(wc -c < resources/Velanta.chm) bytes, sources $(cat resources/Velanta.chm.sha256)"
