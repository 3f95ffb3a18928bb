#!/usr/bin/env bash
# What reading a mail message costs: a message of quoted-printable
# message/rfc822 parts nested many levels deep, around a large attachment and
# the report, must cost at most about twice its size plus a few MB, however
# deep the nesting (one decoded copy of it, not one a level). The peak
# resident size of the run is measured with /usr/bin/time against that of
# the report converted as it is.
#
#   mail_memory_test.sh PROGRAM EXAMPLES_DIR
set -uo pipefail
program=$1
[ -e "$program" ] && program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
examples=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# peak NAME: converts NAME in a fresh folder; sets $peak (KiB) and $status.
peak() {
  rm -rf "$work/dir" && mkdir "$work/dir" && cp "$work/$1" "$work/dir/"
  (cd "$work/dir" && /usr/bin/time -f %M -o "$work/peak" timeout 120 "$program" "$1" out.rep) \
    < /dev/null > "$work/console" 2>&1
  status=$?
  peak=$(tail -n 1 "$work/peak")
}

cp "$examples/turn1.rep" "$work/turn1.rep"
for levels in 1 24; do
  LEVELS=$levels REPORT="$work/turn1.rep" perl -e '
    use strict; use warnings;
    use MIME::QuotedPrint qw(encode_qp);
    binmode STDOUT;
    open(my $in, "<:raw", $ENV{REPORT}) or die; local $/; my $report = <$in>; close $in;
    # 16 MB of text lines, then the report, in one multipart message.
    my $filler = ("The quick brown fox jumps over the lazy dog, turn after turn.\r\n") x 260000;
    # Quoted-printable of CR LF text: its lines end in CR LF, no CR is written =0D.
    sub qp { (my $t = shift) =~ s/\r\n/\n/g; return encode_qp($t, "\r\n"); }
    my $message = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
      . "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      . qp($filler) . "\r\n--b\r\nContent-Type: text/plain\r\n\r\n$report\r\n--b--\r\n";
    for (1 .. $ENV{LEVELS}) {
      $message = "Subject: forwarded\r\nContent-Type: message/rfc822\r\n"
        . "Content-Transfer-Encoding: quoted-printable\r\n\r\n" . qp($message);
    }
    print "From: server\@example.org\r\n$message";
  ' > "$work/nested$levels.eml"
done

peak turn1.rep
plain=$peak
for levels in 1 24; do
  name=nested$levels.eml
  size=$(($(wc -c < "$work/$name") / 1024))
  peak "$name"
  if [ "$status" != 0 ] || ! grep -q "All done" "$work/console"; then
    echo "FAIL: $name did not convert (status $status):"; cat "$work/console"; failed=1
    continue
  fi
  cmp -s "$work/dir/out.rep" "$work/plain.rep" 2>/dev/null || [ ! -e "$work/plain.rep" ] || {
    echo "FAIL: $name converted otherwise than the report itself"; failed=1
  }
  cp "$work/dir/out.rep" "$work/plain.rep"
  allowed=$((plain + 2 * size + 8192))
  echo "$name: $size KiB, peak $peak KiB (the report alone: $plain KiB; allowed $allowed KiB)"
  [ "$peak" -le "$allowed" ] || { echo "FAIL: $name costs more than twice its size"; failed=1; }
done
exit $failed
