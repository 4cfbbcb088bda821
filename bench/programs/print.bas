10 rem printing: 20,000 short lines
20 for I=1 to 20000
30 print "line ";I
40 next
