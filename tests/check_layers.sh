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
  [console]="console text"
  [chemistry]="chemistry model"
  [equilibrium]="equilibrium model"
  [kinetics]="kinetics equilibrium model"
  [fuel]="fuel chemistry console text model"
  [pass]="pass chemistry model"
  [messages]="messages chemistry console model"
  [dialogue]="dialogue pass messages fuel chemistry console model"
  [expansion]="expansion pass chemistry text model"
  [sweep]="sweep expansion kinetics equilibrium pass messages fuel chemistry console text model"
  [table]="table sweep expansion pass fuel chemistry console text model"
  [plot]="plot sweep expansion chemistry text model"
  [trace]="trace table sweep expansion pass messages fuel kinetics equilibrium chemistry console text model"
  [sweep_run]="sweep_run trace plot table sweep expansion pass messages fuel kinetics equilibrium chemistry console text model"
  [sweep_main]="sweep_main sweep_run trace plot table sweep expansion pass messages fuel chemistry console text model"
  [python]="python sweep_run trace plot table sweep expansion pass messages fuel kinetics equilibrium chemistry console text model"
)
# Single headers a layer includes beyond its graph, as "LAYER HEADER"; none today.
exceptions=()

failed=0
declare -A used=()
for layer in model text console chemistry equilibrium kinetics fuel pass messages dialogue expansion sweep table plot trace sweep_run sweep_main python; do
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
