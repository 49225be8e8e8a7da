#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix on a virtual display, with no network but
# loopback: a silent install lays out the program, the Start-menu shortcut and the uninstall
# entry; the shortcut's command and the launcher's console runs are judged by the bundled
# service, which never outlives the launcher; a newer installer replaces the older one, and an
# uninstall removes everything it installed and leaves the user's runs alone.
# Arguments: the installer, then the script and the command that write another one.
set -euo pipefail
if [[ -z ${RVB_OWN_NETWORK:-} ]]; then
  exec unshare -n env RVB_OWN_NETWORK=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
installer=$1
installer_script=$2
shift 2
installer_command=("$@")
write_installer() { "${installer_command[@]}" "$@" -P "$installer_script"; }

work=$(mktemp -d /tmp/rvb-installer-test-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display=:$((200 + RANDOM % 500))
Xvfb "$display" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
# Bounded, so that a box nobody closes fails the test instead of holding it up.
run_wine() { timeout 120 wine "$@"; }

mkdir -p "$WINEPREFIX"
wineserver -p
run_wine cmd /c exit >/dev/null 2>&1
user_folder=$(cd "$WINEPREFIX/drive_c/users" && ls -d */ | grep -v -x -e 'Public/' | head -n 1)
user_folder=$WINEPREFIX/drive_c/users/${user_folder%/}
program_folder="$WINEPREFIX/drive_c/Program Files/Veltrane Platform Check"
program='C:\Program Files\Veltrane Platform Check\veltrane-platform-check.exe'
runs="$user_folder/AppData/Local/Veltrane Platform Check"
shortcuts() {
  find "$user_folder" "$WINEPREFIX/drive_c/ProgramData" -path '*Start Menu*' \
    -name 'Veltrane Platform Check.lnk' 2>/dev/null
}
uninstall_entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | grep -A 40 'DisplayName    REG_SZ    Veltrane Platform Check' || true
}
# Processes of this prefix whose command line matches $1 still running: Wine's processes carry
# the prefix in their environment.
processes_left() {
  local pid
  for pid in $(pgrep -f "$1" || true); do
    grep -qz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
  done
  return 0
}
services_left() { processes_left 'veltrane-compatibility-server'; }
no_service_left() {
  local tries=50
  while [[ -n $(services_left) ]] && ((tries-- > 0)); do sleep 0.1; done
  [[ -z $(services_left) ]]
}
installed_files() { (cd "$program_folder" 2>/dev/null && find . -type f | sort); }
# The visible windows titled exactly $1, one "id width height" line each.
windows_titled() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    (eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" && echo "$id $WIDTH $HEIGHT")
  done
  return 0
}
# Waits up to a minute for a window titled $1 that is (yes) or is not (no) the checker's window,
# which has a size of its own; prints its id.
window_id() {
  local title=$1 main=$2 tries=600 id width height is_main
  while ((tries-- > 0)); do
    while read -r id width height; do
      is_main=no
      [[ ${width}x$height == 859x515 ]] && is_main=yes
      if [[ $is_main == "$main" ]]; then
        echo "$id"
        return 0
      fi
    done < <(windows_titled "$title")
    sleep 0.1
  done
  return 0
}

# The silent install.
check "msiexec /i /qn exits 0" run_wine msiexec /i "$(winepath -w "$installer")" /qn
expected_files=$(cd "$(dirname "$installer")/packaging/installer-stage" && find . -type f | sort)
check "every file of the build is installed" test "$(installed_files)" == "$expected_files"
check "the Start-menu shortcut is there" test -n "$(shortcuts)"
shortcut=$(shortcuts | head -n 1)
check "the shortcut starts the launcher in a new folder" \
  grep -q 'veltrane-platform-check.exe' <(strings -el "$shortcut" 2>/dev/null; strings "$shortcut")
check "the shortcut passes --new-folder" grep -q -- '--new-folder' <(strings -el "$shortcut")
entry=$(uninstall_entries)
check "the uninstall entry has the name" grep -q 'DisplayName    REG_SZ    Veltrane Platform Check' <<<"$entry"
check "the uninstall entry has the version" grep -q 'DisplayVersion    REG_SZ    3.0.0.0' <<<"$entry"
check "the uninstall entry has the publisher" \
  grep -q 'Publisher    REG_SZ    Quillon System Incorporated' <<<"$entry"

