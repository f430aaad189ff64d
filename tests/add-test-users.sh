#!/usr/bin/env bash
# Makes the two users the shared-folder tests act as: one whose files a run
# must protect, and one who plants links and files in a folder both share.
# Needs root; a user that exists already is left as it is.
set -euo pipefail
for user in paraindent-owner paraindent-other; do
  id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
done
