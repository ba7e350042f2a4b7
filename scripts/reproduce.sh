#!/usr/bin/env bash
# Builds the release of a commit twice and compares the artifacts byte for
# byte: two clones at two different paths, built one after the other (so at
# different times) with a different umask, locale and time zone. Where two
# artifacts differ, diffoscope shows where. Fails unless every artifact is
# identical.
# Usage: reproduce.sh [COMMIT] (default: HEAD). WORK_DIR (default: a new
# temporary folder, removed at the end) holds the clones; ARTIFACTS is
# passed to scripts/release.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test # diffoscope's packages come with the test set
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
if [[ -n ${WORK_DIR:-} ]]; then
    work=$(mkdir -p "$WORK_DIR" && cd "$WORK_DIR" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# release CLONE UMASK LOCALE TZ: the release of the commit in a new clone.
release() {
    rm -rf "$1"
    git clone --quiet --no-checkout "$PWD" "$1"
    git -C "$1" checkout --quiet --detach "$commit"
    (cd "$1" && umask "$2" && LANG=$3 LC_ALL=$3 TZ=$4 bash scripts/release.sh)
}
start=$SECONDS
release "$work/first/vantorel" 022 C.UTF-8 UTC
release "$work/second/at/a/longer/path/vantorel-clone" 002 C Asia/Bangkok
echo "== two releases built in $((SECONDS - start)) s; compared"

first=$work/first/vantorel/dist
second=$work/second/at/a/longer/path/vantorel-clone/dist
status=0
if ! diff <(cd "$first" && ls) <(cd "$second" && ls); then
    echo "the two releases hold different files" >&2
    status=1
fi
for file in "$first"/*; do
    name=$(basename "$file")
    if cmp -s "$file" "$second/$name"; then
        echo "identical: $name ($(stat -c %s "$file") bytes)"
    else
        echo "DIFFERENT: $name" >&2
        diffoscope --text - --max-report-size 200000 "$file" "$second/$name" >&2 || true
        status=1
    fi
done
exit $status