# The shortcut's command: the sample record's box, closed as a user would, then the window with
# the bundled rules' verdict, closed with its Close button, which shows only once the verdict is
# on screen.
(
  status=0
  cd "$work" && run_wine "$program" --new-folder >"$work/menu.out" 2>&1 || status=$?
  echo "$status" >"$work/menu.status"
) &
menu=$!
box=$(window_id 'Veltrane Platform Check' no)
check "the Start-menu run shows the sample record's box" test -n "$box"
# With no window manager the box has the focus only when given it.
if [[ -n $box ]]; then
  sleep 0.5
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key Return 2>/dev/null || true
fi
window=$(window_id 'Veltrane Platform Check' yes)
check "the Start-menu run shows the window" test -n "$window"
error_box=
for ((click = 0; click < 120; ++click)); do
  [[ -n $window && ! -f $work/menu.status ]] || break
  [[ -n $(windows_titled Error) ]] && error_box=yes
  xdotool mousemove --window "$window" 821 496 click 1 2>/dev/null || true
  sleep 0.5
done
check "the window shows no Error box" test -z "$error_box"
wait "$menu" || true
check "the Start-menu run ends with status 0" test "$(cat "$work/menu.status")" == 0
answer=$(ls "$runs"/*/response.xml 2>/dev/null | head -n 1)
check "the Start-menu run stores the answer in a run folder" test -n "$answer"
check "the answer is the bundled rules'" \
  grep -q 'Judged by Veltrane bundled rules' "${answer:-/dev/null}"
check "no service is left after the Start-menu run" no_service_left

# A console run in an empty folder ends with the verdict; a saved answer is shown as text.
mkdir "$work/empty"
(cd "$work/empty" && run_wine "$program" -c >"$work/console.out" 2>"$work/console.err") ||
  fail "the console run fails: $(tail -n 5 "$work/console.err")"
check "the console run stores the bundled rules' answer" \
  grep -q 'Judged by Veltrane bundled rules' "$work/empty/response.xml"
check "the console run says that the sample record stands in" \
  grep -q 'there is no sfdc.xml here, so this run uses the sample record' "$work/console.err"
check "no service is left after the console run" no_service_left
# The text is folded to the console's width: its lines are read as one.
check "the console run ends with the verdict text" \
  grep -q 'Overall compatibility: .* Judged by Veltrane bundled rules' \
  <(sed -n '/^Xml result saved/,$p' "$work/console.out" | tr -d '\r' | tr -s ' \n' ' ')
mkdir "$work/saved"
cp "$work/empty/response.xml" "$work/saved/answer.xml"
(cd "$work/saved" && run_wine "$program" -c -i answer.xml >"$work/saved.out" 2>&1) ||
  fail "the saved answer is not shown"
check "-c -i shows the saved answer" grep -q 'Overall compatibility' "$work/saved.out"
check "-c -i inspects nothing" test ! -e "$work/saved/results.xml"
check "no service is left after -c -i" no_service_left

# The launcher ended outright in the middle of a run takes the service with it.
mkdir "$work/ended"
(cd "$work/ended" && exec wine "$program" -c >/dev/null 2>&1) &
ended=$!
tries=200
while [[ -z $(services_left) ]] && ((tries-- > 0)); do sleep 0.05; done
check "the service runs during a run" test -n "$(services_left)"
for pid in $(pgrep -f 'veltrane-platform-check.exe' || true); do
  grep -qz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$pid/environ" 2>/dev/null && kill -KILL "$pid"
done
wait "$ended" || true
check "no service is left after the launcher is killed" no_service_left
# The checker of that run ends on its own; the upgrade below must find none of its files in use.
tries=300
while [[ -n $(processes_left 'Rvb_Check.exe') ]] && ((tries-- > 0)); do sleep 0.1; done

# A newer installer replaces the older one.
write_installer -DVERSION=3.0.1 -DOUTPUT="$work/newer.msi" -DSTAGE="$work/stage" >/dev/null
check "the newer installer installs silently" run_wine msiexec /i "$(winepath -w "$work/newer.msi")" /qn
entry=$(uninstall_entries)
check "one uninstall entry is left" test "$(grep -c 'DisplayName    REG_SZ' <<<"$entry")" == 1
check "the entry is the newer version's" grep -q 'DisplayVersion    REG_SZ    3.0.1' <<<"$entry"
check "the newer version's files are there" test "$(installed_files)" == "$expected_files"

# The uninstall removes what was installed and leaves the user's runs.
check "msiexec /x /qn exits 0" run_wine msiexec /x "$(winepath -w "$work/newer.msi")" /qn
check "no installed file is left" test ! -e "$program_folder"
check "the shortcut is gone" test -z "$(shortcuts)"
check "the uninstall entry is gone" test -z "$(uninstall_entries)"
check "the user's run folders stay" test -f "$answer"

echo "$failures failed"
((failures == 0))
