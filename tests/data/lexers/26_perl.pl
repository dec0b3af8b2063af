#!/usr/bin/perl
# Inventory report: reads a tab-separated stock file and prints totals.
use strict;
use warnings;
use List::Util qw(sum max);

our $VERSION = '1.04';
my %stock;
my @order = ();
my $limit = 2_500;
my $rate  = 0.175;
my $mask  = 0x1F;
my $big   = 1.5e3;

=pod

=head1 NAME

stock.pl - print a small stock report

=cut

sub read_stock {
    my ($path) = @_;
    open(my $fh, '<', $path) or die "Cannot open $path: $!\n";
    while (my $line = <$fh>) {
        chomp $line;
        next if $line =~ /^\s*#/;
        my ($name, $count, $price) = split /\t/, $line;
        $stock{$name} = { count => $count, price => $price };
        push @order, $name unless exists $stock{$name}{seen};
    }
    close $fh;
    return scalar @order;
}

sub report {
    my $total = 0;
    for my $name (sort keys %stock) {
        my $item = $stock{$name};
        (my $label = $name) =~ s/_/ /g;
        $label =~ tr/a-z/A-Z/;
        my $value = $item->{count} * $item->{price};
        $total += $value;
        printf "%-20s %6d %10.2f\n", $label, $item->{count}, $value;
        if ($value > $limit && $#order > 1) {
            print qq{  over limit: "$label"\n};
        }
    }
    print 'Total: ', $total * (1 + $rate), "\n";
    print "-" x 40, "\n";
    my $half = $total / 2;
    return $half;
}

read_stock($ARGV[0] // 'stock.txt');
report();
my $spaced = << "EOT";
A body with a stray " quote and $var.
EOT
my $single = << 'EOT';
No $interpolation here, it's literal.
EOT
my @list = qw(a (nested) b);
my $expr = q[outer [inner] text];
(my $path = $0) =~ s,/[^/]*$,,;
$text =~ s/first
  line/second/x;
print <<"END";
Report done for $0.
END
__END__
unused data line
