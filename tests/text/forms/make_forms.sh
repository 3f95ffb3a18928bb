#!/usr/bin/env bash
# Writes the forms in which a player may hold examples/turn1.rep: line ends
# changed, a byte-order mark, mail messages saved whole, mailboxes, text sent
# format=flowed. Each holds the report's CR LF bytes exactly once read back,
# which the tests check (from_lines.rep, the report with its broadcast lines
# beginning "From ", for the mailbox that quotes them). Made with perl's own
# MIME encoders and plain text edits, by hand, not by the program. Run it again after the example changes:
#   bash tests/text/forms/make_forms.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
report="$here/../../../examples/turn1.rep"
cd "$here"

export REPORT="$report"
perl -e '
use strict; use warnings;
use MIME::Base64 qw(encode_base64);
use MIME::QuotedPrint qw(encode_qp);
binmode STDOUT;
open(my $in, "<:raw", $ENV{REPORT}) or die; local $/; my $crlf = <$in>; close $in;
(my $lf = $crlf) =~ s/\r\n/\n/g;
(my $crcrlf = $crlf) =~ s/\r\n/\r\r\n/g;
my $mark = "\xEF\xBB\xBF";
sub put { my ($name, $bytes) = @_; open(my $o, ">:raw", $name) or die; print $o $bytes; close $o; }
sub crlf { my $t = shift; $t =~ s/\n/\r\n/g; return $t; }
my $b64 = encode_base64($crlf, "\r\n");
my $qp = encode_qp($lf, "\r\n");
die "the quoted-printable form should break long lines" unless $qp =~ /=\r\n/;

put("lf.rep", $lf);
put("crcrlf.rep", $crcrlf);
put("mark.rep", $mark . $crlf);
put("mark_lf.rep", $mark . $lf);

put("mail_8bit.eml", crlf(<<"H") . $crlf);
From: Player <player\@example.org>
To: Me <me\@example.org>
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: text/plain; charset=us-ascii
Content-Transfer-Encoding: 8bit

H

put("mail_qp.eml", crlf(<<"H") . $qp);
Return-Path: <server\@example.org>
Received: from example.org
 by example.org; Fri, 25 Dec 2026 10:00:00 +0000
From: server\@example.org
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: TEXT/plain;
\tcharset="iso-8859-1"
content-transfer-encoding:  Quoted-Printable 

H

put("mail_base64.eml", crlf(<<"H") . $b64 . crlf(<<"T"));
From: server\@example.org
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="----=_Part_0_1.2"

This is a multi-part message in MIME format.

------=_Part_0_1.2
Content-Type: text/plain; charset=us-ascii

Your report is attached.

------=_Part_0_1.2
Content-Type: application/octet-stream; name="turn1.rep"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="turn1.rep"

H
------=_Part_0_1.2--
T

put("mail_nested.eml", crlf(<<"H") . $qp . crlf(<<"T"));
From: server\@example.org
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: Multipart/Mixed;
 boundary=outer

--outer
Content-Type: multipart/alternative; boundary="alt"

--alt
Content-Type: text/plain

Turn 1.
--alt
Content-Type: text/html

<p>Turn 1.</p>
--alt--

--outer  
Content-Type: multipart/related; boundary="in ner"

--in ner
Content-Type: text/plain; charset=us-ascii
Content-Transfer-Encoding: quoted-printable

H

--in ner--
--outer--
T

put("mail_forwarded.eml", crlf(<<"H") . $b64 . crlf(<<"T"));
From: friend\@example.org
Subject: Fwd: Alpha turn 1
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=fwd

--fwd
Content-Type: text/plain

Here is the report I was sent.

--fwd
Content-Type: message/rfc822

From: server\@example.org
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: application/octet-stream
Content-Transfer-Encoding: base64

H
--fwd--
T

put("mail_cover_note.eml", crlf(<<"H") . $b64 . crlf(<<"T"));
From: server\@example.org
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=note

--note
Content-Type: text/plain

Your report, whose first line is
Orvane game Alpha turn 1 Report for Humans
and which has all the lines that follow it, is attached.

--note
Content-Type: text/plain; name="turn1.rep"
Content-Transfer-Encoding: base64

H
--note--
T

# Saved by a mail program on a system whose lines end in LF, mailbox style.
put("mail_lf.eml", <<"H" . $lf . <<"T");
From player\@example.org Fri Dec 25 10:00:00 2026
From: server\@example.org
Subject: Alpha turn 1
Content-Type: multipart/mixed; boundary="lf"

--lf
Content-Type: text/plain
Content-Transfer-Encoding: 8bit

H

--lf--
T

