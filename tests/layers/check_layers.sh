#!/bin/bash
# Fails when a source file includes a folder above its own layer.
#   check_layers.sh SOURCE_ROOT LAYERS_FILE
# LAYERS_FILE lists "folder: folders it may include" per line ('#' starts a comment). Every
# folder directly under SOURCE_ROOT must be listed, so a new folder is placed deliberately.
set -u
root=$1
layers=$2
declare -A allowed
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line =~ ^[[:space:]]*$ ]] && continue
  folder=${line%%:*}
  folder=${folder//[[:space:]]/}
  allowed[$folder]=" $folder ${line#*:} "
done <"$layers"

failures=0
for dir in "$root"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${allowed[$folder]+set} ]]; then
    echo "$dir: the folder has no line in $layers" >&2
    failures=$((failures + 1))
  fi
done
while IFS= read -r -d '' file; do
  relative=${file#"$root"/}
  folder=${relative%%/*}
  [[ -z ${allowed[$folder]+set} ]] && continue
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]] || continue
    target=${BASH_REMATCH[1]}
    # Only folders of the source tree are layers; other quoted includes are not ours to judge.
    [[ -d $root/$target ]] || continue
    if [[ ${allowed[$folder]} != *" $target "* ]]; then
      echo "$relative:$number: $folder may not include $target ($line)" >&2
      failures=$((failures + 1))
    fi
  done <"$file"
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z)

if ((failures > 0)); then
  echo "$failures include(s) across the layers of $layers" >&2
  exit 1
fi
echo "layers: every include stays within its layer"
