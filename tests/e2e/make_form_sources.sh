#!/usr/bin/env bash
# Writes the source reports of the forms_* cases that are not plain text: the
# report of driver_turn0_build in the forms a player may hold it in, made
# with coreutils, iconv and perl text edits. The expected files of these
# cases are those of the CR LF report, written by hand. Run it again after
# that report changes:
#   bash tests/e2e/make_form_sources.sh
set -euo pipefail
cases=$(cd "$(dirname "$0")" && pwd)/cases
root=$cases/../../..
alpha_lf=$cases/driver_turn0_build/files/alpha.rep.lf
crlf() { perl -pe 's/\n/\r\n/'; }

{ printf '\xEF\xBB\xBF'; cat "$alpha_lf"; } > "$cases/forms_mark_lf_report/files/alpha.rep"
perl -pe 's/\n/\r\r\n/' "$alpha_lf" > "$cases/forms_crcrlf_report/files/alpha.rep"
{ printf '\xFF\xFE'; crlf < "$alpha_lf" | iconv -f UTF-8 -t UTF-16LE; } > "$cases/forms_utf16_refused/files/alpha.rep"

# The report as a base64 attachment after a cover note, in a CR LF message.
{
  cat <<'H'
From: server@example.org
To: player@example.org
Subject: Alpha turn 0
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="==b0"

--==b0
Content-Type: text/plain; charset=us-ascii

Your report is attached.

--==b0
Content-Type: application/octet-stream; name="alpha.rep"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="alpha.rep"

H
  crlf < "$alpha_lf" | base64 -w 76
  echo '--==b0--'
} > "$cases/forms_mail_base64_attachment/files/alpha.eml.lf"

cp "$root/examples/turn0.rep" "$root/examples/turn1.rep" "$cases/forms_target_is_source_report/files/"
