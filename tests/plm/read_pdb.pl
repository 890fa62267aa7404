#!/usr/bin/perl
# Reads a Palm database with Palm::PDB and prints what it holds, one fact a line; the data of the
# records behind record 0 are written, joined, to the second argument.
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my ($file, $data) = @ARGV;
my $pdb = Palm::PDB->new;
$pdb->Load($file);
print "name $pdb->{name}\n";
print "type $pdb->{type}\n";
print "creator $pdb->{creator}\n";
print "version $pdb->{version}\n";
print "resource ", ($pdb->{attributes}{resource} ? 1 : 0), "\n";
print "times ", ($pdb->{ctime} == $pdb->{mtime} ? "equal" : "differ"), " $pdb->{ctime}\n";
my @records = @{$pdb->{records}};
print "records ", scalar(@records), "\n";
my @ids = map { $_->{id} } @records;
print "ids @ids\n";
my $dirty = grep { $_->{attributes}{dirty} } @records;
print "dirty $dirty\n";
print "record0 ", unpack("H*", $records[0]{data}), "\n";
open(my $out, '>:raw', $data) or die "cannot write $data";
print $out $_->{data} for @records[1 .. $#records];
close($out);
