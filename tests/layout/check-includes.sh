#!/usr/bin/env bash
# The layers by their #include lines: core uses no Qt and nothing above it, ui/common only the
# core, ui/<area> only ui/common and the core, app any of them; only tests include tests/. And
# no two folders include each other. Prints each line that breaks a rule; exit 1 if any does.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# The folder a path belongs to: core/<area>, ui/<area>, tools/<tool>, else its top folder.
folder() {
  case "$1" in
    core/* | ui/* | tools/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "${1%%/*}" ;;
  esac
}

# Whether folder $1 may include from folder $2.
allowed() {
  local from=$1 to=$2
  [ "$from" = "$to" ] && return 0
  case "$from" in
    core/*) [[ $to == core/* ]] ;;
    ui/common) [[ $to == core/* || $to == resources ]] ;;
    ui/*) [[ $to == core/* || $to == ui/common || $to == resources ]] ;;
    app) [[ $to == core/* || $to == ui/* || $to == resources ]] ;;
    resources) false ;;
    tools/*) [[ $to != tests ]] ;;
    tests) true ;;
    *) false ;;
  esac
}

bad=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  from=$(folder "$file")
  while IFS=: read -r line text; do
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]}
      [[ $target == */* ]] || continue  # a file beside it, such as a generated .moc
      to=$(folder "$target")
      if ! allowed "$from" "$to"; then
        echo "$file:$line: $from may not include $target"
        bad=1
      fi
      [ "$from" != "$to" ] && [ "$from" != tests ] && echo "$from $to" >>"$edges"
    elif [[ $from == core/* && $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<Q ]]; then
      echo "$file:$line: the core uses no Qt: $text"
      bad=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files '*.h' '*.cpp' 2>/dev/null || find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||')

while read -r a b; do
  if grep -qx "$b $a" "$edges"; then
    [[ $a < $b ]] && { echo "$a and $b include each other"; bad=1; }
  fi
done < <(sort -u "$edges")

[ "$bad" = 0 ] && echo "layout: every #include keeps to the layers"
exit "$bad"
