#!/usr/bin/env bash
# Fails when a build used a file from a Debian package that scripts/deps.sh does not install, by
# itself or through the dependencies of what it lists: such a package is only there by accident,
# and a fresh machine will not configure or build. Run it after a build, not during one (ninja
# trims a deps log it finds cut short):
#   bash scripts/check-packages.sh BUILD_DIR
# UKH_DEPS_SCRIPT names another deps.sh to check against (the self-test uses it);
# UKH_CHECK_PACKAGES_KEEP=1 keeps the intermediate lists for a look.
# Exit status: 0 all needed packages are covered, 1 some are not, 2 the check could not run.
set -euo pipefail

# Byte order for sort and comm; the configures get the caller's locale back.
caller_locale=(env -u LC_ALL)
[ -n "${LC_ALL+set}" ] && caller_locale=(env "LC_ALL=$LC_ALL")
export LC_ALL=C

die() { echo "check-packages: $*" >&2; exit 2; }

[ $# -eq 1 ] || die "usage: $0 BUILD_DIR"
build=$(realpath -e -- "$1") || die "no such build folder: $1"
root=$(realpath -e -- "$(dirname "$0")/..")
deps_script=${UKH_DEPS_SCRIPT:-$root/scripts/deps.sh}
cache=$build/CMakeCache.txt
[ -f "$cache" ] || die "$build has no CMakeCache.txt"
[ -d "$build/bin" ] || die "$build has no bin folder: build it first"
for tool in strace ldd dpkg-query realpath; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/deps.sh --test"
done

cache_get() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1; }
source_dir=$(cache_get CMAKE_HOME_DIRECTORY)
generator=$(cache_get CMAKE_GENERATOR)
cmake_bin=$(cache_get CMAKE_COMMAND)
ninja_bin=$(cache_get CMAKE_MAKE_PROGRAM)
[ "$generator" = Ninja ] || die "only Ninja builds keep the header lists this needs (found '$generator')"
[ -d "$source_dir" ] || die "the source folder $source_dir in $cache is gone"

tmp=$(mktemp -d)
if [ -n "${UKH_CHECK_PACKAGES_KEEP:-}" ]; then
  echo "check-packages: keeping $tmp" >&2
else
  trap 'rm -rf "$tmp"' EXIT
fi

# used: one "kind<TAB>path" a line. Kinds 1-3 are what the built programs need (loaded, linked,
# compiled in), 4-6 what only the configure saw (read, ran, looked for); the lowest kind of a
# package's files decides how it is judged and which file is shown as the example.
used=$tmp/used
: >"$used"

# 1. The shared libraries the programs load.
for f in "$build"/bin/*; do
  if [ ! -f "$f" ] || [ ! -x "$f" ]; then continue; fi
  [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
  out=$(ldd "$f" 2>&1) || continue  # static programs load nothing
  if grep -q 'not found' <<<"$out"; then
    echo "check-packages: warning: ${f#"$build"/} loads a library that is not there:" >&2
    grep 'not found' <<<"$out" >&2
  fi
  awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\//) { print "1\t" $i; break } }' <<<"$out" >>"$used"
done

# 2. What the linker was given by path, and every header the compiler read.
awk '/^ *LINK_LIBRARIES = / { for (i = 3; i <= NF; i++) if ($i ~ /^\//) print "2\t" $i }' \
  "$build/build.ninja" >>"$used"
"$ninja_bin" -C "$build" -t deps | awk '/^[ \t]+\// { print "3\t" $1 }' >>"$used"

# 3. What a fresh configure of the same tree with the same options reads, runs and looks for.
# Only the options are carried over: the PATH/FILEPATH entries are find_* results, and passing them
# would skip the very searches that must be seen. The stat family is traced as well as opens: the
# failure this check exists for was an `if(NOT EXISTS .../bin/fluid)` in FLTK's CMake files, which
# opens nothing. CMake's own modules (/usr/share/cmake-*) stay in: they map to cmake-data, which
# cmake pulls in, so they cost nothing and need no special case.
defs=(-G "$generator")
for v in CMAKE_BUILD_TYPE CMAKE_C_COMPILER CMAKE_CXX_COMPILER; do
  line=$(grep -m 1 "^$v:" "$cache" || true)
  [ -n "$line" ] && defs+=("-D$line")
done
while IFS= read -r line; do
  defs+=("-D$line")
done < <(grep -E '^UKH_[A-Za-z0-9_]*:(BOOL|STRING|UNINITIALIZED)=' "$cache" || true)
configure() {  # $1: build folder; the rest: what to run cmake under
  local dir=$1
  shift
  "${caller_locale[@]}" "$@" "$cmake_bin" -S "$source_dir" -B "$dir" "${defs[@]}" >"$dir.log" 2>&1
}
mkdir "$tmp/trace"
configure "$tmp/configure" strace -f -ff -qq -z -o "$tmp/trace/t" \
    -e trace=open,openat,openat2,execve,execveat,stat,lstat,newfstatat,statx,access,faccessat,faccessat2 || {
  tail -n 20 "$tmp/configure.log" >&2
  die "the traced configure failed (options: ${defs[*]})"
}
cat "$tmp"/trace/t.* | awk '
  / = -1 / { next }
  {
    call = $0; sub(/\(.*/, "", call)
    if (!match($0, /"\/[^"]*"/)) next
    path = substr($0, RSTART + 1, RLENGTH - 2)
    print ((call ~ /^open/) ? 4 : (call ~ /^exec/) ? 5 : 6) "\t" path
  }' >>"$used"

