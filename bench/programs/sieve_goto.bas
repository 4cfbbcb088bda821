10 rem sieve with if/goto loops: the loops of sieve.bas, each a backward jump
20 S=8190
30 N=1
40 C=0 I=0
50 @(I)=1 I=I+1 if I<=S then 50
60 I=0
70 if @(I)=0 then 110
80 P=I+I+3 C=C+1
90 K=I+P
100 if K<=S then @(K)=0 K=K+P goto 100
110 I=I+1 if I<=S then 70
120 N=N+1 if N<=10 then 40
130 print C
