#!/usr/bin/perl
# A Markov interpreter in perl: index and four-argument substr.
use strict;
use warnings;

my ($rulesfile, $infile, $outfile) = @ARGV;
my (@left, @right, @term);
open(my $rf, '<', $rulesfile) or die "$rulesfile: $!";
while (my $line = <$rf>) {
  chomp $line;
  my ($t, $l, $r) = split / /, $line;
  push @term, $t eq 'T';
  push @left, $l eq '-' ? '' : pack('H*', $l);
  push @right, $r eq '-' ? '' : pack('H*', $r);
}
close $rf;
my $word = do {
  local $/;
  open(my $in, '<:raw', $infile) or die "$infile: $!";
  my $w = <$in>;
  defined $w ? $w : '';
};
my $n = scalar @left;
STEP: while (1) {
  for (my $i = 0; $i < $n; $i++) {
    my $p = index($word, $left[$i]);
    next if $p < 0;
    substr($word, $p, length($left[$i]), $right[$i]);
    last STEP if $term[$i];
    next STEP;
  }
  last;
}
open(my $out, '>:raw', $outfile) or die "$outfile: $!";
print $out $word;
close $out;
