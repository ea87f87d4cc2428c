# shellcheck shell=sh
# The Debian roots that the Debian packages are built and checked in,
# made from the machine's own Debian sources and cached: the one place that
# knows them, sourced by packaging/debs.sh and .ci/debian-package (after
# tests/common.sh, whose fail it uses), by sh and bash alike:
#
#   debian_sources RELEASE [ARCH...]
#                           the apt sources of Debian RELEASE, one
#                           "deb URI SUITE COMPONENT..." a line: the suite,
#                           its updates and its security archive, as the
#                           machine's apt has them for its own release
#                           (/etc/os-release's codename), with RELEASE's
#                           codename in their place; Debian's own where the
#                           machine has none of them. With ARCHs, only the
#                           suites that have every one: a suite of fewer
#                           (bookworm-security has no armel) would give the
#                           machine's architecture libraries newer than
#                           the target's, which multiarch cannot install
#                           side by side
#   debian_architectures RELEASE
#                           the architectures of RELEASE's suite itself
#   debian_root NAME RELEASE ARCHS KEY MMDEBSTRAP_ARG...
#                           the path of the root NAME (a file name with its
#                           extension: bookworm-minbase-amd64.tar.gz) in
#                           the cache, made by mmdebstrap from the sources
#                           of RELEASE for ARCHS (a comma-separated list)
#                           and the arguments, where missing or a day old,
#                           one maker at a time
#   debian_stale FILE       true if FILE is missing or a day old
#
#   debian_releases         the Debian releases the packages are built in,
#                           oldest first, and CI builds and tests in:
#                           DIVIDE_DEBIAN_RELEASES, or bookworm (Debian 12)
#                           and trixie (Debian 13)
#
# A root's file name holds a hash of KEY (the caller's recipe: what else
# goes in) and of the sources, so a change to either is a new root, and the
# roots of another recipe or other sources go once a day old (a checkout
# of another commit may still be using one). The cache is DIVIDE_CACHE
# (default ~/.cache/divide).

# shellcheck disable=SC2034 # the sourcing scripts'
debian_releases=${DIVIDE_DEBIAN_RELEASES:-bookworm trixie}
debian_cache=${DIVIDE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/divide}
mkdir -p "$debian_cache"
debian_cache=$(cd "$debian_cache" && pwd)

debian_stale() {
    [ -z "$(find "$1" -mmin -1440 2>/dev/null)" ]
}

# Every file of /etc/apt/sources.list and sources.list.d, of either format,
# as apt itself reads them: "URI|SUITE|CODENAME|COMPONENT" for each index
# of packages (the codename is known once apt has fetched the suite's
# Release file).
debian_indexes() {
    # shellcheck disable=SC2016 # apt-get's own placeholders
    apt-get indextargets --format '$(REPO_URI)|$(RELEASE)|$(CODENAME)|$(COMPONENT)' \
        'Identifier: Packages' 2>/dev/null || true
}

# Every source of RELEASE, whatever its architectures.
debian_all_sources() {
    _own=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
    _sources=
    [ -z "$_own" ] || _sources=$(debian_indexes | awk -F '|' -v own="$_own" -v release="$1" '
        {
            suite = ""
            for (i = 2; i <= 3; i++)
                for (kind = 1; kind <= 3; kind++)
                    if ($i == own suffix[kind]) suite = kind
            if (suite == "") next
            key = $1 "|" suite
            if (!(key in components)) { order[++n] = key; components[key] = "" }
            if (index(" " components[key] " ", " " $4 " ") == 0) components[key] = components[key] " " $4
        }
        BEGIN { suffix[1] = ""; suffix[2] = "-updates"; suffix[3] = "-security" }
        END {
            for (kind = 1; kind <= 3; kind++)
                for (i = 1; i <= n; i++) {
                    split(order[i], part, "|")
                    if (part[2] == kind) print "deb " part[1] " " release suffix[kind] components[order[i]]
                }
        }')
    case $_sources in
    "deb "*) echo "$_sources" ;;
    *) printf 'deb http://deb.debian.org/debian/ %s main\n' "$1" "$1-updates" &&
        echo "deb http://deb.debian.org/debian-security/ $1-security main" ;;
    esac
}

# `debian_suite_architectures URI SUITE`: the architectures of the suite,
# from its Release file, fetched once a day (into a folder of its own, as
# builds side by side may fetch it at once).
debian_suite_architectures() {
    _file=$debian_cache/$(echo "${1#*://}$2" | tr -c 'a-zA-Z0-9.\n-' _).architectures
    if debian_stale "$_file"; then
        _fetched=$(mktemp -d "$_file.XXXXXX")
        _log=$(/usr/lib/apt/apt-helper download-file "${1%/}/dists/$2/Release" "$_fetched/Release" 2>&1) || {
            rm -rf "$_fetched"
            echo "$_log" >&2
            fail "could not fetch ${1%/}/dists/$2/Release"
        }
        sed -n 's/^Architectures: //p' "$_fetched/Release" >"$_fetched/architectures"
        mv "$_fetched/architectures" "$_file"
        rm -rf "$_fetched"
    fi
    cat "$_file"
}

debian_sources() {
    _release=$1
    shift
    debian_all_sources "$_release" | while read -r _type _uri _suite _components; do
        _have=" $(debian_suite_architectures "$_uri" "$_suite") "
        for _arch; do
            case $_have in *" $_arch "*) ;; *) continue 2 ;; esac
        done
        echo "$_type $_uri $_suite $_components"
    done
}

debian_architectures() {
    debian_all_sources "$1" | while read -r _ _uri _suite _; do
        if [ "$_suite" = "$1" ]; then
            debian_suite_architectures "$_uri" "$_suite"
            break
        fi
    done
}

debian_root() {
    _root_name=$1 _root_release=$2
    # shellcheck disable=SC2046 # one word each
    _root_sources=$(debian_sources "$2" $(echo "$3" | tr , ' '))
    _root_hash=$(printf '%s\n' "$4" "$_root_sources" | sha256sum | cut -c1-12)
    shift 4
    _root_base=$debian_cache/${_root_name%%.*}
    _root_extension=${_root_name#*.}
    _root_tarball=$_root_base-$_root_hash.$_root_extension
    (
        flock 9
        debian_stale "$_root_tarball" || exit 0
        # mmdebstrap takes each source as an argument of its own.
        set -- "$@" "$_root_release" "$_root_base-$_root_hash.new.$_root_extension"
        while IFS= read -r _root_line; do
            set -- "$@" "$_root_line"
        done <<EOF
$_root_sources
EOF
        _root_made=$(date +%s)
        mmdebstrap "$@" >"$_root_tarball.log" 2>&1 || {
            tail -n 30 "$_root_tarball.log" >&2
            fail "mmdebstrap could not make $_root_tarball; its log is $_root_tarball.log"
        }
        mv "$_root_base-$_root_hash.new.$_root_extension" "$_root_tarball"
        for _root_old in "$_root_base"-????????????."$_root_extension"; do
            [ "$_root_old" = "$_root_tarball" ] || ! debian_stale "$_root_old" ||
                rm -f "$_root_old" "$_root_old.log"
        done
        echo "${_root_tarball##*/}: made from $(echo "$_root_sources" | wc -l) sources in" \
            "$(($(date +%s) - _root_made)) s, $(du -m "$_root_tarball" | cut -f1) MB" >&2
    ) 9>"$_root_tarball.lock" || exit 1
    echo "$_root_tarball"
}
