10 rem graphics baseline: the pset loop with an assignment in place of pset
20 graph 10,256,256
30 fcolor 255,0,0
40 for R=1 to 20
50 for Y=0 to 199
60 for X=0 to 249
70 P=X+Y
80 next
90 next
100 next
110 print P
