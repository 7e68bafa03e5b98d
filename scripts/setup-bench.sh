#!/usr/bin/env bash
# Installs what the benchmarks need beyond scripts/setup.sh: the tools the upload benchmark measures
# the program against (lftp, curl) and GNU time, which reads their peak memory. Quiet when everything
# is there; never reads standard input.
set -euo pipefail
exec bash "$(dirname "$0")/setup.sh" lftp curl time
