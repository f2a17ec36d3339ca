#!/usr/bin/env bash
# brevolin-cli's completions as a user meets them: installed into a scratch
# prefix, then typed into real interactive bash, zsh and fish sessions run in
# tmux. Each completed line is then run, so a completion only counts when the
# generator takes what it wrote. Shells that are not installed are skipped.
# Usage: check_completion.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
socket=brevolin-completion-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

# ---- driving a shell in tmux

# The pane's text, trailing blanks kept (a space after a completion shows).
screen() { tmux -L "$socket" capture-pane -p -N -t "$1"; }
# Waits until the pane stops changing (a completion or a command is done).
settle() {
  local before after i
  before=$(screen "$1")
  for ((i = 0; i < 100; i++)); do
    sleep 0.2
    after=$(screen "$1")
    [ "$after" = "$before" ] && return
    before=$after
  done
}
# Waits up to 60 s for a line of the pane to match an extended regex.
wait_for() {
  local i
  for ((i = 0; i < 600; i++)); do
    screen "$1" | grep -Eq -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
# The last line that is not blank, blanks at its end kept.
last_line() { screen "$1" | sed -e '/^ *$/d' | tail -1; }
clear_screen() {
  tmux -L "$socket" send-keys -t "$1" C-c
  tmux -L "$socket" send-keys -t "$1" -l 'clear'
  tmux -L "$socket" send-keys -t "$1" Enter
  wait_for "$1" '^\$ $' || true
  tmux -L "$socket" clear-history -t "$1"
}
# Starts a session: its prompt is "$ " and brevolin-cli is on its PATH.
start() {
  local name=$1
  shift
  tmux -L "$socket" new-session -d -s "$name" -x 200 -y 50 \
    env -i HOME="$work/home" TERM=screen LANG=C.UTF-8 PATH="$prefix/bin:/usr/bin:/bin" "$@"
  wait_for "$name" '^\$ ' || fail "$name: no prompt"
}

# Types WORDS, presses Tab (twice with LIST=2) and checks the line then.
#   complete SESSION TYPED EXPECTED [RUN]
# EXPECTED is the whole line after the prompt; with RUN, RUN is typed after
# it and the line run: it must succeed.
complete_check() {
  local session=$1 typed=$2 expected=$3 run=${4:-}
  clear_screen "$session"
  tmux -L "$socket" send-keys -t "$session" -l -- "$typed"
  tmux -L "$socket" send-keys -t "$session" Tab
  settle "$session"
  local got
  got=$(last_line "$session")
  if [ "$got" != "\$ $expected" ]; then
    fail "$session: '$typed' + Tab gives '${got#\$ }', not '$expected'"
  elif [ -n "$run" ]; then
    tmux -L "$socket" send-keys -t "$session" -l -- "$run && echo RAN-WELL"
    tmux -L "$socket" send-keys -t "$session" Enter
    if ! wait_for "$session" '^RAN-WELL$'; then
      fail "$session: '$expected$run' did not run:"
      screen "$session" | sed -e '/^ *$/d' | tail -5 >&2
    fi
  fi
  tmux -L "$socket" send-keys -t "$session" C-c
}

# Types WORDS and presses Tab twice: the listing must hold every name given.
list_check() {
  local session=$1 typed=$2
  shift 2
  clear_screen "$session"
  tmux -L "$socket" send-keys -t "$session" -l -- "$typed"
  tmux -L "$socket" send-keys -t "$session" Tab
  settle "$session"
  tmux -L "$socket" send-keys -t "$session" Tab
  settle "$session"
  local shown name
  shown=$(screen "$session")
  for name; do
    grep -qF -- "$name" <<<"$shown" || fail "$session: '$typed' + Tab Tab does not list '$name'"
  done
  if grep -q 'your own' <<<"$shown"; then
    fail "$session: the help line of --list-patterns is offered"
  fi
  tmux -L "$socket" send-keys -t "$session" C-c
}

table=' --points 4 --min 0 --max 9 --format csv'

# ---- bash: readline quotes for the word's own quoting
if command -v bash >/dev/null && [ -f /usr/share/bash-completion/bash_completion ]; then
  cat >"$work/bashrc" <<RC
source /usr/share/bash-completion/bash_completion
source "$prefix/share/bash-completion/completions/brevolin-cli"
PS1='\$ '
RC
  start bash bash --noprofile --rcfile "$work/bashrc" -i
  # typed | the line after Tab | typed after it, then run
  complete_check bash 'brevolin-cli --wave Arach' 'brevolin-cli --wave Arachnid\ \(phobia\'\''d\?\)' ",phases=2$table"
  complete_check bash 'brevolin-cli --wave arach' 'brevolin-cli --wave Arachnid\ \(phobia\'\''d\?\)'
  complete_check bash "brevolin-cli --wave 'arach" "brevolin-cli --wave 'Arachnid (phobia'\\''d?)'" ",shift=9$table"
  complete_check bash "brevolin-cli --wave \"two up, two down's" "brevolin-cli --wave \"Two up, two down's twin\"" "$table"
  complete_check bash "brevolin-cli --wave 'Two up, two down'\\''s" "brevolin-cli --wave 'Two up, two down'\\''s twin'" "$table"
  complete_check bash 'brevolin-cli --wave two' 'brevolin-cli --wave Two\ up\,\ two\ down' ",invert$table"
  complete_check bash 'brevolin-cli --wave=compl' 'brevolin-cli --wave=Complete\ Sinus' "$table"
  # An abbreviated --wave, and a name with a colon typed as it is.
  complete_check bash 'brevolin-cli --wa bonus\ f\(x\):\ b' 'brevolin-cli --wa bonus\ f\(x\):\ Blunted\ peak' "$table"
  complete_check bash 'brevolin-cli --wave EX' 'brevolin-cli --wave expr=' "'sin(x*pi/90)'$table"
  complete_check bash 'brevolin-cli --form 6502-h' 'brevolin-cli --form 6502-hex ' "${table# }"
  complete_check bash 'brevolin-cli --hex-w' 'brevolin-cli --hex-width '
  complete_check bash 'brevolin-cli --endian l' 'brevolin-cli --endian little '
  list_check bash "brevolin-cli --wave " "Arachnid (phobia'd?)" "Hi Sinus" "Bonus F(x): Blunted peak" "expr="
  list_check bash "brevolin-cli --png" "--png" "--png-size"
