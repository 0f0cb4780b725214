#!/usr/bin/env bash
# Installs a built package on this machine, checks what an operator would
# meet, removes it again and checks that nothing of it is left behind.
#   tools/check_package.sh build-package/veltrane-sonarch_*.deb
set -euo pipefail
deb=$(realpath "$1")
name=$(dpkg-deb -f "$deb" Package)
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
files=$(dpkg -L "$name" | while read -r f; do [[ -f "$f" ]] && echo "$f"; done)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "check_package: radio-batch from PATH is $(command -v radio-batch)"
(cd "$work" && radio-batch --version && radio-batch --demo | tail -3)
radio --version
desktop-file-validate /usr/share/applications/org.veltrane.Sonarch.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.veltrane.Sonarch.metainfo.xml
MANPAGER=cat man radio-batch | head -5
apt-get remove -y -qq "$name" >/dev/null
left=$(for f in $files; do [[ -e "$f" ]] && echo "$f"; done || true)
if [[ -n "$left" ]]; then
  echo "check_package: left behind after removal:" $left >&2
  exit 1
fi
echo "check_package: installed, ran, validated and removed without a trace ($(echo "$files" | wc -l) files)"
