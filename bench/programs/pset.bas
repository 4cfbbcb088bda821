10 rem graphics: 1,000,000 pset calls into a 256 x 256 plane (ten times 100,000)
20 graph 10,256,256
30 fcolor 255,0,0
40 for R=1 to 20
50 for Y=0 to 199
60 for X=0 to 249
70 pset X,Y
80 next
90 next
100 next
110 print pointg(249,199);" ";pointg(250,199)
