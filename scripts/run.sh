#!/usr/bin/env bash
# The one run command: installs what is needed, builds, and starts the program with any
# arguments given (a case file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh default
exec build/bin/qvdnmc "$@"
