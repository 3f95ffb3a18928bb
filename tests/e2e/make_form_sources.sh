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

# A mailbox (LF, as mail spools are): a chat message with a quoted "From "
# line, the report's message, a reply quoting the report's first lines.
mbox_message() {  # SUBJECT: a message holding the report as its 8-bit body
  printf 'From server@example.org Fri Dec 25 10:00:00 2026\nFrom: server@example.org\n'
  printf 'Subject: %s\nContent-Type: text/plain\n\n' "$1"
  cat "$alpha_lf"
  echo
}
{
  printf 'From friend@example.org Thu Dec 24 09:00:00 2026\nSubject: soon\n\n'
  printf '>From what I hear, turn 0 is out.\n\n'
  mbox_message 'Alpha turn 0'
  printf 'From friend@example.org Fri Dec 25 11:00:00 2026\nSubject: Re: Alpha turn 0\n\n'
  printf '> Orvane game Alpha turn 0 Report for Humans\nGot it.\n\n'
} > "$cases/forms_mailbox_chatter/files/alpha.mbox"
{ mbox_message 'Alpha turn 0'; mbox_message 'Alpha turn 0 again'; } \
  > "$cases/forms_mailbox_two_reports/files/alpha.mbox"
{ printf 'From friend@example.org Thu Dec 24 09:00:00 2026\nSubject: hi\n\nhello\n\n'
  mbox_message 'Alpha turn 0'; } > "$cases/forms_target_is_mailbox_report/files/old.mbox"

# The report in UTF-16, attached base64 to a CR LF message.
{
  cat <<'H'
From: friend@example.org
Subject: Alpha turn 0
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=u

--u
Content-Type: text/plain

Saved with Notepad, sorry.

--u
Content-Type: text/plain; charset=utf-16; name="alpha.rep"
Content-Transfer-Encoding: base64

H
  { printf '\xFF\xFE'; crlf < "$alpha_lf" | iconv -f UTF-8 -t UTF-16LE; } | base64 -w 76
  echo '--u--'
} > "$cases/forms_mail_utf16_refused/files/alpha.eml.lf"
