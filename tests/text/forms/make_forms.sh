#!/usr/bin/env bash
# Writes the forms in which a player may hold examples/turn1.rep: line ends
# changed, a byte-order mark, mail messages saved whole. Each holds the
# report's CR LF bytes exactly once read back, which the tests check. Made
# with perl's own MIME encoders and plain text edits, by hand, not by the
# program. Run it again after the example changes:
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
'
