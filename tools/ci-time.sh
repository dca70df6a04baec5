#!/bin/sh
# Times a cold CI run as a two-core machine with an empty compiler cache sees
# it: a fresh copy of the working tree (committed files only), .ci/run pinned
# to cores 0 and 1, ccache off. Prints .ci/run's phase times and the total.
#   tools/ci-time.sh [cores]     e.g. tools/ci-time.sh 0,1 (the default)
# The figure is only meaningful on an otherwise idle machine.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORES=${1:-0,1}
WORK=$(mktemp -d /tmp/varnel-ci-time.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
git -C "$ROOT" archive --format=tar HEAD | tar -x -C "$WORK"
start=$(date +%s)
CCACHE_DISABLE=1 VARNEL_JOBS=2 taskset -c "$CORES" "$WORK/.ci/run"
end=$(date +%s)
echo "cold run on cores $CORES: $((end - start)) s"
