# N values of a telephone column, one a line, the same for the same N: old
# numbers in every notation, in and out of the lengthening bands, new, mobile,
# unknown, not a number at all, empty. Usage: awk -v n=N -f numbers.awk
BEGIN {
  split("088 0867 0935 0936 0938 0937 07 0709 0707 0706 0708 0933 0939 0932 0931 0943 095 " \
        "087 0814 0818 0819 0817 0816 0968 092 0964 0963 0969 0827 0822 0825 091 0934 0862 " \
        "0941 0942 0801 0703 0802 0944 0966 0965 0813 0812 0810 0811", old, " ")
  split("048 054 02 031 057 055 037 035 052 042 051 046 058 034 053 036", new, " ")
  split("0905 0903 0904 0907", mobile, " ")
  split("20000 20001 39998 39999 30000 30001 400000 400001 499998 499999", edge, " ")
  seed = 12345
  for (i = 0; i < n; i++) {
    kind = next_random() % 20
    if (kind < 12) { prefix = old[next_random() % 46 + 1] }
    else if (kind < 14) { prefix = new[next_random() % 16 + 1] }
    else if (kind < 15) { prefix = mobile[next_random() % 4 + 1] }
    else if (kind < 16) { prefix = "0999" }
    else if (kind == 16) { print "n/a"; continue }
    else if (kind == 17) { print "Ján 0814 " (20000 + next_random() % 20000); continue }
    else if (kind == 18 && next_random() % 4 == 0) { print ""; continue }
    else { prefix = old[next_random() % 46 + 1] }
    local = (next_random() % 3 == 0) ? edge[next_random() % 10 + 1] \
                                     : 10000 + next_random() % 989999
    form = next_random() % 8
    rest = substr(prefix, 2)
    if (form == 0) print prefix "/" local
    else if (form == 1) print "(" prefix ") " local
    else if (form == 2) print prefix local
    else if (form == 3) print "+421 " rest " " local
    else if (form == 4) print "00421 " rest "/" local
    else if (form == 5) print prefix "-" local
    else print prefix " " local
  }
}
# A linear congruential generator in integers awk holds exactly, so that
# every awk gives the same file.
function next_random() {
  seed = (seed * 69069 + 1) % 4294967296
  return int(seed / 65536)
}
