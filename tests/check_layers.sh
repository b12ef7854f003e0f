#!/usr/bin/env bash
# Checks that the sources of each layer include only headers of the layers it
# may use (the graph in the top CMakeLists.txt). Prints every #include that
# breaks it and fails.
#
#   check_layers.sh [REPOSITORY_ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The folders a layer's sources may include from.
declare -A allowed=(
  [model]="model"
  [text]="text"
  [pool]="pool"
  [numeric]="numeric"
  [gas]="gas model"
  [console]="console text"
  [chemistry]="chemistry gas numeric model"
  [equilibrium]="equilibrium gas numeric model"
  [kinetics]="kinetics equilibrium gas model"
  [engine]="engine kinetics equilibrium gas model"
  [cylinder]="cylinder engine kinetics equilibrium gas numeric text model"
  [fuel]="fuel chemistry console text model"
  [pass]="pass gas chemistry model"
  [messages]="messages chemistry console model"
  [dialogue]="dialogue pass messages fuel chemistry console model"
  [expansion]="expansion pass equilibrium chemistry gas text model"
  [exchange]="exchange expansion pass equilibrium chemistry gas numeric model"
  [zones]="zones cylinder exchange expansion pass equilibrium chemistry gas numeric model"
  [sweep]="sweep pool zones cylinder exchange expansion engine kinetics equilibrium pass messages fuel chemistry gas console text model"
  [table]="table sweep cylinder expansion pass fuel chemistry console text model"
  [plot]="plot sweep expansion chemistry text model"
  [trace]="trace table sweep zones cylinder exchange expansion pass messages fuel engine kinetics equilibrium gas chemistry console text model"
  [sweep_run]="sweep_run pool trace plot table sweep zones cylinder expansion pass messages fuel engine kinetics equilibrium gas chemistry console text model"
  [sweep_main]="sweep_main sweep_run trace plot table sweep expansion pass messages fuel chemistry console text model"
  [python]="python sweep_run trace plot table sweep zones cylinder expansion pass messages fuel engine kinetics equilibrium gas chemistry console text model"
)
# Single headers a layer includes beyond its graph, as "LAYER HEADER"; none today.
exceptions=()

# The layers, lowest first: a layer may use only itself and layers before it,
# so that no include runs up and the graph has no cycle.
layers=(model text pool numeric gas console chemistry equilibrium kinetics engine cylinder fuel pass messages dialogue
  expansion exchange zones sweep table plot trace sweep_run sweep_main python)

failed=0
declare -A position=()
for i in "${!layers[@]}"; do position[${layers[$i]}]=$i; done
for layer in "${layers[@]}"; do
  for use in ${allowed[$layer]}; do
    if [ -z "${position[$use]+set}" ] || [ "${position[$use]}" -gt "${position[$layer]}" ]; then
      echo "$0: $layer may use $use, which is not a layer below it"
      failed=1
    fi
  done
done
for layer in "${!allowed[@]}"; do
  [ -n "${position[$layer]+set}" ] || { echo "$0: $layer is not in the list of layers"; failed=1; }
done
# Every source folder of the repository is a layer, or none of the code's.
for dir in */; do
  dir=${dir%/}
  [ -n "${position[$dir]+set}" ] && continue
  case $dir in bench | build* | docs | examples | fuzz | man | tests) continue ;; esac
  if find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) | grep -q .; then
    echo "$0: $dir holds sources but is not a layer"
    failed=1
  fi
done

declare -A used=()
for layer in "${layers[@]}"; do
  while IFS= read -r file; do
    while IFS=: read -r line text; do
      header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$text")
      top=${header%%/*}
      quoted=0
      [[ $text =~ \#[[:space:]]*include[[:space:]]*\" ]] && quoted=1
      # Angle brackets name system headers unless they start with a layer.
      if [ $quoted = 0 ] && [ -z "${allowed[$top]+set}" ]; then continue; fi
      if [ "$header" = "$top" ] || [[ $header == *..* ]]; then
        echo "$file:$line: \"$header\": name a project header by its path from the repository root"
        failed=1
        continue
      fi
      ok=0
      for use in ${allowed[$layer]}; do [ "$top" = "$use" ] && ok=1; done
      for exception in "${exceptions[@]+"${exceptions[@]}"}"; do
        [ "$exception" = "$layer $header" ] && { ok=1; used[$exception]=1; }
      done
      if [ $ok = 0 ]; then
        echo "$file:$line: $layer may not include \"$header\" (allowed: ${allowed[$layer]})"
        failed=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done
for exception in "${exceptions[@]+"${exceptions[@]}"}"; do
  if [ -z "${used[$exception]+set}" ]; then
    echo "exception no longer needed, remove it from $0: $exception"
    failed=1
  fi
done
exit $failed