# Each path under two spellings: as used (folded, but not through symlinks), which names the
# package that put e.g. the libfoo.so link of a -dev package there; and the real file. Merged /usr
# makes /lib, /bin and /sbin the same folders as their /usr twins: one spelling for all.
merged=false
[ -L /lib ] && [ "$(readlink -f /lib)" = /usr/lib ] && merged=true
sort -u "$used" -o "$used"
cut -f 2 "$used" | xargs -r -d '\n' realpath -m -s -- >"$tmp/as-used"
cut -f 2 "$used" | xargs -r -d '\n' realpath -m -- >"$tmp/real"
[ "$(wc -l <"$tmp/as-used")" -eq "$(wc -l <"$used")" ] || die "realpath lost paths"
paste "$used" "$tmp/as-used" "$tmp/real" | awk -F '\t' -v merged=$merged '
  function usr(p) { if (merged == "true" && p ~ /^\/(lib|lib32|lib64|libx32|bin|sbin)\//) p = "/usr" p; return p }
  { print $1 "\t" usr($3) "\t" usr($4) }' >"$tmp/paths"
# Regular files under /usr only: the rest is the build tree, /proc, /etc, folders and the like.
while IFS=$'\t' read -r kind as_used real; do
  [ -f "$real" ] || continue
  case "$real" in /usr/*) ;; *) case "$as_used" in /usr/*) ;; *) continue ;; esac ;; esac
  printf '%s\t%s\t%s\n' "$kind" "$as_used" "$real"
done <"$tmp/paths" >"$tmp/files"
[ -s "$tmp/files" ] || die "found no file the build used: is $build built?"

# Owners, in two batched dpkg -S calls: dpkg may know a file of merged /usr only under /lib (or
# /bin, /sbin), so the second call tries that spelling for the paths the first one missed.
cut -f 2,3 "$tmp/files" | tr '\t' '\n' | sort -u >"$tmp/query"
owners() {  # paths on stdin; prints "path<TAB>pkg pkg..." for those dpkg knows
  sed 's/[][*?\\]/\\&/g' | { xargs -r -d '\n' dpkg-query -S -- 2>/dev/null || true; } |
    awk '/^diversion by / { next }
         { i = index($0, ": /"); if (!i) next
           pkgs = substr($0, 1, i - 1); gsub(/:[a-z0-9-]+/, "", pkgs); gsub(/,/, "", pkgs)
           print substr($0, i + 2) "\t" pkgs }'
}
owners <"$tmp/query" >"$tmp/owned"
cut -f 1 "$tmp/owned" | sort -u | comm -23 "$tmp/query" - |
  sed -n 's,^/usr\(/\(lib\|lib32\|lib64\|libx32\|bin\|sbin\)/\),\1,p' | owners |
  sed 's,^,/usr,' >"$tmp/owned-short"
cat "$tmp/owned-short" >>"$tmp/owned"
[ -s "$tmp/owned" ] || die "dpkg knows none of the files: is this a Debian system?"

# The allowed packages: what deps.sh lists, what a fresh Debian 12 has anyway (Essential, and
# Priority required or important), and every installed package they need: Pre-Depends and
# Depends, the first installed alternative of an "a | b", the installed providers of a virtual
# name. Walking the installed database needs no package lists and sees exactly this machine.
bash "$deps_script" --list >"$tmp/listed" || die "$deps_script --list failed"
[ -s "$tmp/listed" ] || die "$deps_script --list printed no packages"
dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
  awk -F '\t' '$1 != "not-installed" && $1 != "config-files"' >"$tmp/installed"
awk -F '\t' '
  function name(s) { gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", s); gsub(/[ \t]/, "", s); sub(/:.*/, "", s); return s }
  function take(p) { if (!(p in allowed)) { allowed[p] = 1; queue[++n] = p } }
  function clause(c,   alts, k, a, j) {  # takes what satisfies one clause; 0 if nothing does
    k = split(c, alts, "|")
    for (j = 1; j <= k; j++) { a = name(alts[j]); if (a in installed) { take(a); return 1 } }
    for (j = 1; j <= k; j++) {
      a = name(alts[j])
      if (a in providers) { k = split(providers[a], alts, " "); for (j = 1; j <= k; j++) take(alts[j]); return 1 }
    }
    return 0
  }
  FILENAME == ARGV[1] {
    installed[$2] = 1; deps[$2] = $5
    k = split($6, pr, ","); for (j = 1; j <= k; j++) { v = name(pr[j]); if (v != "") providers[v] = providers[v] " " $2 }
    if ($3 == "yes" || $4 == "required" || $4 == "important") base[$2] = 1
    next
  }
  { p = name($0); if (p != "" && !clause(p)) print "check-packages: warning: deps.sh lists " p ", which is not installed" > "/dev/stderr" }
  END {
    for (p in base) take(p)
    for (i = 1; i <= n; i++) {
      k = split(deps[queue[i]], cl, ",")
      for (j = 1; j <= k; j++) if (name(cl[j]) != "") clause(cl[j])
    }
    for (p in allowed) print p
  }' "$tmp/installed" "$tmp/listed" | sort -u >"$tmp/allowed"

