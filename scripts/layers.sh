# The layer order, low to high, shared by the include check and the link check:
# base < math, matrix < core < program < keys < shell/face < shell,
# shell/software < shell/batch, shell/qt, shell/web. Sourced, not run.

rank() {
  case "$1" in
    base) echo 0 ;;
    math | matrix) echo 1 ;;
    core) echo 2 ;;
    program) echo 3 ;;
    keys) echo 4 ;;
    shell/face) echo 5 ;;
    shell | shell/software) echo 6 ;;
    shell/batch | shell/qt | shell/web) echo 7 ;;
    *) echo "" ;;
  esac
}

# The layer of a path below src: shell's subfolders count on their own.
layer_of() {
  case "$1" in
    shell/*/*) echo "$1" | cut -d/ -f1-2 ;;
    */*) echo "$1" | cut -d/ -f1 ;;
    *) echo "" ;;
  esac
}
