# Fetching the graphics library's source, sourced by the scripts that build
# the library (scripts/build-windows.sh, scripts/build-web.sh). The caller
# defines fail(), which prints its message and stops.
#
# unpack_source DIR puts the orig tarball of Debian's allegro4.4 in DIR/apt
# and unpacks it afresh in DIR/src, clearing DIR/build and DIR/install. Its
# SHA-256 is checked twice: by apt against the signed index for the .dsc,
# and here against the .dsc's own line. Apt's configuration is not changed:
# the source is fetched through a private list of deb-src entries derived
# from the machine's own.

# The machine's Debian entries as deb-src entries, in both of apt's formats.
source_entries() {
    mkdir -p "$1"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$1/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] && sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$1/machine.list"
    done
    return 0
}

# One file through apt, which checks its hash; quiet unless it fails.
download() {
    /usr/lib/apt/apt-helper download-file "$1" "$2" "$3" > "$2.log" 2>&1 || { cat "$2.log" >&2; return 1; }
}

fetch_source() {
    apt_dir=$1/apt
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/files"
    source_entries "$apt_dir/parts"
    set -- -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts" \
        -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    # A source that does not answer only warns here; the package must still be found.
    apt-get "$@" update > "$apt_dir/update.log" 2>&1 || cat "$apt_dir/update.log" >&2
    (cd "$apt_dir/files" && apt-get "$@" source --print-uris allegro4.4) > "$apt_dir/uris" ||
        fail "apt cannot find the source package allegro4.4 (see $apt_dir/update.log)"
    dsc_line=$(grep -E "^'[^']+\.dsc' " "$apt_dir/uris") || fail "no .dsc for allegro4.4 in $apt_dir/uris"
    set -- $dsc_line
    dsc_uri=$(echo "$1" | tr -d "'") dsc=$2 dsc_hash=$4
    download "$dsc_uri" "$apt_dir/files/$dsc" "$dsc_hash" || fail "downloading $dsc failed"
    orig_line=$(grep -E "^'[^']+\.orig\.tar\.[a-z0-9]+' " "$apt_dir/uris") ||
        fail "no orig tarball for allegro4.4 in $apt_dir/uris"
    set -- $orig_line
    orig_uri=$(echo "$1" | tr -d "'") orig=$2
    orig_sha=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$apt_dir/files/$dsc" | awk -v f="$orig" '$3 == f { print $1 }')
    [ -n "$orig_sha" ] || fail "$dsc has no SHA-256 for $orig"
    download "$orig_uri" "$apt_dir/files/$orig" "SHA256:$orig_sha" ||
        fail "downloading $orig failed or its checksum is not the one in $dsc"
    echo "$orig_sha  $apt_dir/files/$orig" | sha256sum -c --quiet || fail "$orig does not match $dsc"
    tarball=$apt_dir/files/$orig
}

unpack_source() {
    fetch_source "$1"
    rm -rf "$1/src" "$1/build" "$1/install"
    mkdir -p "$1/src"
    tar -xf "$tarball" -C "$1/src" --strip-components=1
}
