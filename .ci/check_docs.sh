#!/usr/bin/env bash
# The documents say what CI does, and lead where they point:
# - README's two commands (under "Building from source": build and convert
#   the example, then build and run every test) are the ones CI runs: the
#   first in .ci/steps/release.sh, the second there and in .ci/run (a
#   `</dev/null` after a command aside); every other document that quotes
#   the first quotes it the same;
# - every relative link of every *.md leads to a file or folder that exists,
#   and its #anchor, if any, to a heading of that file (GitHub's rule: lower
#   case, punctuation dropped, blanks made hyphens, -1, -2, ... for a
#   heading that comes again).
# Prints every fault and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

docs=()
while IFS= read -r -d '' file; do docs+=("${file#./}"); done < <(
  find . \( -name .git -o -name build -o -name node_modules -o -name dist \) -prune -o \
    -name '*.md' -type f -print0 | sort -z)

perl -e '
use strict;
use warnings;
my $faults = 0;
sub fault { print "check_docs: @_\n"; $faults++; }
sub slurp { open(my $f, "<", $_[0]) or return undef; local $/; my $t = <$f>; close $f; $t }

# The two commands.
my $readme = slurp("README.md") // die "check_docs: no README.md\n";
my ($section) = $readme =~ /^## Building from source\n(.*?)(?=^## |\z)/ms;
my @commands = defined $section ? $section =~ /^    (\S.*)$/mg : ();
if (@commands != 2) {
  fault("README.md: \"Building from source\" should hold two commands, each on an indented line; found "
        . scalar(@commands));
} else {
  my ($build, $test) = @commands;
  my %ci;
  for my $script (".ci/run", ".ci/steps/release.sh") {
    my $text = slurp($script) // die "check_docs: cannot read $script\n";
    for (split /\n/, $text) {
      s/\s*<\s*\/dev\/null//g;
      s/^\s+|\s+$//g;
      $ci{$script}{$_} = 1;
    }
  }
  fault("README.md: the build command \"$build\" is not the one .ci/steps/release.sh runs")
    unless $ci{".ci/steps/release.sh"}{$build};
  for my $script (".ci/run", ".ci/steps/release.sh") {
    fault("README.md: the test command \"$test\" is not the one $script runs") unless $ci{$script}{$test};
  }
  my ($start) = $build =~ /^(\S+ \S+ \S+ \S+)/;
  for my $doc (@ARGV) {
    my $text = slurp($doc) // next;
    my $n = 0;
    for (split /\n/, $text) {
      $n++;
      (my $line = $_) =~ s/^\s+|\s+$//g;
      fault("$doc:$n: quotes the build command otherwise than README.md: $line")
        if index($line, "$start && (cd examples") == 0 && $line ne $build;
    }
  }
}

# The links.
my %anchors;
sub anchors {
  my ($file) = @_;
  return $anchors{$file} if $anchors{$file};
  my %seen;
  my $text = slurp($file) // "";
  utf8::decode($text);
  $text =~ s/^(```|~~~).*?^\1[^\n]*$//msg;
  for my $heading ($text =~ /^#{1,6}[ \t]+(.*?)[ \t#]*$/mg) {
    my $slug = lc $heading;
    $slug =~ s/\[([^\]]*)\]\([^)]*\)/$1/g;
    $slug =~ s/[^\w\- ]//g;
    $slug =~ s/ /-/g;
    my $n = $seen{$slug}++;
    $anchors{$file}{$n ? "$slug-$n" : $slug} = 1;
  }
  return $anchors{$file} //= {};
}
binmode(STDOUT, ":utf8");
use utf8;
for my $doc (@ARGV) {
  my $text = slurp($doc) // next;
  utf8::decode($text);
  my $in_fence = 0;
  my $n = 0;
  (my $dir = $doc) =~ s{[^/]*$}{};
  for my $line (split /\n/, $text) {
    $n++;
    if ($line =~ /^\s*(```|~~~)/) { $in_fence = !$in_fence; next; }
    next if $in_fence;
    $line =~ s/`[^`]*`//g;
    my @targets = $line =~ /\]\(([^)\s]+)(?:\s+"[^"]*")?\)/g;
    push @targets, $1 if $line =~ /^\s*\[[^\]]+\]:\s*(\S+)/;
    for my $target (@targets) {
      next if $target =~ /^[a-z][a-z0-9+.-]*:/i;
      my ($path, $anchor) = $target =~ /^([^#]*)(?:#(.*))?$/;
      my $file = $path eq "" ? $doc : "$dir$path";
      1 while $file =~ s{(^|/)(?!\.\./)[^/]+/\.\./}{$1};
      if (!-e $file) { fault("$doc:$n: $target leads to no file"); next; }
      next unless defined $anchor && $anchor ne "";
      if ($file !~ /\.md$/) { fault("$doc:$n: $target has an anchor into a file that is no document"); next; }
      utf8::decode(my $want = $anchor);
      fault("$doc:$n: $target: $file has no heading #$anchor") unless anchors($file)->{lc $want};
    }
  }
}
exit($faults ? 1 : 0);
' "${docs[@]}"
echo "check_docs: ${#docs[@]} documents, their links and README's two commands are in order"
