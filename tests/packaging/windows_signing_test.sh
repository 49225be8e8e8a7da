#!/usr/bin/env bash
# Signing as a build setting: given a certificate and its key (here a throwaway pair made for the
# test), every program in the installer and the installer itself carry an Authenticode signature
# that verifies against that certificate; without them nothing is signed.
# Arguments: the script and the command that write an installer from the build.
set -euo pipefail
installer_script=$1
shift
installer_command=("$@")
write_installer() { "${installer_command[@]}" "$@" -P "$installer_script"; }
work=$(mktemp -d /tmp/rvb-signing-test-XXXXXX)
trap 'rm -rf "$work"' EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
verifies() { osslsigncode verify -CAfile "$work/certificate.pem" -in "$1"; }
unsigned() { ! osslsigncode verify -CAfile "$work/certificate.pem" -in "$1"; }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Veltrane Platform Check test" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/certificate.pem" \
  2>/dev/null

write_installer -DVERSION=3.0.0.0 -DOUTPUT="$work/unsigned.msi" \
  -DSTAGE="$work/unsigned-stage" >/dev/null
check "without a certificate the installer is not signed" unsigned "$work/unsigned.msi"
check "without a certificate the launcher is not signed" \
  unsigned "$work/unsigned-stage/veltrane-platform-check.exe"

write_installer -DVERSION=3.0.0.0 -DOUTPUT="$work/signed.msi" -DSTAGE="$work/stage" \
  -DOSSLSIGNCODE="$(command -v osslsigncode)" -DCERTIFICATE="$work/certificate.pem" \
  -DKEY="$work/key.pem" >/dev/null
check "the installer's signature verifies" verifies "$work/signed.msi"
programs=0
for program in "$work"/stage/*.exe "$work"/stage/*.dll "$work"/stage/*/*.dll; do
  [[ -e $program ]] || continue
  programs=$((programs + 1))
  check "$(basename "$program")'s signature verifies" verifies "$program"
done
check "the stage holds the programs" test "$programs" -ge 3
# A signature over other bytes fails: the check can tell.
cp "$work/signed.msi" "$work/altered.msi"
printf 'x' | dd of="$work/altered.msi" bs=1 seek=$((0x2000)) conv=notrunc 2>/dev/null
check "an altered installer does not verify" unsigned "$work/altered.msi"

echo "$failures failed"
((failures == 0))