# The report as the server writes broadcast lines: "From RACE: ...".
(my $from_crlf = $crlf) =~ s/^(Zorgons|Krells):/From $1:/mg;
put("from_lines.rep", $from_crlf);
(my $from_lf = $from_crlf) =~ s/\r\n/\n/g;
sub mboxrd { my $t = shift; $t =~ s/^(>*From )/>$1/mg; return $t; }

# One message in a Unix mailbox (LF), its "From " lines quoted as ">From ".
put("mbox_quoted.mbox", <<"H" . mboxrd($from_lf) . "\n");
From server\@example.org Fri Dec 25 10:00:00 2026
From: server\@example.org
Subject: Alpha turn 1
Content-Type: text/plain; charset=us-ascii

H

# A mailbox with chatter before and after the report: a note with quoted
# "From " lines, a reply quoting the first lines of the report, an empty message.
# None of them holds a header line of its own.
put("mbox_chatter.mbox", <<"H" . $lf . <<"T");
From friend\@example.org Thu Dec 24 09:00:00 2026
From: friend\@example.org
Subject: turn 1 soon

>From what I hear the report
>>From the server starts: Orvane game Alpha turn 1 Report for Humans

From server\@example.org Fri Dec 25 10:00:00 2026
From: server\@example.org
Subject: Alpha turn 1
Content-Type: multipart/mixed; boundary="m"

--m
Content-Type: text/plain
Content-Transfer-Encoding: 8bit

H

--m--

From friend\@example.org Fri Dec 25 11:00:00 2026
From: friend\@example.org
Subject: Re: Alpha turn 1

> Orvane game Alpha turn 1 Report for Humans
> 		Status of Players
Got it.

From nobody Fri Dec 25 12:00:00 2026

T

# format=flowed (RFC 3676): long lines wrapped at 72, a line that goes on
# ending in a blank; with DelSp a blank added at each break, without it the
# break after a blank of the line. Lines that begin with a blank, ">" or
# "From " are stuffed with a blank.
sub flow {
  my ($text, $delsp) = @_;
  my $out = "";
  for my $line (split /\n/, $text, -1) {
    my @pieces;
    while (length($line) > 72) {
      my $cut;
      if ($delsp) {
        $cut = 72;
        push @pieces, substr($line, 0, $cut) . " ";
      } else {
        $cut = rindex(substr($line, 0, 72), " ");
        last if $cut < 0;
        $cut += 1;
        push @pieces, substr($line, 0, $cut);
      }
      $line = substr($line, $cut);
    }
    push @pieces, $line;
    for my $p (@pieces) { $p = " $p" if $p =~ /^( |>|From )/; $out .= "$p\n"; }
  }
  $out =~ s/\n\z//;  # split gave an empty last piece for the last line end
  return $out;
}
my $flowed = flow($lf, 0);
my $flowed_delsp = flow($lf, 1);
die "wrapping should break lines" unless $flowed =~ / \n/ && $flowed_delsp =~ /- \n/;

put("flowed.eml", crlf(<<"H" . $flowed));
From: player\@example.org
Subject: Alpha turn 1
Content-Type: text/plain; charset=us-ascii; format=flowed
Content-Transfer-Encoding: 8bit

H

put("flowed_delsp.eml", <<"H" . $flowed_delsp);
From: player\@example.org
Subject: Alpha turn 1
Content-Type: text/plain; charset="us-ascii"; Format="Flowed"; DelSp="Yes"

H

put("flowed_base64.eml", crlf(<<"H") . encode_base64(crlf($flowed_delsp), "\r\n"));
From: player\@example.org
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: text/plain; format=flowed; delsp=yes
Content-Transfer-Encoding: base64

H

# A CR LF part whose mail program ended it in a bare LF.
(my $bare_lf = $crlf) =~ s/\r\n\z/\n/;
put("mail_bare_lf.eml", crlf(<<"H") . $bare_lf);
From: server\@example.org
Subject: Alpha turn 1
Content-Type: text/plain

H

# A report converted to CR LF twice, then attached quoted-printable: its
# extra CRs written =0D.
(my $cr_lines = $lf) =~ s/\n/\r\n/g;
my $qp_crcrlf = encode_qp($cr_lines, "\r\n");
die "the extra CRs should be written =0D" unless $qp_crcrlf =~ /=0D\r\n/;
put("mail_crcrlf_qp.eml", crlf(<<"H") . $qp_crcrlf . crlf(<<"T"));
From: friend\@example.org
Subject: Alpha turn 1
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=q

--q
Content-Type: text/plain; name="turn1.rep"
Content-Transfer-Encoding: quoted-printable

H

--q--
T
'