# Judge every file: the real one must belong to an allowed package, or to none (a warning: files
# made in place, like the locale archive); so must the spelling it was used under, when dpkg
# knows that one too. Out: used-packages, unowned, and "pkg<TAB>kind<TAB>example" in missing.
awk -F '\t' -v out="$tmp" '
  FILENAME == ARGV[1] { owner[$1] = $2; next }
  FILENAME == ARGV[2] { allowed[$1] = 1; next }
  function judge(path, kind, must,   k, o, j, ok) {
    if (!(path in owner)) { if (must) print path > (out "/unowned"); return }
    k = split(owner[path], o, " "); ok = 0
    for (j = 1; j <= k; j++) { used[o[j]] = 1; if (o[j] in allowed) ok = 1 }
    if (!ok && (!(o[1] in example) || kind < rank[o[1]] || (kind == rank[o[1]] && path < example[o[1]]))) {
      example[o[1]] = path; rank[o[1]] = kind
    }
  }
  { judge($3, $1, 1); if ($2 != $3) judge($2, $1, 0); files[$3] = 1 }
  END {
    nf = 0; for (f in files) nf++
    print nf > (out "/nfiles")
    for (p in used) print p > (out "/used-packages")
    printf "" > (out "/missing")
    for (p in example) print p "\t" rank[p] "\t" example[p] > (out "/missing")
  }' "$tmp/owned" "$tmp/allowed" "$tmp/files"
sort -u "$tmp/used-packages" -o "$tmp/used-packages"
sort "$tmp/missing" -o "$tmp/missing"

