#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there.
# Usage: check_install.sh BUILD_DIR HAS_EDITOR(0|1)
set -uo pipefail
build=$1
editor=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Runs a validator; its output is shown only when it complains.
check() {
  local what=$1
  shift
  local out
  if ! out=$("$@" 2>&1); then
    fail "$what: $*"
    echo "$out" >&2
  elif [ -n "$out" ] && [ "${quiet_ok:-}" != 1 ]; then
    fail "$what printed warnings: $*"
    echo "$out" >&2
  fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
# The exported targets' own file is named for the build type.
targets_of_type=$(cd "$prefix" && ls share/cmake/Brevolin/BrevolinTargets-*.cmake 2>/dev/null | head -1)

id=example.orvat.brevolin
expected=(
  bin/brevolin-cli
  share/man/man1/brevolin-cli.1
  share/bash-completion/completions/brevolin-cli
  share/zsh/site-functions/_brevolin-cli
  share/fish/vendor_completions.d/brevolin-cli.fish
  share/doc/brevolin/README.md
  share/doc/brevolin/example.brevolin
  share/doc/brevolin/docs/patterns.png
  share/cmake/Brevolin/BrevolinConfig.cmake
  share/cmake/Brevolin/BrevolinConfigVersion.cmake
  share/cmake/Brevolin/BrevolinTargets.cmake
  "${targets_of_type:-share/cmake/Brevolin/BrevolinTargets-BUILDTYPE.cmake}"
)
if [ "$editor" = 1 ]; then
  expected+=(
    bin/brevolin
    libexec/brevolin/brevolin-png-render
    share/man/man1/brevolin.1
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/mime/packages/$id.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/icons/hicolor/scalable/mimetypes/application-x-brevolin-design.svg
  )
  for size in 16 22 24 32 48 64 128 256; do
    expected+=(share/icons/hicolor/${size}x${size}/apps/$id.png
      share/icons/hicolor/${size}x${size}/mimetypes/application-x-brevolin-design.png)
  done
fi
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
# Nothing else: a stray file would ship in the package too.
unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort |
  comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"
for f in bin/brevolin-cli bin/brevolin libexec/brevolin/brevolin-png-render; do
  [ ! -e "$prefix/$f" ] || [ -x "$prefix/$f" ] || fail "$f is not executable"
done

# The installed generator: its version, and --png with the renderer found
# in libexec (nothing sits beside it in bin).
version=$("$prefix/bin/brevolin-cli" --version | head -1)
[[ $version =~ ^brevolin-cli\ [0-9]+\.[0-9]+$ ]] || fail "--version says '$version'"
# The example design makes a table with the installed generator.
"$prefix/bin/brevolin-cli" --design "$prefix/share/doc/brevolin/example.brevolin" >/dev/null ||
  fail "the installed example design does not make a table"
if [ "$editor" = 1 ]; then
  QT_QPA_PLATFORM=offscreen "$prefix/bin/brevolin-cli" --points 8 --png "$prefix/view.png" >/dev/null ||
    fail "installed brevolin-cli --png"
  [ "$(head -c 4 "$prefix/view.png" 2>/dev/null | tail -c 3)" = PNG ] || fail "installed --png wrote no PNG"
  rm -f "$prefix/view.png"
fi

# The pattern sheet is the one kept in docs/.
cmp -s "$prefix/share/doc/brevolin/docs/patterns.png" "$(dirname "$0")/../../docs/patterns.png" ||
  fail "share/doc/brevolin/docs/patterns.png is not docs/patterns.png"

# Manual pages: clean under groff's warnings at a narrow and a wide terminal
# (tables through tbl), no line of the narrow one beyond its width, and the
# generator's page made from its tables: every option, the 42 patterns, the
# formats, and the sections a careful reader looks for.
for page in "$prefix"/share/man/man1/*.1; do
  for width in 60 100; do
    check "man page at $width columns" groff -t -man -ww -z -rLL=${width}n -Tutf8 "$page"
  done
  wide=$(groff -t -man -rLL=60n -rcR=1 -Tascii "$page" 2>/dev/null | col -bx | awk 'length($0) > 60')
  [ -z "$wide" ] || fail "$(basename "$page") at 60 columns has longer lines: $wide"
done
cli_page=$(groff -t -man -rLL=80n -rcR=1 -Tutf8 "$prefix/share/man/man1/brevolin-cli.1" 2>/dev/null | col -b)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS PATTERNS FORMATS "THE DESIGN FILE" "EXIT STATUS" \
  ENVIRONMENT FILES EXAMPLES COPYRIGHT "SEE ALSO"; do
  grep -q "^$section\$" <<<"$cli_page" || fail "brevolin-cli.1 has no $section section"
done
for words in -- --png-size "-o, --output FILE" "-V, --version" "41   Bonus F(x): Blunted peak" \
  "32   Arachnid (phobia'd?)" "34   json" COLUMNS TMPDIR '"brevolin-design": 1' "128+N"; do
  grep -qF -- "$words" <<<"$cli_page" || fail "brevolin-cli.1 does not show '$words'"
done
grep -q "Brevolin ${version#brevolin-cli }" "$prefix/share/man/man1/brevolin-cli.1" ||
  fail "brevolin-cli.1 lacks the version"
if [ "$editor" = 1 ]; then
  editor_page=$(groff -man -rLL=80n -rcR=1 -Tutf8 "$prefix/share/man/man1/brevolin.1" 2>/dev/null | col -b)
  for words in "Brevolin.conf" "*.brevolin" "example.brevolin"; do
    grep -qF -- "$words" <<<"$editor_page" || fail "brevolin.1 does not name $words"
  done
fi

# Bash completion: it registers itself and completes options and formats.
completion=$prefix/share/bash-completion/completions/brevolin-cli
check "completion syntax" bash -n "$completion"
got=$(bash -c "source '$completion'; complete -p brevolin-cli") || fail "completion does not register"
[[ $got == *"-F _brevolin_cli brevolin-cli"* ]] || fail "complete -p says '$got'"
if [ -f /usr/share/bash-completion/bash_completion ]; then
  complete_line() { # words... -> the completions of the last word
    PATH="$prefix/bin:$PATH" bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _brevolin_cli brevolin-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" 2>/dev/null
  }
  [[ $'\n'$(complete_line brevolin-cli --pn)$'\n' == *$'\n--png\n'* ]] || fail "no --png for --pn"
  [ "$(complete_line brevolin-cli --format 65 | sort | tr '\n' ' ')" = "6502 6502-hex " ] ||
    fail "--format 65 completes to '$(complete_line brevolin-cli --format 65)'"
  [ "$(complete_line brevolin-cli --wave Compl)" = "Complete Sinus" ] ||
    fail "--wave Compl completes to '$(complete_line brevolin-cli --wave Compl)'"
  # Exactly the names that work: the 42 patterns and expr=, each taken by the
  # generator as it is offered.
  offered=$(complete_line brevolin-cli --wave '')
  wanted=$("$prefix/bin/brevolin-cli" --list-patterns | grep -v '^expr=' | cut -f2; echo expr=)
  [ "$offered" = "$wanted" ] || fail "--wave offers: $offered"
  while IFS= read -r name; do
    wave="$name,phases=2"
    [ "$name" = expr= ] && wave='phases=2,expr=sin(x*pi/90)'
    "$prefix/bin/brevolin-cli" --wave "$wave" --points 2 >/dev/null 2>&1 ||
      fail "the generator refuses the offered --wave '$wave'"
  done <<<"$offered"
fi
command -v zsh >/dev/null && check "zsh completion syntax" zsh -n "$prefix/share/zsh/site-functions/_brevolin-cli"
command -v fish >/dev/null &&
  check "fish completion syntax" fish --no-execute "$prefix/share/fish/vendor_completions.d/brevolin-cli.fish"

if [ "$editor" = 1 ]; then
  check "desktop entry" desktop-file-validate "$prefix/share/applications/$id.desktop"
  quiet_ok=1 check "metainfo" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
  grep -q "<release version=\"${version#brevolin-cli }\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo has no release entry for ${version#brevolin-cli }"
  # The MIME type: the shared database compiles it, and *.brevolin maps to
  # the type the desktop entry opens.
  data=$(mktemp -d)
  mkdir "$data/mime"
  cp -r "$prefix/share/mime/." "$data/mime/"
  XDG_DATA_DIRS=$data check "MIME database" update-mime-database "$data/mime"
  grep -q 'application/x-brevolin-design:\*\.brevolin' "$data/mime/globs2" || fail "*.brevolin not in the MIME globs"
  grep -qx 'application/x-brevolin-design:application-x-brevolin-design' "$data/mime/icons" ||
    fail "the design type names no icon of its own"
  rm -rf "$data"
  grep -q '^MimeType=application/x-brevolin-design;$' "$prefix/share/applications/$id.desktop" ||
    fail "the desktop entry does not open the design MIME type"
  # Every icon is the size its folder says, and the SVG is well-formed XML.
  for size in 16 22 24 32 48 64 128 256; do
    for png in "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" \
      "$prefix/share/icons/hicolor/${size}x${size}/mimetypes/application-x-brevolin-design.png"; do
      dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
      [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
    done
  done
  check "scalable icon" xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
  check "scalable design icon" xmllint --noout \
    "$prefix/share/icons/hicolor/scalable/mimetypes/application-x-brevolin-design.svg"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures install check(s) failed" >&2
  exit 1
fi
echo "install layout and validators: all clean"