fi

# ---- zsh: _arguments with the same tables
if command -v zsh >/dev/null; then
  mkdir -p "$work/zsh"
  cat >"$work/zsh/.zshrc" <<RC
fpath=("$prefix/share/zsh/site-functions" \$fpath)
autoload -Uz compinit && compinit -u -d "$work/zsh/compdump"
PS1='\$ '
RC
  start zsh env ZDOTDIR="$work/zsh" zsh -i
  complete_check zsh 'brevolin-cli --wave arach' 'brevolin-cli --wave Arachnid\ \(phobia\'\''d\?\)' ",phases=2$table"
  # zsh leaves the quote open, so the settings go inside it.
  complete_check zsh "brevolin-cli --wave 'Two up, two down'\\''s" "brevolin-cli --wave 'Two up, two down'\\''s twin" ",phases=2'$table"
  complete_check zsh 'brevolin-cli --wave EX' 'brevolin-cli --wave expr=' "'sin(x*pi/90)'$table"
  complete_check zsh 'brevolin-cli --format 6502-h' 'brevolin-cli --format 6502-hex ' "${table# }"
  list_check zsh "brevolin-cli --wave " 'Arachnid\ \(phobia\'\''d\?\)' 'Hi\ Sinus' "expr="
  list_check zsh "brevolin-cli --pn" "--png" "--png-size"
fi

# ---- fish
if command -v fish >/dev/null; then
  mkdir -p "$work/home/.config/fish"
  cat >"$work/home/.config/fish/config.fish" <<RC
set -g fish_complete_path "$prefix/share/fish/vendor_completions.d" \$fish_complete_path
function fish_prompt; echo -n '\$ '; end
function fish_greeting; end
RC
  start fish fish -i
  # fish puts a space after every whole name (it leaves none only after
  # names ending in . , - = or /), so settings need a Backspace first.
  complete_check fish 'brevolin-cli --wave arach' 'brevolin-cli --wave Arachnid\ \(phobia\'\''d\?\) ' "${table# }"
  complete_check fish 'brevolin-cli --wave=Compl' 'brevolin-cli --wave=Complete\ Sinus ' "${table# }"
  complete_check fish 'brevolin-cli --wave EX' 'brevolin-cli --wave expr=' "'sin(x*pi/90)'$table"
  complete_check fish 'brevolin-cli --format 6502-h' 'brevolin-cli --format 6502-hex ' "${table# }"
  list_check fish "brevolin-cli --wave " "Arachnid (phobia'd?)" "Hi Sinus" "expr="
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures completion check(s) failed" >&2
  exit 1
fi
echo "completion in bash, zsh and fish: all as expected"
