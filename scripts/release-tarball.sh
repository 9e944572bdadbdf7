#!/bin/sh
# Writes the release tarball balltoy-<version>.tar.gz: what git tracks at a
# commit (HEAD unless given), under one folder balltoy-<version>/, every
# file with the commit's time, so that the same commit makes the same bytes.
#   scripts/release-tarball.sh [FOLDER [COMMIT]]    FOLDER: build, by default
# Prints the tarball's path.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:-$top/build}"
out=$(cd "${1:-$top/build}" && pwd)
commit=${2:-HEAD}
cd "$top"
version=$(git show "$commit:CMakeLists.txt" | sed -n 's/^project(balltoy VERSION \([^ )]*\).*/\1/p')
[ -n "$version" ] || { echo "release-tarball: no version in $commit's CMakeLists.txt" >&2; exit 1; }
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "release-tarball: changes not committed are not in it" >&2
name=balltoy-$version
# Modes as git records them, whatever this user's git configuration says.
git -c tar.umask=0022 archive --format=tar --prefix="$name/" "$commit" | gzip -9n > "$out/$name.tar.gz.part"
mv "$out/$name.tar.gz.part" "$out/$name.tar.gz"
echo "$out/$name.tar.gz"