# A package only the configure saw may be needed (a required find, an EXISTS check) or merely
# noticed (FindX11 looks for every X extension, used or not). Configuring again with its files
# hidden tells which: under an overlay of /usr, in a private mount namespace, so nothing outside
# sees it. Needed if that configure fails or makes another build. This takes root; without it,
# such packages count as needed.
# shellcheck disable=SC2016  # expanded by the inner shell
hide='set -eu
  o=$1; shift
  mount -t tmpfs tmpfs "$o"
  mkdir "$o/upper" "$o/work"
  while IFS= read -r p; do r=${p#/usr/}; mkdir -p "$o/upper/${r%/*}"; mknod "$o/upper/$r" c 0 0; done <"$o.list"
  mount -t overlay overlay -o "lowerdir=/usr,upperdir=$o/upper,workdir=$o/work" /usr
  exec "$@"'
# The configure's output, less its cache and the lists of the files it read (which rerun it).
generated() {
  (cd "$1" && find . -name CMakeFiles -prune -o -type f ! -name CMakeCache.txt -print; echo ./CMakeFiles/rules.ninja) |
    sort | while IFS= read -r f; do
      echo "== $f"
      sed -e "s|$1|@BUILD@|g" -e '/^build build\.ninja: RERUN_CMAKE /d' \
        -e '/^build .* CMakeCache\.txt .*: phony$/d' "$1/$f"
    done
}
tries=0
try_without() {  # packages as arguments; sets $verdict (same, fails, differs, untried) and $why
  local o=$tmp/without$((tries += 1))
  printf '%s\n' "$@" | xargs -d '\n' dpkg-query -L 2>/dev/null | awk -v merged=$merged '
    merged == "true" && /^\/(lib|lib32|lib64|libx32|bin|sbin)\// { $0 = "/usr" $0 } /^\/usr\// { print }' |
    sort -u | while IFS= read -r p; do
      [ -d "$p" ] || { [ ! -e "$p" ] && [ ! -L "$p" ]; } && continue
      d=$(realpath -e -- "$(dirname -- "$p")")  # hide the entry where it really is
      case "$d" in /usr | /usr/*) printf '%s\n' "$d/${p##*/}" ;; esac
    done >"$o.list"
  mkdir "$o"
  why=""
  if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    verdict=untried
  elif ! configure "$o.build" unshare -m bash -c "$hide" hide "$o"; then
    if grep -q 'CMake Error' "$o.build.log"; then
      why="configure fails without it: $(grep -m 1 -A 2 'CMake Error' "$o.build.log" | tr -s ' \n' ' ' | sed 's/ $//')"
      verdict=fails
    else
      verdict=untried  # the overlay could not be made
    fi
  elif ! diff <(generated "$tmp/configure") <(generated "$o.build") >"$o.diff"; then
    why="configure makes another build without it: $(grep -m 1 '^[<>] ' "$o.diff" | cut -c 1-160)"
    verdict=differs
  else
    verdict=same
  fi
}
awk -F '\t' '$2 >= 4 { print $1 }' "$tmp/missing" >"$tmp/configure-only"
: >"$tmp/needed"
: >"$tmp/noticed"
if [ -s "$tmp/configure-only" ]; then
  mapfile -t candidates <"$tmp/configure-only"
  try_without "${candidates[@]}"
  if [ "$verdict" = same ]; then
    printf '%s\n' "${candidates[@]}" >"$tmp/noticed"
  elif [ "$verdict" = untried ] || [ ${#candidates[@]} -eq 1 ]; then
    [ "$verdict" = untried ] && why="seen by configure only; it takes root and a mount namespace to tell if it is needed"
    for c in "${candidates[@]}"; do printf '%s\t%s\n' "$c" "$why"; done >"$tmp/needed"
  else
    # One at a time, to name the ones that matter: slower, but only when something is wrong.
    for c in "${candidates[@]}"; do
      try_without "$c"
      if [ "$verdict" = same ]; then
        echo "$c" >>"$tmp/noticed"
      else
        printf '%s\t%s\n' "$c" "$why" >>"$tmp/needed"
      fi
    done
  fi
fi

nfiles=$(cat "$tmp/nfiles")
npkgs=$(wc -l <"$tmp/used-packages")
echo "the build used $nfiles files from /usr (libraries, headers, what configure read), from $npkgs packages:"
tr '\n' ' ' <"$tmp/used-packages" | fold -s -w 100 | sed 's/^/  /; s/ *$//'
echo
status=0
if [ -s "$tmp/unowned" ]; then
  sort -u "$tmp/unowned" -o "$tmp/unowned"
  # /usr/local holds what was installed by hand, which no fresh machine has.
  if grep -q '^/usr/local/' "$tmp/unowned"; then
    grep '^/usr/local/' "$tmp/unowned" | sed 's/^/not from any package (installed by hand?): /'
    status=1
  fi
  grep -v '^/usr/local/' "$tmp/unowned" | sed 's/^/check-packages: warning: no package owns /' >&2 || true
fi
report() { awk -F '\t' '{ print "missing from scripts/deps.sh: " $1 " (e.g. " $3 ")" }'; }
awk -F '\t' '$2 < 4' "$tmp/missing" | report
[ -n "$(awk -F '\t' '$2 < 4' "$tmp/missing")" ] && status=1
awk -F '\t' 'FILENAME == ARGV[1] { why[$1] = $2; next }
  $1 in why { print "missing from scripts/deps.sh: " $1 " (e.g. " $3 ")"; if (why[$1] != "") print "  (" why[$1] ")" }' \
  "$tmp/needed" "$tmp/missing"
[ -s "$tmp/needed" ] && status=1
optional=$(wc -l <"$tmp/noticed")
[ "$optional" -gt 0 ] &&
  echo "seen by configure only, and it configures the same build without them: $(tr '\n' ' ' <"$tmp/noticed" | sed 's/ $//')"
[ "$status" -eq 0 ] && echo "all $((npkgs - optional)) packages the build needs are installed by scripts/deps.sh"
exit "$status"
