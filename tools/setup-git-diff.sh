#!/usr/bin/env bash
# Lets git diff and git log -p show the CP949 scene files as readable Korean.
set -euo pipefail
cd "$(dirname "$0")/.."
git config diff.cp949.textconv "iconv -f CP949 -t UTF-8"
echo "git diff now shows demo/scene/*.txt as UTF-8"
